#include "Foundation/CocoaControl/View/MTPopUpButtonCell.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

const QImage& MTPopUpButtonCell::defaultLeftImage()
{
    static const QImage image = imageNamed(QStringLiteral("select_l"));
    return image;
}

const QImage& MTPopUpButtonCell::defaultMiddleImage()
{
    static const QImage image = imageNamed(QStringLiteral("select_m"));
    return image;
}

const QImage& MTPopUpButtonCell::defaultRightImage()
{
    static const QImage image = imageNamed(QStringLiteral("select_r"));
    return image;
}

void MTPopUpButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame) const
{
    drawThreePartBezel(painter, frame, m_leftImage, m_middleImage, m_rightImage, defaultLeftImage(),
                       defaultMiddleImage(), defaultRightImage());
}

QRectF MTPopUpButtonCell::interiorFrame(const QRectF& frame) const
{
    const QImage& left = m_leftImage.isNull() ? defaultLeftImage() : m_leftImage;
    QRectF interior = frame;
    if (!left.isNull()) {
        interior.setHeight(imagePointSize(left).height());
    }
    return interior;
}

QRectF MTPopUpButtonCell::titleRectForBounds(const QRectF& bounds, const QRectF& platformRect) const
{
    QRectF rect = platformRect;
    if (!m_titleImage.isNull()) {
        rect.setX(bounds.x() + imagePointSize(m_titleImage).width() + 7);
        rect.setWidth(platformRect.width() - 10);
    }
    return rect;
}

void MTPopUpButtonCell::attachPopUp()
{
    setTitleAttribute(FontExtension::systemFontOfSize(12), Qt::black);
}

void MTPopUpButtonCell::dismissPopUp()
{
    setTitleAttribute(FontExtension::systemFontOfSize(12), Qt::white);
}

void MTPopUpButtonCell::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_menuTitleFont = font;
    m_menuTitleColor = color;
}
