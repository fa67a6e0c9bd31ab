/*
 * Reads one picture file into a cached description and later writes finished pictures for it. The
 * constructor only derives names from the path; load does the disk work and fills size,
 * orientation, type and thumbnail, on which the size getters and the validity checks depend. Full
 * pixels are not kept: createNSImage decodes the file again on each call, and writeImage takes the
 * pixels from its caller and refuses when load has not succeeded.
 */
#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"

#include "Basterra/IM_Logger.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// Turns Qt's transformation flags into the matching EXIF code 1 to 8; no transformation, or an
// unknown combination, gives 1. The cast to int lets the switch compare the flag set with the
// combined enum values.
int exifCodeOf(QImageIOHandler::Transformations transformation)
{
    switch (static_cast<int>(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

// Small pictures keep their size instead of being enlarged. For very long ones the short side can
// round down to 0: 4000 x 10 scales to 128 x 0, and expandedTo makes that 128 x 1.
QSize thumbnailSizeFor(const QSize& stored)
{
    if (stored.width() <= IM_ImageItem::kThumbnailSide && stored.height() <= IM_ImageItem::kThumbnailSide) {
        return stored;
    }
    return stored.scaled(IM_ImageItem::kThumbnailSide, IM_ImageItem::kThumbnailSide, Qt::KeepAspectRatio)
        .expandedTo(QSize(1, 1));
}

} // namespace

IM_ImageItem::IM_ImageItem(const QString& imagePath)
    : m_imagePath(imagePath), m_dstTitle(QFileInfo(imagePath).completeBaseName())
{
}

QString IM_ImageItem::displayName() const
{
    return QFileInfo(m_imagePath).fileName();
}

// The item is marked as failed first and as valid only at the very end, so each early return
// leaves it invalid with a reason in m_errorString.
void IM_ImageItem::load()
{
    m_valid = false;
    m_error = true;
    m_thumbnail = QImage();
    const QFileInfo info(m_imagePath);
    if (!info.isFile() || info.size() == 0) {
        m_errorString = QStringLiteral("The file is missing or empty.");
        return;
    }
    QImageReader reader(m_imagePath);
    reader.setAutoTransform(true);
    if (reader.canRead() && reader.size().isValid()) {
        // The reader reports the size before the orientation is applied, so this is the stored
        // size and width() and height() do the swapping.
        m_storedSize = reader.size();
        m_orientation = exifCodeOf(reader.transformation());
        m_uti = ImageIOHelper::typeForExtension(QString::fromLatin1(reader.format()));
        // The scaled size must be set before read(). It is in stored axes too, because Qt scales
        // first and turns the result upright afterwards.
        reader.setScaledSize(thumbnailSizeFor(m_storedSize));
        m_thumbnail = reader.read();
        if (m_thumbnail.isNull()) {
            m_errorString = QStringLiteral("The picture could not be read: %1").arg(reader.errorString());
            return;
        }
    } else {
        // Types only libavcodec reads: decoded whole, as they carry no orientation.
        const QImage picture = ImageIOHelper::readImage(m_imagePath);
        if (picture.isNull()) {
            m_errorString = QStringLiteral("The file is not a picture that can be read.");
            return;
        }
        m_storedSize = picture.size();
        m_orientation = 1;
        m_uti = ImageIOHelper::typeForExtension(info.suffix());
        m_thumbnail = picture.scaled(thumbnailSizeFor(m_storedSize), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The format named by the reader may map to no known type; the file suffix is then the second
    // choice.
    if (m_uti.isEmpty()) {
        m_uti = ImageIOHelper::typeForExtension(info.suffix());
    }
    m_fileSize = info.size();
    m_errorString.clear();
    m_valid = true;
    m_error = false;
}

// Codes 5 to 8 include a quarter turn, so the sides swap: 4000 x 3000 stored with code 6 is 3000
// wide and 4000 high.
int32_t IM_ImageItem::width() const
{
    return m_orientation >= 5 && m_orientation <= 8 ? m_storedSize.height() : m_storedSize.width();
}

int32_t IM_ImageItem::height() const
{
    return m_orientation >= 5 && m_orientation <= 8 ? m_storedSize.width() : m_storedSize.height();
}

// m_fileSize is -1 until a load succeeds; until then the size is asked from the disk.
int64_t IM_ImageItem::fileSize() const
{
    return m_fileSize >= 0 ? m_fileSize : QFileInfo(m_imagePath).size();
}

QImage IM_ImageItem::createNSImage() const
{
    if (!m_valid) {
        return {};
    }
    return ImageIOHelper::readImage(m_imagePath);
}

bool IM_ImageItem::writeImage(const QImage& image, const QString& path, const QString& type, const QVariantMap& options,
                              int* errorCode, QString* errorText) const
{
    if (!m_valid) {
        return false;
    }
    // A code of 0 means there is text only, and the caller's code slot then keeps its value.
    auto fail = [&](int code, const QString& text) {
        if (errorCode && code != 0) {
            *errorCode = code;
        }
        if (errorText) {
            *errorText = text;
        }
        IM_Logger::share().logError("Image write of %s failed: %s", qUtf8Printable(path), qUtf8Printable(text));
        return false;
    };
    if (image.isNull()) {
        return fail(kImageWriteNoImage, QStringLiteral("The picture could not be decoded."));
    }
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        return fail(kImageWriteNoDestination, QStringLiteral("The output folder is missing or cannot be written."));
    }
    if (!ImageIOHelper::writableTypes().contains(type)) {
        return fail(kImageWriteNoDestination, QStringLiteral("Pictures cannot be written as %1.").arg(type));
    }
    // A missing quality option counts as 1.0. Failures of the encoder itself carry no code of
    // their own, only its text.
    QString error;
    const double quality = options.value(kCGImageDestinationLossyCompressionQuality, 1.0).toDouble();
    if (!ImageIOHelper::writeImageFile(image, path, type, quality, &error)) {
        return fail(0, error);
    }
    return true;
}
