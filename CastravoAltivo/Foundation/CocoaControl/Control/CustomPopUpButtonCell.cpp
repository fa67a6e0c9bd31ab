/*
 * Draws a pop-up button as a three-image bezel with an optional image and a title over it. The
 * bezel and the interior frame come from ThreeImagePopUpCell, and this class adds the default
 * images, the title's place and style, and the image's place.
 */
#include "Foundation/CocoaControl/Control/CustomPopUpButtonCell.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"

namespace {

// Room the platform's pop-up keeps for its own arrow at the right.
constexpr qreal kPlatformArrowRoom = 22;

} // namespace

CustomPopUpButtonCell::CustomPopUpButtonCell() : ThreeImagePopUpCell(defaultImages()) {}

const ThreeImagePopUpCell::Defaults& CustomPopUpButtonCell::defaultImages()
{
    // Loaded at the first call and shared by the cells after that. The function is static, so the
    // constructor can use it before the base class exists.
    static const Defaults defaults{imageNamed(QStringLiteral("Big_PopUpLeft")),
                                   imageNamed(QStringLiteral("Big_PopUpMiddle")),
                                   imageNamed(QStringLiteral("Big_PopUpRight"))};
    return defaults;
}

void CustomPopUpButtonCell::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_titleFont = font;
    m_titleColor = color;
}

QRectF CustomPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    // Bounds of (0, 0, 160, 28) give x 10, y 1, width 128 and height 28, which the base class then
    // turns into the final rectangle.
    const QRectF platform(bounds.x() + 10, bounds.y() + 1, bounds.width() - 10 - kPlatformArrowRoom, bounds.height());
    return ThreeImagePopUpCell::titleRectForBounds(bounds, platform);
}

QPointF CustomPopUpButtonCell::itemImageOrigin(const QRectF& frame) const
{
    // A height of 28 gives (10, 3) and one of 24 gives (10, 2); the frame's own position is not
    // added.
    return {10, frame.height() > 24 ? 3.0 : 2.0};
}

void CustomPopUpButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                          const QImage& itemImage, const QFont& font) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The bezel comes first, as the image and title are painted over it.
    drawBezelWithFrame(painter, frame);
    const QRectF interior = interiorFrame(frame);
    // A title image replaces the item's image, not the title text, which is drawn in both cases.
    if (!titleImage().isNull()) {
        painter.drawImage(QRectF(QPointF(5, 0), imagePointSize(titleImage())), titleImage());
    } else if (!itemImage.isNull()) {
        painter.drawImage(QRectF(itemImageOrigin(interior), imagePointSize(itemImage)), itemImage);
    }
    if (!title.isEmpty()) {
        // Until setTitleAttribute is called, the caller's font and black are used.
        painter.setFont(m_titleFont.value_or(font));
        painter.setPen(m_titleColor.value_or(QColor(Qt::black)));
        painter.drawText(titleRectForBounds(interior), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
    painter.restore();
}
