/*
 * Shows a text or a caller's view in one shared bubble window, made on first use and hidden
 * between uses. Each show call first goes through getTipWindow, then fills the bubble and ends in
 * present(). showText and present use m_tipWindow unchecked, so that order must be kept. When the
 * bubble loses key state, windowDidResignKey leads to closeTipWindow, which hides it, lets go of
 * its view and tells the delegate.
 */
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"

#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/Cell/MiddleTextFieldCell.h"
#include "Foundation/CocoaControl/Window/ShowTipMessageDelegate.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr qreal kFirstBorderWidth = 10;
constexpr qreal kShownBorderWidth = 8;

} // namespace

namespace {

ShowTipMessage* sharedInstance = nullptr;

// Runs at the start of the application object's teardown, while widgets can still be deleted.
void deleteSharedInstance()
{
    delete sharedInstance;
    sharedInstance = nullptr;
}

} // namespace

ShowTipMessage& ShowTipMessage::share()
{
    if (!sharedInstance) {
        sharedInstance = new ShowTipMessage(nullptr);
        qAddPostRoutine(deleteSharedInstance);
    }
    return *sharedInstance;
}

ShowTipMessage::ShowTipMessage(QObject* parent) : QObject(parent)
{
    auto cell = std::make_unique<MiddleTextFieldCell>();
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    cell->setFont(font);
    cell->setTextColor(ThemeColor::plainColor(Qt::black));
    // The bubble's own colour shows behind the text.
    cell->setDrawsBackground(false);
    m_tipTextField = new CellTextField(std::move(cell));
    m_tipTextField->setGeometry(0, 0, 50, 20);
    m_tipTextField->setEnabled(false);
}

ShowTipMessage::~ShowTipMessage()
{
    // The bubble goes first, because as the field's parent it would delete the field with it. Only
    // a field left without a parent is deleted by hand.
    if (m_tipWindow) {
        delete m_tipWindow.data();
    }
    if (m_tipTextField && !m_tipTextField->parent()) {
        delete m_tipTextField.data();
    }
}

TipBubbleWindow* ShowTipMessage::getTipWindow()
{
    if (!m_tipWindow) {
        m_tipWindow = new TipBubbleWindow(m_tipTextField);
        m_tipWindow->setDistance(10);
        m_tipWindow->setPointSide(QPointF(), TipBubbleSideAbove);
        m_tipWindow->setBackgroundColor(ThemeColor::boxContentColor());
        m_tipWindow->setBorderWidth(kFirstBorderWidth);
        m_tipWindow->setCornerRadius(10);
        m_tipWindow->setArrowBaseWidth(16);
        m_tipWindow->setArrowHeight(6);
        m_tipWindow->setHasArrow(true);
        connect(m_tipWindow, &TipBubbleWindow::resignedKey, this, [this] { windowDidResignKey(m_tipWindow); });
    }
    // Runs on every call, so an open bubble is off the screen before its content and position
    // change.
    m_tipWindow->hide();
    return m_tipWindow;
}

void ShowTipMessage::showText(const QString& text, const QPoint& point, QWidget* window, const QSizeF& measureBounds)
{
    TipBubbleWindow* bubble = m_tipWindow;
    // The cast relies on the constructor having given the field a MiddleTextFieldCell.
    auto* cell = static_cast<MiddleTextFieldCell*>(m_tipTextField->cell());
    m_tipTextField->setStringValue(text);
    const QSizeF measured = cell->cellSizeForBounds(QRectF(QPointF(), measureBounds));
    cell->setAlignment(TextAlignmentCenter);
    cell->setTextColor(ThemeColor::textFieldColor());
    // Adds 12 across and 6 down around the text and rounds up: a measured 80.4 by 15 gives a field
    // of 93 by 21.
    m_tipTextField->resize(qCeil(measured.width() + 12), qCeil(measured.height() + 6));
    // Set again for each text, since closeTipWindow clears the view and showTipWithView puts
    // another in its place.
    bubble->setTipView(m_tipTextField);
    present(point, window);
}

void ShowTipMessage::present(const QPoint& point, QWidget* window)
{
    TipBubbleWindow* bubble = m_tipWindow;
    bubble->setInWindow(window);
    // Replaces the side above that getTipWindow set when it made the bubble.
    bubble->setPointSide(point, TipBubbleSideBelow);
    bubble->show();
    bubble->raise();
    bubble->activateWindow();
}

void ShowTipMessage::showTipWithStringPoint(const QString& text, const QPoint& point, QWidget* window)
{
    TipBubbleWindow* bubble = getTipWindow();
    bubble->setInWindow(window);
    bubble->setPoint(point);
    // These values stay with the bubble: after this call the border and corners are 8 instead of
    // 10 for the other show calls too.
    bubble->setBorderWidth(kShownBorderWidth);
    bubble->setCornerRadius(kShownBorderWidth);
    showText(text, point, window, QSizeF(1000, 20));
}

void ShowTipMessage::showTipWithStringSendControl(const QString& text, QWidget* control)
{
    if (!control) {
        return;
    }
    getTipWindow();
    QWidget* window = control->window();
    // The anchor is the middle of the control's top edge in window coordinates; a control 80 wide
    // is pointed at 40 from its left.
    const QPoint anchor = control->mapTo(window, QPoint(control->width() / 2, 0));
    showText(text, anchor, window, QSizeF(50, 20));
}

void ShowTipMessage::showTipWithView(QWidget* view, QWidget* control)
{
    if (!control) {
        return;
    }
    TipBubbleWindow* bubble = getTipWindow();
    QWidget* window = control->window();
    const QPoint anchor = control->mapTo(window, QPoint(control->width() / 2, 0));
    bubble->setTipView(view);
    present(anchor, window);
}

void ShowTipMessage::delegateDestroyed(ShowTipMessageDelegate* delegate)
{
    // Reads sharedInstance directly, because share() would make a new instance for a delegate that
    // outlives the old one.
    if (sharedInstance && sharedInstance->m_delegate == delegate) {
        sharedInstance->m_delegate = nullptr;
    }
}

void ShowTipMessage::closeTipWindow()
{
    // A bubble already hidden stops here, so a repeated close does not reach the delegate.
    if (!m_tipWindow || !m_tipWindow->isVisible()) {
        return;
    }
    m_tipWindow->hide();
    // A view shown in the bubble goes back where it came from.
    m_tipWindow->setTipView(nullptr);
    // Told last, when the bubble is hidden and its view released, so the delegate may show a new
    // tip from here.
    if (m_delegate) {
        m_delegate->tipClose(this);
    }
}

void ShowTipMessage::windowDidResignKey(QObject* window)
{
    if (window && window == m_tipWindow) {
        closeTipWindow();
    }
}
