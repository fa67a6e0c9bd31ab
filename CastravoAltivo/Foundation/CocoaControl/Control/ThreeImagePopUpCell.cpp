/*
 * Chooses the left bezel image from a complete set and derives the interior and title geometry
 * from the image sizes.
 */
#include "Foundation/CocoaControl/Control/ThreeImagePopUpCell.h"

#include "Foundation/UIManager/ImageDrawingHelpers.h"

QImage ThreeImagePopUpCell::bezelLeftImage() const
{
    if (!m_leftImage.isNull() && !m_middleImage.isNull() && !m_rightImage.isNull()) {
        return m_leftImage;
    }
    // One missing image rejects a whole set: an own left image without an own right one yields the
    // default left image.
    const bool complete = !m_defaults.left.isNull() && !m_defaults.middle.isNull() && !m_defaults.right.isNull();
    return complete ? m_defaults.left : QImage();
}

void ThreeImagePopUpCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) const
{
    drawThreePartBezel(painter, frame, m_leftImage, m_middleImage, m_rightImage, m_defaults.left, m_defaults.middle,
                       m_defaults.right);
}

QRectF ThreeImagePopUpCell::interiorFrame(const QRectF& frame) const
{
    const QImage left = bezelLeftImage();
    QRectF interior = frame;
    if (!left.isNull()) {
        interior.setHeight(imagePointSize(left).height());
    }
    return interior;
}

QRectF ThreeImagePopUpCell::titleRectForBounds(const QRectF& bounds, const QRectF& platformRect) const
{
    QRectF rect = platformRect;
    if (!m_titleImage.isNull()) {
        rect.setX(bounds.x() + imagePointSize(m_titleImage).width() + 7);
        // setX keeps the right edge and so alters the width, which is why the width is set
        // afterwards. With bounds at x 0, a title image 16 wide and a platform width of 100, the
        // title starts at 23 and is 90 wide.
        rect.setWidth(platformRect.width() - 10);
    }
    return rect;
}
