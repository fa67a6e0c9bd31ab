#pragma once

class QWidget;

// Header views in a window's title bar. Only windows that draw their own title bar
// (CustomTitleBarWindow) can carry them; for any other window the calls log and change nothing.
// GUI thread.
namespace WindowAccessoryView {

// The height of a standard title bar.
int defaultTitleBarHeight();
// The window's frame height less its content height: our bar's height, or the decoration the
// window manager reports.
int heightOfTitleBar(const QWidget* window);

// Makes the title band at least 22 points high, then addViewToTitleBarEX with the bar's height.
bool addViewToTitleBar(QWidget* window, QWidget* view, int x);
// Puts `view` into the title bar, spanning it from its left edge (`x` has no effect) `height`
// points high from the top, below the standard buttons, which stay clickable. The bar grows by
// as much as the view is taller than the default bar, the title is hidden, and the window grows
// by max(0, height - default) so that its content keeps its size. False when the window has no
// title bar of ours ("containerView is error" is logged).
bool addViewToTitleBarEX(QWidget* window, QWidget* view, int x, int height);

} // namespace WindowAccessoryView
