/*
 * Places an image beside a line of text and draws both. Drawing takes the image rectangle from the
 * full frame and gives the base class a frame with room for the image, while editing gets its
 * rectangle from drawingRectForBounds(). The direction affects only the drawing path; the editing
 * rectangle makes room on the left for any image.
 */
#include "Foundation/CocoaControl/Cell/MiddleTextAndImageCell.h"

namespace {

constexpr qreal kImageMargin = 5;
constexpr qreal kImageTextGap = 10;
constexpr qreal kEditNarrowing = 30;

} // namespace

std::unique_ptr<TextFieldCell> MiddleTextAndImageCell::clone() const
{
    return std::make_unique<MiddleTextAndImageCell>(*this);
}

QRectF MiddleTextAndImageCell::drawingRectForBounds(const QRectF& bounds) const
{
    QRectF rect = TextFieldCell::drawingRectForBounds(bounds);
    if (isEditingOrSelecting()) {
        return rect;
    }
    rect = verticallyCentered(rect, cellSizeForBounds(bounds).height());
    if (!m_image.isNull()) {
        const qreal w = m_image.deviceIndependentSize().width();
        // setX() moves the left edge and keeps the right one, so the width already shrinks by w +
        // 10; the next line takes the other 20. With a 16 point image, 0 to 200 becomes x 26 and
        // width 174, then 154.
        rect.setX(rect.x() + w + kImageTextGap);
        rect.setWidth(rect.width() - (kEditNarrowing - kImageTextGap));
    }
    return rect;
}

QRectF MiddleTextAndImageCell::editingFrameForBounds(const QRectF& bounds) const
{
    // Computed once from the frame: the editing flag keeps it from being adjusted again.
    return drawingRectForBounds(bounds);
}

QRectF MiddleTextAndImageCell::imageRectForFrame(const QRectF& frame) const
{
    if (m_image.isNull()) {
        return {};
    }
    const QSizeF size = m_image.deviceIndependentSize();
    const QRectF title = titleRectForBounds(frame);
    // An image taller than the title sticks out evenly above and below.
    const qreal y = title.y() + (title.height() - size.height()) / 2;
    if (m_direct == MiddleTextImageBeforeText) {
        return {QPointF(title.x() + kImageMargin, y), size};
    }
    if (m_direct == MiddleTextImageAfterText) {
        // The measured text width puts the image right behind the text: 80 points of text from x 0
        // place it at 85.
        const qreal textWidth = attributedStringValue().sizeForWidth(title.width(), title.height()).width();
        return {QPointF(title.x() + textWidth + kImageMargin, y), size};
    }
    return {title.topLeft(), size};
}

QRectF MiddleTextAndImageCell::textFrameForFrame(const QRectF& frame) const
{
    // Only an image before the text takes room from the frame.
    if (m_image.isNull() || m_direct != MiddleTextImageBeforeText) {
        return frame;
    }
    const qreal shift = m_image.deviceIndependentSize().width() + kImageTextGap;
    return frame.adjusted(shift, 0, 0, 0);
}

void MiddleTextAndImageCell::drawImageInRect(QPainter& painter, const QImage& image, const QRectF& rect)
{
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.drawImage(rect, image);
    painter.restore();
}

void MiddleTextAndImageCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    if (m_image.isNull()) {
        MiddleTextFieldCell::drawWithFrame(painter, frame);
        return;
    }
    // Taken from the full frame, since the shortened one would push the image right along with the
    // text. The image is drawn last, so it lies on top.
    const QRectF imageRect = imageRectForFrame(frame);
    MiddleTextFieldCell::drawWithFrame(painter, textFrameForFrame(frame));
    drawImageInRect(painter, m_image, imageRect);
}
