/*
 * Turns mouse, enable and paint events into flags and draw calls on one cell, which holds both the
 * look and the state. A press sets the pressed flag and, for a button of type 1, a lock; while the
 * lock is on, enter, leave and release do not touch the flags. The release lets the base class
 * emit the click first and restores the normal look afterwards. Presets only write names and
 * colours to the cell, which chooses among them at the next paint.
 */
#include "Foundation/CocoaControl/Control/MGHoverButton.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QFont systemFont(int pixelSize)
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

MGHoverButton::MGHoverButton(QWidget* parent) : MGHoverButton(std::make_unique<MGHoverButtonCell>(), parent) {}

// A null cell is replaced by a default one, so m_cell is never null and the other methods use it
// unchecked.
MGHoverButton::MGHoverButton(std::unique_ptr<MGHoverButtonCell> cell, QWidget* parent)
    : QAbstractButton(parent), m_cell(cell ? std::move(cell) : std::make_unique<MGHoverButtonCell>())
{
    m_cell->setDrawMode(1);
    m_cell->setEnabled(isEnabled());
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

MGHoverButton::~MGHoverButton() = default;

void MGHoverButton::setButtonDisplayType(int type)
{
    m_cell->setDrawMode(1);
    m_cell->setImageName(QStringLiteral("window"));

    struct Preset {
        const char* normal;
        const char* hover;
        const char* down;
        const char* disabled;
    };
    static const Preset presets[] = {
        {"ButtonLowGray_Nomal", "ButtonLowGray_OnDown", "ButtonLowGray_OnDown", "ButtonLowGray_Disabled"},
        {"window-212_", "window-213_", "window-213_", "window-214_"},
        {"window-210_", "window-211_", "window-211_", "window-214_"},
        {"window-190_", "window-192_", "window-192_", "window-194_"},
        {"window-186_", "window-188_", "window-188_", "window-194_"},
        {"window-210_", "window-211_", "window-212_", "window-213_"},
    };
    // The table is indexed by type - 1, so the range has to be checked first: type 4 reads entry
    // 3, the window-190_ set.
    const bool known = type >= 1 && type <= 6;
    if (known) {
        const Preset& preset = presets[type - 1];
        m_cell->setNormalSliceName(QLatin1String(preset.normal));
        m_cell->setHoverSliceName(QLatin1String(preset.hover));
        m_cell->setDownSliceName(QLatin1String(preset.down));
        m_cell->setDisableSliceName(QLatin1String(preset.disabled));
        setFont(systemFont(type == 1 ? 11 : 13));
    }

    switch (type) {
    case 2:
    case 4:
        m_cell->setNormalColor(ThemeColor::hBFillNormalTextColor());
        m_cell->setOverTextColor(ThemeColor::hBFillOverTextColor());
        m_cell->setDownTextColor(ThemeColor::hBFillDownTextColor());
        m_cell->setDisableColor(ThemeColor::hBFillDisableTextColor());
        break;
    case 3:
    case 5:
        m_cell->setNormalColor(ThemeColor::commonNormalTextColor());
        m_cell->setOverTextColor(ThemeColor::commonNormalTextColor());
        m_cell->setDownTextColor(ThemeColor::commonNormalTextColor());
        m_cell->setDisableColor(ThemeColor::commeonDisableTextColor());
        break;
    // Types 1 and 6 land here, and so does an unknown type, which gets these colours while its
    // slices and font stay as they were.
    default:
        m_cell->setNormalColor(ThemeColor::hBStrokeNormalTextColor());
        m_cell->setOverTextColor(ThemeColor::hBStrokeOverTextColor());
        m_cell->setDownTextColor(ThemeColor::hBStrokeDownTextColor());
        m_cell->setDisableColor(ThemeColor::hBStrokeDisableTextColor());
        break;
    }
    // Makes textColor() answer with the new colour before the next paint, which then applies the
    // colour of the actual state.
    m_cell->changeTextColor(m_cell->normalColor());
    update();
}

void MGHoverButton::setTextColor(const ThemeColor& color)
{
    // Only the normal colour is replaced; hover, pressed and disabled colours that are already set
    // still apply in their states.
    m_cell->setNormalColor(color);
    m_cell->changeTextColor(color);
    update();
}

QColor MGHoverButton::textColor() const
{
    const ThemeColor title = m_cell->titleColor();
    // An empty title reads as black even when the cell has a title colour.
    return text().isEmpty() || title.isNull() ? QColor(Qt::black) : title.color();
}

void MGHoverButton::setLockButtonState(bool locked)
{
    // While locked, the release left the pressed flag set, so unlocking has to clear it here.
    if (!locked) {
        m_cell->setMouseDown(false);
        m_cell->setMouseOver(false);
    }
    m_cell->setLockButtonState(locked);
}

void MGHoverButton::setDrawRedOval(bool draw)
{
    m_cell->setDrawRedOval(draw);
    repaint();
}

QSizeF MGHoverButton::iconDrawSize() const
{
    return m_cell->iconDrawSize(height());
}

QSize MGHoverButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title 100 wide gives 124; one of 56 or less gives the minimum of 80.
    return QSize(std::max(80, metrics.horizontalAdvance(text()) + 24), 24);
}

void MGHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell->drawWithFrame(painter, QRectF(rect()), text(), font());
}

void MGHoverButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled() && !m_cell->lockButtonState()) {
        m_cell->setMouseOver(true);
        m_cell->setMouseDown(false);
        update();
    }
    QAbstractButton::enterEvent(event);
}

void MGHoverButton::leaveEvent(QEvent* event)
{
    if (isEnabled() && !m_cell->lockButtonState()) {
        // The pressed flag is not touched here; the release clears it.
        m_cell->setMouseOver(false);
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void MGHoverButton::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        return;
    }
    // Only the left button clicks; others must not leave a type-1 button locked without an action.
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    m_cell->setMouseDown(true);
    // The cell tests hover before pressed, so with the hover flag still set the pressed slice
    // would not show.
    m_cell->setMouseOver(false);
    update();
    if (m_cell->buttonType() == MGHoverButtonTypeStayPressed) {
        setLockButtonState(true);
    }
    QAbstractButton::mousePressEvent(event);
}

void MGHoverButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click's receivers may delete the button.
    const QPointer<MGHoverButton> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    if (!self) {
        return;
    }
    // Tested after the click's receivers have run: if one of them unlocked the button, it is
    // redrawn here, while a button still locked keeps its pressed look. Clearing the hover flag
    // too means the button looks normal until the pointer enters again.
    if (!m_cell->lockButtonState()) {
        m_cell->setMouseDown(false);
        m_cell->setMouseOver(false);
        update();
    }
}

void MGHoverButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The cell keeps its own enabled flag for choosing slice, colour and opacity, so it must
        // follow each change of the widget's.
        m_cell->setEnabled(isEnabled());
        update();
    }
    QAbstractButton::changeEvent(event);
}
