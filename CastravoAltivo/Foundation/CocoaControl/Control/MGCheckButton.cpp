/*
 * A check button with an on, off or mixed state, drawn by a replaceable cell that also holds the
 * colours, the images and the mouse flags. Without a cell the state lives in the button itself and
 * the platform's check box is drawn. All state changes go through setState, which keeps the
 * two-valued checked flag of QAbstractButton in step with the three-valued state. Mouse and
 * enabled events only update the cell's flags and ask for a repaint; the choice of image is left
 * to the cell when it paints.
 */
#include "Foundation/CocoaControl/Control/MGCheckButton.h"

#include "Foundation/UIManager/UIManager.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

MGCheckButton::MGCheckButton(QWidget* parent) : QAbstractButton(parent), m_cell(std::make_unique<MGCheckBoxCell>())
{
    // Needed for setState, as QAbstractButton ignores setChecked on a button that is not
    // checkable.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Gives the cell its starting value; from here on changeEvent keeps it current.
    m_cell->setEnabled(isEnabled());
}

MGCheckButton::~MGCheckButton() = default;

void MGCheckButton::setCell(std::unique_ptr<MGCheckBoxCell> cell)
{
    // Read while the old cell is still there, then written to whatever holds the state afterwards:
    // the new cell, or the button itself if the cell is null. Colours, images and mouse flags are
    // not carried over.
    const int current = state();
    m_cell = std::move(cell);
    if (m_cell) {
        m_cell->setEnabled(isEnabled());
    }
    setState(current);
}

int MGCheckButton::state() const
{
    return m_cell ? m_cell->state() : m_plainState;
}

void MGCheckButton::setState(int state)
{
    // The state is stored before the checked flag changes, because setChecked calls checkStateSet,
    // which compares the flag with state().
    if (m_cell) {
        m_cell->setState(state);
    } else {
        m_plainState = state;
    }
    // QAbstractButton's checked flag follows; checkStateSet then finds nothing to change.
    QAbstractButton::setChecked(state == MGCheckButtonStateOn);
    // Off and mixed both count as unchecked, so a change between them leaves the flag alone and
    // would not repaint by itself.
    update();
}

// Called by QAbstractButton when a click completes. Off and mixed both go to on, and on goes to
// off, so a click never leads to mixed.
void MGCheckButton::nextCheckState()
{
    setState(state() == MGCheckButtonStateOn ? MGCheckButtonStateOff : MGCheckButtonStateOn);
}

void MGCheckButton::checkStateSet()
{
    // setChecked from outside: checked turns the button on, unchecked turns an on button off.
    if (isChecked() && state() != MGCheckButtonStateOn) {
        setState(MGCheckButtonStateOn);
    } else if (!isChecked() && state() == MGCheckButtonStateOn) {
        setState(MGCheckButtonStateOff);
    }
}

void MGCheckButton::setCheckBoxStyle(int style)
{
    // The images live in the cell, so without one there is nothing to set up.
    if (!m_cell) {
        return;
    }
    // Entries 0 to 3 are the off images and 4 to 7 the on images, each in the order normal, hover,
    // alter, disabled. Both tables have to follow the order in which the setters below read them.
    const char* names[8];
    if (style == MGCheckBoxStyleCheckBox) {
        const char* box[] = {"Slice-picture-109_", "Slice-picture-115_",       "Slice-picture-111_",
                             "Slice-picture-117_", "Slice-picture-113_",       "Slice-picture-113_",
                             "Slice-picture-111_", "CheckBox_Checked_Disabled"};
        std::copy(std::begin(box), std::end(box), names);
    } else if (style == MGCheckBoxStyleRadio) {
        // The pressed images show the state the click leads to.
        const char* radio[] = {"Radio_Unchecked_Normal",   "Radio_Unchecked_Hover", "Radio_Checked_Normal",
                               "Radio_Unchecked_Disabled", "Radio_Checked_Normal",  "Radio_Checked_Normal",
                               "Radio_Unchecked_Normal",   "Radio_Checked_Disabled"};
        std::copy(std::begin(radio), std::end(radio), names);
    } else {
        // An unknown style leaves the present images as they are.
        return;
    }
    auto slice = [&](int i) { return UIManager::sliceNamedInMain(QLatin1String(names[i])); };
    // Every setter asks for a repaint, but Qt merges the pending requests, so the button does not
    // paint once per image.
    setNormalImageOffState(slice(0));
    setHoverImageOffState(slice(1));
    setAlterImageOffState(slice(2));
    setDisableImageOffState(slice(3));
    setNormalImageOnState(slice(4));
    setHoverImageOnState(slice(5));
    setAlterImageOnState(slice(6));
    setDisableImageOnState(slice(7));
    update();
}

