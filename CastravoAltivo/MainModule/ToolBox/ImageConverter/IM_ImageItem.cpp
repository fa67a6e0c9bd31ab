#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"

#include <QFileInfo>
#include <QImageReader>

namespace {
constexpr int kThumbnailSide = 128;
} // namespace

IM_ImageItem::IM_ImageItem(const QString& imagePath)
    : m_imagePath(imagePath), m_dstTitle(QFileInfo(imagePath).completeBaseName())
{
}

QString IM_ImageItem::displayName() const
{
    return QFileInfo(m_imagePath).fileName();
}

void IM_ImageItem::load()
{
    QImageReader reader(m_imagePath);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        m_valid = false;
        m_error = true;
        return;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        m_valid = false;
        m_error = true;
        return;
    }
    m_size = image.size();
    m_thumbnail = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_valid = true;
    m_error = false;
}
