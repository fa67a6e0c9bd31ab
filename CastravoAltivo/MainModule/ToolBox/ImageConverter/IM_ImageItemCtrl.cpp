/*
 * Holds the edits of one picture as plain values and applies them only when an image is asked for.
 * createEffectedImage decodes the source and applies crop, orientation and colours;
 * createPreConvertImage adds the output size, and convert hands that result to the item for
 * writing. The output size lives in m_convertOpts apart from crop and orientation, so after
 * changing either of these it must be brought up to date with resetOutputSizeWithCropRect or
 * setConvertOpts. The thumbnail likewise follows the edits only after recacheThumbnail.
 */
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"

#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Rows: codes 1..8; columns: rotate(false), rotate(true), flip(false), flip(true).
constexpr uint64_t kOrientationTable[8][4] = {
    {6, 8, 2, 4}, {7, 5, 1, 3}, {8, 6, 4, 2}, {5, 7, 3, 1}, {2, 4, 6, 8}, {3, 1, 5, 7}, {4, 2, 8, 6}, {1, 3, 7, 5},
};

// Looks up the code that results from one more turn or mirroring. From 1, two clockwise turns go 1
// to 6 to 3, which is a half turn. A code outside 1 to 8 comes back unchanged, which also keeps
// the table index in range.
uint64_t nextOrientation(uint64_t code, int column)
{
    return code >= 1 && code <= 8 ? kOrientationTable[code - 1][column] : code;
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Reads back what rectText wrote: "{{0, 0}, {640, 480}}" loses its braces and splits into four
// numbers. Text with another number of parts gives a null rectangle, which createEffectedImage
// treats as no crop.
QRectF rectFromText(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QStringList parts = digits.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return {};
    }
    return QRectF(parts[0].trimmed().toDouble(), parts[1].trimmed().toDouble(), parts[2].trimmed().toDouble(),
                  parts[3].trimmed().toDouble());
}

} // namespace

// The crop and the output size are copied from the item here, so it must be loaded beforehand; a
// later load would not change them.
IM_ImageItemCtrl::IM_ImageItemCtrl(std::shared_ptr<IM_ImageItem> item) : m_item(std::move(item))
{
    m_cropRect = orignalRect();
    m_convertOpts = {{kCGImageDestinationLossyCompressionQuality, 1.0},
                     {kCGImagePropertyPixelWidth, m_item ? m_item->width() : 0},
                     {kCGImagePropertyPixelHeight, m_item ? m_item->height() : 0},
                     {kKeepOriginalSize, true}};
}

QRectF IM_ImageItemCtrl::orignalRect() const
{
    return m_item ? m_item->orignalRect() : QRectF();
}

// The crop is measured before turning, so for codes 5 to 8 the sides swap: a 640 x 480 crop with
// code 6 comes out as 480 x 640.
QSizeF IM_ImageItemCtrl::cropSizeTransformed() const
{
    const QSizeF size = m_cropRect.size();
    return m_orientation >= 5 && m_orientation <= 8 ? size.transposed() : size;
}

// With the keep-size option on, a width and height passed in are replaced by the size of the
// turned crop, with fractions cut off.
void IM_ImageItemCtrl::setConvertOpts(const QVariantMap& opts)
{
    m_convertOpts = opts;
    if (m_convertOpts.value(kKeepOriginalSize).toBool()) {
        const QSizeF size = cropSizeTransformed();
        m_convertOpts[kCGImagePropertyPixelWidth] = static_cast<int>(size.width());
        m_convertOpts[kCGImagePropertyPixelHeight] = static_cast<int>(size.height());
    }
}

// Unlike setConvertOpts, this sets the size even when the keep-size option is off; the other
// options stay as they are.
void IM_ImageItemCtrl::resetOutputSizeWithCropRect()
{
    QVariantMap opts = m_convertOpts;
    const QSizeF size = cropSizeTransformed();
    opts[kCGImagePropertyPixelWidth] = static_cast<int>(size.width());
    opts[kCGImagePropertyPixelHeight] = static_cast<int>(size.height());
    setConvertOpts(opts);
}

void IM_ImageItemCtrl::rotate(bool counterClockwise)
{
    m_orientation = nextOrientation(m_orientation, counterClockwise ? 1 : 0);
}

// Works on the picture as currently turned, so the order of turns and flips matters. A second
// identical flip undoes the first: code 6 becomes 5, then 6 again.
void IM_ImageItemCtrl::flip(bool vertical)
{
    m_orientation = nextOrientation(m_orientation, vertical ? 3 : 2);
}

// Also drops turns and mirrorings, while the colours stay; resetEffect is the counterpart for
// those.
void IM_ImageItemCtrl::resetCrop()
{
    m_cropRect = orignalRect();
    m_orientation = 1;
}

void IM_ImageItemCtrl::resetEffect()
{
    m_contrast = 1.0;
    m_brightness = 0.0;
    m_saturation = 1.0;
}

void IM_ImageItemCtrl::setBrightness(double value)
{
    m_brightness = std::clamp(value, -1.0, 1.0);
}

