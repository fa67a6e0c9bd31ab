/*
 * Adjusts a top-level window from outside: its standard buttons, its position, its shake and its
 * modality. The three button calls end in standardWinBtnHidden, which either toggles a button of
 * our own title bar or rewrites the window's flags. Both centring calls share centreOn, so they
 * round alike. The modal queries scan the application's top-level widgets at the time of the call,
 * so no state is kept here that could go stale.
 */
#include "Foundation/CocoaAdditions/WindowCommon.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowCommon {

void closeButtonHidden(QWidget* window, bool hidden)
{
    standardWinBtnHidden(window, WindowCloseButton, hidden);
}

void miniButtonHidden(QWidget* window, bool hidden)
{
    standardWinBtnHidden(window, WindowMiniaturizeButton, hidden);
}

void zoomButtonHidden(QWidget* window, bool hidden)
{
    standardWinBtnHidden(window, WindowZoomButton, hidden);
}

void standardWinBtnHidden(QWidget* window, WindowButtonKind kind, bool hidden)
{
    if (!window) {
        return;
    }
    if (auto* custom = qobject_cast<CustomTitleBarWindow*>(window)) {
        if (MGHoverButton* button = custom->titleBar()->standardWindowButton(kind)) {
            button->setVisible(!hidden);
        }
        return;
    }
    Qt::WindowType hint = Qt::WindowCloseButtonHint;
    if (kind == WindowMiniaturizeButton) {
        hint = Qt::WindowMinimizeButtonHint;
    } else if (kind == WindowZoomButton) {
        hint = Qt::WindowMaximizeButtonHint;
    }
    // The flag set means the button is shown, so equality with !hidden means nothing has to
    // change. Returning here spares a shown window the hide and show that new flags cost.
    if (window->windowFlags().testFlag(hint) == !hidden) {
        return;
    }
    // Changing the flags of a shown window hides it; show it again as it was.
    const bool visible = window->isVisible();
    // Without CustomizeWindowHint the window manager may go on supplying its default buttons; with
    // it, the single hint changed next is what counts.
    window->setWindowFlags(window->windowFlags() | Qt::CustomizeWindowHint);
    window->setWindowFlag(hint, !hidden);
    if (visible) {
        window->show();
    }
}

int width(const QWidget* window)
{
    return window->frameGeometry().width();
}

int height(const QWidget* window)
{
    return window->frameGeometry().height();
}

namespace {

void centreOn(QWidget* window, const QRect& other)
{
    const QRect own = window->frameGeometry();
    // Either difference is negative when the window is the larger one, and it then sticks out on
    // both sides: 801 wide on 600 gives -201, halved toward zero to -100. Frame geometry is the
    // right measure because move() places a window by its frame.
    const int dx = other.width() - own.width();
    const int dy = other.height() - own.height();
    window->move(other.x() + dx / 2, other.y() + dy / 2);
}

} // namespace

void moveToWindowCenter(QWidget* window, const QWidget* other)
{
    if (!window || !other) {
        return;
    }
    centreOn(window, other->frameGeometry());
}

void moveWindowToCenter(QWidget* window, const QRect& rect)
{
    if (!window) {
        return;
    }
    // A rectangle with no width or no height counts as no target, even if its origin is set. If no
    // screen is found either, the window stays where it is.
    if (rect.isNull() || rect.isEmpty()) {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            centreOn(window, screen->availableGeometry());
        }
        return;
    }
    centreOn(window, rect);
}

QPropertyAnimation* shakeAnimation(QWidget* window, const QRect& frame)
{
    // Truncated to whole points: a width of 640 gives 12, and widths below 50 give 0, which leaves
    // nothing to see.
    const int d = int(0.02f * float(frame.width()));
    auto* animation = new QPropertyAnimation(window, "geometry", window);
    animation->setDuration(50);
    animation->setLoopCount(6);
    // The first and last keys are the same frame, so the six loops join without a jump and the
    // window ends where it began.
    animation->setKeyValueAt(0, frame);
    animation->setKeyValueAt(1.0 / 3, frame.translated(-d, 0));
    animation->setKeyValueAt(2.0 / 3, frame.translated(d, 0));
    animation->setKeyValueAt(1, frame);
    return animation;
}

QPropertyAnimation* shakeWindowFor10_5(QWidget* window)
{
    if (!window) {
        return nullptr;
    }
    const QPoint origin = window->pos();
    const qreal d = 0.02f * float(window->frameGeometry().width());
    auto* animation = new QPropertyAnimation(window, "pos", window);
    animation->setDuration(500);
    constexpr int kSwings = 10;
    // Ten swings make 20 keys between the two at the origin, hence 21 equal steps of about 24 ms.
    // The type is qreal so that the divisions below are not integer ones, which would put the keys
    // at 0.
    constexpr qreal kSteps = 2 * kSwings + 1;
    animation->setKeyValueAt(0, origin);
    for (int i = 0; i < kSwings; ++i) {
        animation->setKeyValueAt((2 * i + 1) / kSteps, origin - QPoint(qRound(d), 0));
        animation->setKeyValueAt((2 * i + 2) / kSteps, origin + QPoint(qRound(d), 0));
    }
    animation->setKeyValueAt(1, origin);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

bool isOverMacOSX10_14()
{
    return true;
}

QPropertyAnimation* shakeWindow(QWidget* window)
{
    if (isOverMacOSX10_14()) {
        return shakeWindowFor10_5(window);
    }
    if (!window) {
        return nullptr;
    }
    QPropertyAnimation* animation = shakeAnimation(window, window->geometry());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

bool hasAttachedSheet(const QWidget* window)
{
    if (!window) {
        return false;
    }
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.cbegin(), tops.cend(), [window](const QWidget* top) {
        if (top == window || !top->isVisible() || top->windowModality() != Qt::WindowModal) {
            return false;
        }
        const QWidget* parent = top->parentWidget();
        // The parent may be any widget inside the window, so its top-level window is compared and
        // not the parent itself.
        return parent && parent->window() == window;
    });
}

bool isBlockedByModalWindow(const QWidget* window)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    const bool appModal = std::any_of(tops.cbegin(), tops.cend(), [window](const QWidget* top) {
        return top != window && top->isVisible() && top->windowModality() == Qt::ApplicationModal;
    });
    // For a null window the second test is false, so the answer is then whether an
    // application-modal window is visible.
    return appModal || hasAttachedSheet(window);
}

void beginSheet(QDialog* sheet, QWidget* parent)
{
    if (parent && sheet->parentWidget() != parent) {
        // The one-argument setParent would drop the window type and embed the sheet as a plain
        // child, so its flags are passed along. Reparenting also hides the sheet; open() below
        // shows it.
        sheet->setParent(parent, sheet->windowFlags());
    }
    // Set before open(), because a change of modality takes effect when the window is next shown.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    sheet->raise();
    sheet->activateWindow();
}

} // namespace WindowCommon