ThemeColor MGCheckButton::textColor() const
{
    // Without a cell the getters return a default value and the setters drop what they are given.
    return m_cell ? m_cell->textColor() : ThemeColor();
}

void MGCheckButton::setTextColor(const ThemeColor& color)
{
    if (m_cell) {
        m_cell->setTextColor(color);
        update();
    }
}

ThemeColor MGCheckButton::bgColor() const
{
    return m_cell ? m_cell->backgroundColor() : ThemeColor();
}

void MGCheckButton::setBgColor(const ThemeColor& color)
{
    if (m_cell) {
        m_cell->setBackgroundColor(color);
        update();
    }
}

#define MG_CHECK_IMAGE_ACCESSORS(getter, setter)                                                                       \
    QImage MGCheckButton::getter() const                                                                               \
    {                                                                                                                  \
        return m_cell ? m_cell->getter() : QImage();                                                                   \
    }                                                                                                                  \
    void MGCheckButton::setter(const QImage& image)                                                                    \
    {                                                                                                                  \
        if (m_cell) {                                                                                                  \
            m_cell->setter(image);                                                                                     \
            update();                                                                                                  \
        }                                                                                                              \
    }
// Each line defines a getter and a setter that forward to the cell's methods of the same names.
// Without a cell the getter returns a null image and the setter does nothing.
MG_CHECK_IMAGE_ACCESSORS(normalImageOnState, setNormalImageOnState)
MG_CHECK_IMAGE_ACCESSORS(normalImageOffState, setNormalImageOffState)
MG_CHECK_IMAGE_ACCESSORS(alterImageOnState, setAlterImageOnState)
MG_CHECK_IMAGE_ACCESSORS(alterImageOffState, setAlterImageOffState)
MG_CHECK_IMAGE_ACCESSORS(hoverImageOnState, setHoverImageOnState)
MG_CHECK_IMAGE_ACCESSORS(hoverImageOffState, setHoverImageOffState)
MG_CHECK_IMAGE_ACCESSORS(disableImageOnState, setDisableImageOnState)
MG_CHECK_IMAGE_ACCESSORS(disableImageOffState, setDisableImageOffState)
#undef MG_CHECK_IMAGE_ACCESSORS

QSize MGCheckButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A title 40 wide adds 48, for a total width of 63; without a title the width is 15. The
    // height is at least 18.
    const int title = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + 8;
    return QSize(14 + 1 + title, std::max(18, metrics.height()));
}

void MGCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // The cell reports whether it drew anything, and only a false answer leads on to the
    // platform's drawing.
    if (m_cell && m_cell->drawWithFrame(painter, QRectF(rect()), text(), font())) {
        return;
    }
    // No image for the present state: the platform's check box.
    QStyleOptionButton option;
    // Must come before the state bits are added, because initFrom sets the option's state afresh.
    option.initFrom(this);
    option.text = text();
    const int current = state();
    option.state |= current == MGCheckButtonStateOn      ? QStyle::State_On
                    : current == MGCheckButtonStateMixed ? QStyle::State_NoChange
                                                         : QStyle::State_Off;
    if (isDown()) {
        option.state |= QStyle::State_Sunken;
    }
    style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
}

void MGCheckButton::setMouseFlags(bool over, bool down)
{
    // Both flags are passed in every call so that neither keeps an old value. The callers here
    // never set both: a press replaces hover with down.
    if (m_cell) {
        m_cell->setMouseOver(over);
        m_cell->setMouseDown(down);
    }
    update();
}

void MGCheckButton::enterEvent(QEnterEvent* event)
{
    // A disabled button tracks nothing.
    if (isEnabled()) {
        setMouseFlags(true, false);
    }
    QAbstractButton::enterEvent(event);
}

void MGCheckButton::leaveEvent(QEvent* event)
{
    // Also done while disabled, so that no flag outlives the pointer's visit.
    setMouseFlags(false, false);
    QAbstractButton::leaveEvent(event);
}

void MGCheckButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setMouseFlags(false, true);
    }
    QAbstractButton::mousePressEvent(event);
}

void MGCheckButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click's receivers may delete the button.
    const QPointer<MGCheckButton> self(this);
    // The base class runs the click in here, so the cell's down flag stays set until the receivers
    // have finished.
    QAbstractButton::mouseReleaseEvent(event);
    if (self) {
        setMouseFlags(false, false);
    }
}

void MGCheckButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && m_cell) {
        m_cell->setEnabled(isEnabled());
        // Drops the hover look at once instead of waiting for the pointer to leave. enterEvent
        // sets it again only when the pointer enters an enabled button.
        if (!isEnabled()) {
            m_cell->setMouseOver(false);
        }
        update();
    }
    QAbstractButton::changeEvent(event);
}
