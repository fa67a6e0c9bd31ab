#include "Foundation/CocoaControl/Control/CustomPopUpButtonCell.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

namespace {

// Room the platform's pop-up keeps for its own arrow at the right.
constexpr qreal kPlatformArrowRoom = 22;

} // namespace

void CustomPopUpButtonCell::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_titleFont = font;
    m_titleColor = color;
}

const QImage& CustomPopUpButtonCell::defaultLeftImage()
{
    static const QImage image = imageNamed(QStringLiteral("Big_PopUpLeft"));
    return image;
}

const QImage& CustomPopUpButtonCell::defaultMiddleImage()
{
    static const QImage image = imageNamed(QStringLiteral("Big_PopUpMiddle"));
    return image;
}

const QImage& CustomPopUpButtonCell::defaultRightImage()
{
    static const QImage image = imageNamed(QStringLiteral("Big_PopUpRight"));
    return image;
}

QImage CustomPopUpButtonCell::bezelLeftImage() const
{
    if (!m_leftImage.isNull() && !m_middleImage.isNull() && !m_rightImage.isNull()) {
        return m_leftImage;
    }
    const bool defaults = !defaultLeftImage().isNull() && !defaultMiddleImage().isNull() && !defaultRightImage().isNull();
    return defaults ? defaultLeftImage() : QImage();
}

QRectF CustomPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF platform(bounds.x() + 10, bounds.y() + 1, bounds.width() - 10 - kPlatformArrowRoom, bounds.height());
    if (!m_titleImage.isNull()) {
        platform.setX(bounds.x() + imagePointSize(m_titleImage).width() + 7);
        platform.setWidth(platform.width() - 10);
    }
    return platform;
}

QPointF CustomPopUpButtonCell::itemImageOrigin(const QRectF& frame) const
{
    return {10, frame.height() > 24 ? 3.0 : 2.0};
}

void CustomPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                          const QImage& itemImage, const QFont& font) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage left = drawThreePartBezel(painter, frame, m_leftImage, m_middleImage, m_rightImage,
                                           defaultLeftImage(), defaultMiddleImage(), defaultRightImage());
    // The interior takes the bezel's height.
    QRectF interior = frame;
    if (!left.isNull()) {
        interior.setHeight(imagePointSize(left).height());
    }
    if (!m_titleImage.isNull()) {
        painter.drawImage(QRectF(QPointF(5, 0), imagePointSize(m_titleImage)), m_titleImage);
    } else if (!itemImage.isNull()) {
        painter.drawImage(QRectF(itemImageOrigin(interior), imagePointSize(itemImage)), itemImage);
    }
    if (!title.isEmpty()) {
        painter.setFont(m_titleFont.value_or(font));
        painter.setPen(m_titleColor.value_or(QColor(Qt::black)));
        painter.drawText(titleRectForBounds(interior), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
    painter.restore();
}
