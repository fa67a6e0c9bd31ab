#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include <QImageReader>

QStringList ImageIOHelper::readableExts()
{
    QStringList out;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString ext = QString::fromLatin1(format).toLower();
        if (!out.contains(ext)) {
            out << ext;
        }
    }
    return out;
}
