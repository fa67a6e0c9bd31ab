/*
 * Works out what a pull-down button looks like in its present state and paints it. An icon style
 * may select a preset, whose entries win over the names, colours and draw mode stored in the cell;
 * the accessors merge the two. The current... methods then choose among the merged values by
 * state, with disabled before highlighted before hovered, and drawWithFrame paints background,
 * icon, arrow and title from them. Drawing changes nothing in the cell, so the caller must set the
 * state flags first.
 */
#include "Foundation/CocoaControl/Control/MGPullDownButtonCell.h"

#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Groundel/SliceAssistant.h"
#include "Groundel/SlicesManager.h"

#include <QFontMetricsF>

namespace {

// What a preset fixes; null entries leave the cell's own value.
struct Preset {
    // The sheet for the icon, arrow and background alike. A row that sets it also applies to slice
    // names that still come from the cell.
    const char* imageName = nullptr;
    const char* normalIcon = nullptr;
    const char* highlightIcon = nullptr;
    const char* normalBG = nullptr;
    const char* hoveredBG = nullptr;
    const char* highlightBG = nullptr;
    const char* disabledBG = nullptr;
    const char* arrow = nullptr; // normal and hovered
    const char* highlightArrow = nullptr;
    const char* disabledArrow = nullptr;
    bool strokeTitleColors = false; // the three title colours are hBStrokeNormalTextColor
    int drawMode = -1;              // -1: own
    // Makes the hovered icon the cell's own normal icon name, not the preset's normalIcon.
    bool hoveredIconIsNormal = false;
};

// Returns the row whose position is the style number; any other style gets the empty row 0, which
// overrides nothing. Style 5, for example, fixes the backgrounds and arrows except the disabled
// ones, and leaves the sheet and icons to the cell.
const Preset& presetFor(int style)
{
    // The rows are filled by position, so their entries must follow the order of the fields in
    // Preset; a field inserted in the middle would shift the values after it.
    static const Preset presets[] = {
        {},
        {"DeviceSlice", "device-186_", "device-186189_"},
        {"DeviceSlice", "device-186184_", "device-186190_"},
        {"DeviceSlice", "device-186185_", "device-186191_"},
        {"MainSlice", nullptr, nullptr, "Slice-picture-613_", "Slice-picture-613_", "Slice-picture-615_",
         "Slice-picture-613_", "Slice-picture-296_", "Slice-PullDownArrow02", "Slice-PullDownArrow03", true, 2, true},
        {nullptr, nullptr, nullptr, "Screen-Recorder-152_", "PullDownBtn_Hover", "PullDownBtn_Hover", nullptr,
         "Screen-Recorder-154_", "Screen-Recorder-154_", nullptr, true, 2},
    };
    // The upper bound must match the last row, or a style would read past the table or never reach
    // its row.
    return style >= 1 && style <= 5 ? presets[style] : presets[0];
}

QString pick(const char* preset, const QString& own)
{
    return preset ? QString::fromLatin1(preset) : own;
}

ThemeColor pickColor(bool stroke, const ThemeColor& own)
{
    return stroke ? ThemeColor::hBStrokeNormalTextColor() : own;
}

QImage slice(const QString& name, const QString& sheet)
{
    // Without a name there is no lookup; the null image tells the callers to draw nothing.
    return name.isEmpty() ? QImage() : SlicesManager::defaultManager().sliceNamed(name, sheet);
}

} // namespace

int MGPullDownButtonCell::drawMode() const
{
    const int preset = presetFor(m_iconStyle).drawMode;
    // 0 is a real mode, the plain stretched image, so only a negative entry means that the preset
    // has none.
    return preset >= 0 ? preset : m_drawMode;
}

QString MGPullDownButtonCell::imageName() const
{
    return pick(presetFor(m_iconStyle).imageName, m_imageName);
}

QString MGPullDownButtonCell::normalIconSliceName() const
{
    return pick(presetFor(m_iconStyle).normalIcon, m_normalIconSliceName);
}

