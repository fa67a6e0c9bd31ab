/*
 * Encodes a picture to JPEG wholly in memory before the disk is touched, with each failure going
 * through one helper that logs the sentence, passes it to the caller and supplies the false to
 * return.
 */
#include "Lumivar/LumivarSnapshot.h"

#include "Basterra/IM_Logger.h"
#include "Platform/PlacedFile.h"

#include <QBuffer>

namespace LumivarSnapshot {

namespace {

constexpr int kJpegQuality = 92;

bool failed(const QString& sentence, QString* error)
{
    IM_Logger::share().logError("LumivarSnapshot: %s", qUtf8Printable(sentence));
    if (error) {
        *error = sentence;
    }
    return false;
}

} // namespace

bool writeJpeg(const QImage& image, const QString& path, QString* error)
{
    if (image.isNull()) {
        return failed(QStringLiteral("There is no picture to save yet."), error);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", kJpegQuality)) {
        return failed(QStringLiteral("The picture could not be encoded as JPEG."), error);
    }
    PlacedFile file(path);
    // The chain stops at the first step that fails, so commit() runs only once opening and writing
    // have both succeeded.
    if (!file.open(0644) || !file.write(data) || !file.commit()) {
        return failed(QStringLiteral("The picture could not be saved to %1 (%2).").arg(path, file.errorString()),
                      error);
    }
    return true;
}

} // namespace LumivarSnapshot