void IM_ImageItemCtrl::setContrast(double value)
{
    m_contrast = std::clamp(value, 0.0, 4.0);
}

void IM_ImageItemCtrl::setSaturation(double value)
{
    m_saturation = std::clamp(value, 0.0, 2.0);
}

// Keeps a single snapshot in memory, replacing the previous one. Output type, size, quality and
// the check mark are not part of it.
void IM_ImageItemCtrl::save()
{
    m_savedEdits = {{QStringLiteral("_contrast"), static_cast<float>(m_contrast)},
                    {QStringLiteral("_brightness"), static_cast<float>(m_brightness)},
                    {QStringLiteral("_saturation"), static_cast<float>(m_saturation)},
                    {QStringLiteral("_imageOrientation"), static_cast<qulonglong>(m_orientation)},
                    {QStringLiteral("_cropRect"), rectText(m_cropRect)}};
}

// Does nothing before the first save. The snapshot stays, so it can be restored again; colours
// pass through the setters and so are clamped.
void IM_ImageItemCtrl::restore()
{
    if (m_savedEdits.isEmpty()) {
        return;
    }
    setContrast(m_savedEdits.value(QStringLiteral("_contrast")).toFloat());
    setBrightness(m_savedEdits.value(QStringLiteral("_brightness")).toFloat());
    setSaturation(m_savedEdits.value(QStringLiteral("_saturation")).toFloat());
    m_orientation = m_savedEdits.value(QStringLiteral("_imageOrientation")).toULongLong();
    m_cropRect = rectFromText(m_savedEdits.value(QStringLiteral("_cropRect")).toString());
}

QImage IM_ImageItemCtrl::createEffectedImage() const
{
    if (!m_item) {
        return {};
    }
    QImage image = m_item->createNSImage();
    if (image.isNull()) {
        return {};
    }
    // The crop must come before the orientation, because its rectangle is in pixels of the picture
    // that has not been turned yet. A full-size or empty rectangle skips this step.
    if (m_cropRect != orignalRect() && !m_cropRect.isNull() && !m_cropRect.isEmpty()) {
        image = crop(image, m_cropRect);
        if (image.isNull()) {
            return {};
        }
    }
    image = CGRotatedAndFlipedImage(image, static_cast<int64_t>(m_orientation));
    const ColorControls controls{m_brightness, m_contrast, m_saturation};
    return CGCreateEffectImage(image, &controls);
}

// Resizing comes last and is skipped when the edited picture already has the wanted size.
QImage IM_ImageItemCtrl::createPreConvertImage() const
{
    const QImage edited = createEffectedImage();
    if (edited.isNull()) {
        return {};
    }
    const int width = m_convertOpts.value(kCGImagePropertyPixelWidth).toInt();
    const int height = m_convertOpts.value(kCGImagePropertyPixelHeight).toInt();
    if (edited.width() == width && edited.height() == height) {
        return edited;
    }
    const QImage resized = CGResizeImage(edited, width, height);
    return resized.isNull() ? edited : resized;
}

// When decoding fails the previous thumbnail stays. The width alone decides on shrinking: 1280 x
// 960 becomes 128 x 96.
void IM_ImageItemCtrl::recacheThumbnail()
{
    const QImage edited = createEffectedImage();
    if (edited.isNull()) {
        return;
    }
    const int side = IM_ImageItem::kThumbnailSide;
    m_thumbnail = edited.width() > side ? CGResizeImage(edited, side, edited.height() * side / edited.width()) : edited;
}

// Until the first recache this is the item's own thumbnail, without edits.
QImage IM_ImageItemCtrl::thumbnail() const
{
    if (!m_thumbnail.isNull()) {
        return m_thumbnail;
    }
    return m_item ? m_item->thumbnail() : QImage();
}

QString IM_ImageItemCtrl::outputInfo() const
{
    if (!m_item) {
        return {};
    }
    return QStringLiteral("%1 -> %2(%3 x %4)")
        .arg(QFileInfo(m_item->imagePath()).suffix(), ImageIOHelper::preferredExtension(m_outputFormat))
        .arg(m_convertOpts.value(kCGImagePropertyPixelWidth).toInt())
        .arg(m_convertOpts.value(kCGImagePropertyPixelHeight).toInt());
}

bool IM_ImageItemCtrl::convert()
{
    if (!m_item) {
        return false;
    }
    // Checked here because writeImage refuses an invalid item without giving any text.
    if (!m_item->isValid()) {
        m_lastError = QStringLiteral("The picture was never read.");
        return false;
    }
    // A null image is passed on as it is; writeImage turns it into kImageWriteNoImage with a
    // message.
    const QImage image = createPreConvertImage();
    int code = 0;
    QString text;
    const bool ok = m_item->writeImage(image, m_item->dstFilePath(), m_outputFormat, m_convertOpts, &code, &text);
    if (!ok) {
        if (code != 0) {
            m_lastErrorCode = code;
        }
        m_lastError = text;
    }
    return ok;
}