QString MGPullDownButtonCell::hoveredIconSliceName() const
{
    // Styles 1 to 3 set normal and highlight icons but no hovered one, so on hover the cell's
    // stored name is used, looked up in the preset's sheet.
    return presetFor(m_iconStyle).hoveredIconIsNormal ? m_normalIconSliceName : m_hoveredIconSliceName;
}

QString MGPullDownButtonCell::highlightIconSliceName() const
{
    return pick(presetFor(m_iconStyle).highlightIcon, m_highlightIconSliceName);
}

QString MGPullDownButtonCell::normalArrowSliceName() const
{
    return pick(presetFor(m_iconStyle).arrow, m_normalArrowSliceName);
}

QString MGPullDownButtonCell::hoveredArrowSliceName() const
{
    // Shares the preset entry of the normal arrow, so under styles 4 and 5 hovering doesn't change
    // the arrow.
    return pick(presetFor(m_iconStyle).arrow, m_hoveredArrowSliceName);
}

QString MGPullDownButtonCell::highlightArrowSliceName() const
{
    return pick(presetFor(m_iconStyle).highlightArrow, m_highlightArrowSliceName);
}

QString MGPullDownButtonCell::disabledArrowSliceName() const
{
    return pick(presetFor(m_iconStyle).disabledArrow, m_disabledArrowSliceName);
}

QString MGPullDownButtonCell::normalBGImageSliceName() const
{
    return pick(presetFor(m_iconStyle).normalBG, m_normalBGImageSliceName);
}

QString MGPullDownButtonCell::hoveredBGImageSliceName() const
{
    return pick(presetFor(m_iconStyle).hoveredBG, m_hoveredBGImageSliceName);
}

QString MGPullDownButtonCell::highlightBGImageSliceName() const
{
    return pick(presetFor(m_iconStyle).highlightBG, m_highlightBGImageSliceName);
}

QString MGPullDownButtonCell::disabledBGImageSliceName() const
{
    return pick(presetFor(m_iconStyle).disabledBG, m_disabledBGImageSliceName);
}

// Styles 4 and 5 replace all three title colours with the same one, so there the title keeps its
// colour when pressed or disabled, apart from the opacity set in drawWithFrame.
ThemeColor MGPullDownButtonCell::titleColor() const
{
    return pickColor(presetFor(m_iconStyle).strokeTitleColors, m_titleColor);
}

ThemeColor MGPullDownButtonCell::highlightTitleColor() const
{
    return pickColor(presetFor(m_iconStyle).strokeTitleColors, m_highlightTitleColor);
}

ThemeColor MGPullDownButtonCell::disabledTitleColor() const
{
    return pickColor(presetFor(m_iconStyle).strokeTitleColors, m_disabledTitleColor);
}

QImage MGPullDownButtonCell::currentIconImage() const
{
    // The first state that applies wins: a disabled button under the pointer takes the disabled
    // slice, a pressed one the highlight slice. The arrow and the background use the same order,
    // so the parts match.
    const QString name = !m_enabled      ? disabledIconSliceName()
                         : m_highlighted ? highlightIconSliceName()
                         : m_hovered     ? hoveredIconSliceName()
                                         : normalIconSliceName();
    return slice(name, imageName());
}

QImage MGPullDownButtonCell::currentArrowImage() const
{
    const QString name = !m_enabled      ? disabledArrowSliceName()
                         : m_highlighted ? highlightArrowSliceName()
                         : m_hovered     ? hoveredArrowSliceName()
                                         : normalArrowSliceName();
    return slice(name, imageName());
}

QString MGPullDownButtonCell::currentBackgroundSliceName() const
{
    return !m_enabled      ? disabledBGImageSliceName()
           : m_highlighted ? highlightBGImageSliceName()
           : m_hovered     ? hoveredBGImageSliceName()
                           : normalBGImageSliceName();
}

