#pragma once

#include "Foundation/CocoaControl/Window/CustomTitleBar.h"

#include <QRect>

class QDialog;
class QPropertyAnimation;
class QWidget;

// The small vocabulary every window shares: standard buttons, size, centring and the refusal
// shake. Frames are a top-level widget's frame geometry in screen coordinates. GUI thread.
namespace WindowCommon {

void closeButtonHidden(QWidget* window, bool hidden);
void miniButtonHidden(QWidget* window, bool hidden);
void zoomButtonHidden(QWidget* window, bool hidden);
// Hides or shows a standard title-bar button: ours on a CustomTitleBarWindow, else the window
// manager's through the window's button hints.
void standardWinBtnHidden(QWidget* window, WindowButtonKind kind, bool hidden);

int width(const QWidget* window);
int height(const QWidget* window);

// Centres the window on the other window's frame (size unchanged). The differences in size are
// halved by integer division, so a 301-point window on a 600-point one lands 149 points in.
void moveToWindowCenter(QWidget* window, const QWidget* other);
// A null or zero rectangle centres the window on its screen's available area; otherwise on the
// rectangle, by the rule of moveToWindowCenter.
void moveWindowToCenter(QWidget* window, const QRect& rect);

// Shows `sheet` window-modal over `parent` (made its parent first; null keeps the one it has),
// raised and active. Returns at once; the sheet ends with done().
void beginSheet(QDialog* sheet, QWidget* parent);

// The older shake: the frame, moved left and right by 2 % of its width and back, 0.05 s, six
// times, on the window's geometry. The animation is owned by the window and not started.
QPropertyAnimation* shakeAnimation(QWidget* window, const QRect& frame);
// Shakes the window: ten times to the left and right by 2 % of its width on its position, back to
// where it was, in 0.5 s. Returns the running animation, owned by the window and deleted when
// it ends.
QPropertyAnimation* shakeWindowFor10_5(QWidget* window);
// Every release test passes on this platform.
bool isOverMacOSX10_14();
QPropertyAnimation* shakeWindow(QWidget* window);

// Whether `window` shows a sheet: a visible window-modal window whose parent is in `window`.
bool hasAttachedSheet(const QWidget* window);
// Whether a modal run blocks `window`: an application-modal window other than `window` itself is
// up, or `window` shows a sheet.
bool isBlockedByModalWindow(const QWidget* window);

} // namespace WindowCommon