QColor MGPullDownButtonCell::currentTitleColor() const
{
    // Hovering has no title colour of its own and uses the normal one. A null colour falls back to
    // the text field colour.
    const ThemeColor color = !m_enabled ? disabledTitleColor() : m_highlighted ? highlightTitleColor() : titleColor();
    return color.isNull() ? ThemeColor::textFieldColor().color() : color.color();
}

// Lays the parts out from the left and right edges. In a 160 by 24 frame with a 16 by 16 icon and
// a 10 by 6 arrow, the icon is at x 8, y 4 and ends at 24; the arrow is at x 160 - 5 - 10 = 145, y
// 9; the title starts at 26 and is 145 - 24 - 4 = 117 wide, ending 2 short of the arrow. Positions
// use the frame's size and not its origin, so the frame should start at 0, 0, as the button's
// rect() does.
QRectF MGPullDownButtonCell::frameForComponents(int component, const QRectF& cellFrame) const
{
    const qreal fw = cellFrame.width();
    const qreal fh = cellFrame.height();
    const QSizeF icon = imagePointSize(currentIconImage());
    const QSizeF arrow = imagePointSize(currentArrowImage());
    const QRectF iconFrame(8, (fh - icon.height()) / 2, icon.width(), icon.height());
    // A hidden arrow takes no room: in the same example the title's limit moves to 160 and its
    // width becomes 132.
    const qreal arrowX = m_showArrow ? fw - 5 - arrow.width() : cellFrame.x() + fw;
    switch (component) {
    case MGPullDownComponentIcon:
        return iconFrame;
    case MGPullDownComponentArrow:
        return {arrowX, (fh - arrow.height()) / 2, arrow.width(), arrow.height()};
    case MGPullDownComponentTitle:
        // The 4 is the gap of 2 after the icon plus another 2 before the arrow. An icon of zero
        // size still keeps its left inset, so the title then starts at 10.
        return {iconFrame.right() + 2, 0, arrowX - iconFrame.right() - 4, fh};
    default:
        return {};
    }
}

void MGPullDownButtonCell::drawBackgroundWithSliceName(QPainter& painter, const QString& name, const QString& sheet,
                                                       const QRectF& frame) const
{
    if (name.isEmpty()) {
        return;
    }
    // 0 stretches the whole image over the frame, 1 draws it in three parts, and any other value,
    // including the presets' 2, draws it in nine.
    const int mode = drawMode();
    if (mode == 0) {
        const QImage image = slice(name, sheet);
        if (!image.isNull()) {
            painter.drawImage(frame, image);
        }
    } else if (mode == 1) {
        SliceAssistant::draw3PartImage(painter, frame, name, sheet, QPainter::CompositionMode_SourceOver, 1.0, true);
    } else {
        SliceAssistant::draw9PartImage(painter, frame, name, sheet, QPainter::CompositionMode_SourceOver, 1.0, true);
    }
}

void MGPullDownButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                         const QFont& font) const
{
    // Paired with the restore at the end, so the opacity, font and pen set here don't stay on the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_enabled) {
        // Set before the first drawing call so that it fades the background, icon, arrow and title
        // alike, on top of any disabled slices.
        painter.setOpacity(0.5);
    }
    drawBackgroundWithSliceName(painter, currentBackgroundSliceName(), imageName(), frame);
    const QImage icon = currentIconImage();
    if (!icon.isNull()) {
        painter.drawImage(frameForComponents(MGPullDownComponentIcon, frame), icon);
    }
    if (m_showArrow) {
        const QImage arrow = currentArrowImage();
        if (!arrow.isNull()) {
            painter.drawImage(frameForComponents(MGPullDownComponentArrow, frame), arrow);
        }
    }
    if (!m_iconOnly && !title.isEmpty()) {
        const QRectF titleFrame = frameForComponents(MGPullDownComponentTitle, frame);
        painter.setFont(font);
        painter.setPen(currentTitleColor());
        // Measured with the font that was just set on the painter; with another one the shortened
        // text might not fit the title frame.
        const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, titleFrame.width());
        painter.drawText(titleFrame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter.restore();
}
