/*
 * Puts a view into a window's custom title bar and makes the window taller to match the bar's
 * growth. addViewToTitleBar first raises a bar that is too low, then hands over to
 * addViewToTitleBarEX, which hides the title, adds the view and resizes. Only a
 * CustomTitleBarWindow can take a view, though heightOfTitleBar measures other windows too.
 */
#include "Foundation/CocoaAdditions/WindowAccessoryView.h"

#include "Foundation/CocoaControl/Window/CustomTitleBar.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"

#include "Basterra/IM_Logger.h"

#include <QWidget>

namespace WindowAccessoryView {

namespace {

// The band the older header views were laid out for.
constexpr int kMinimumTitleBand = 22;

} // namespace

int defaultTitleBarHeight()
{
    return CustomTitleBar::kDefaultHeight;
}

int heightOfTitleBar(const QWidget* window)
{
    if (!window) {
        return 0;
    }
    if (const auto* custom = qobject_cast<const CustomTitleBarWindow*>(window)) {
        return custom->titleBar()->height();
    }
    return window->frameGeometry().height() - window->geometry().height();
}

bool addViewToTitleBar(QWidget* window, QWidget* view, int x)
{
    auto* custom = qobject_cast<CustomTitleBarWindow*>(window);
    // Taken before the bar changes: a bar of 20 gives 2, and the window grows by the same 2.
    const int extra = kMinimumTitleBand - heightOfTitleBar(window);
    if (custom && extra > 0) {
        custom->titleBar()->setFixedHeight(kMinimumTitleBand);
        window->resize(window->width(), window->height() + extra);
    }
    // The height is read again because the bar may just have been raised.
    return addViewToTitleBarEX(window, view, x, heightOfTitleBar(window));
}

bool addViewToTitleBarEX(QWidget* window, QWidget* view, int x, int height)
{
    Q_UNUSED(x);
    auto* custom = qobject_cast<CustomTitleBarWindow*>(window);
    if (!custom || !view) {
        IM_Logger::share().logError("containerView is error");
        return false;
    }
    const int defaultHeight = defaultTitleBarHeight();
    // Never below the default, so `extra` cannot be negative.
    const int target = std::max(defaultHeight, height);
    CustomTitleBar* bar = custom->titleBar();
    // Must be read before the view is added, as the growth is measured against it: with `extra` 8
    // and a bar grown by 5, the window gains 5.
    const int barBefore = bar->height();
    bar->setTitleHidden(true);
    bar->addAccessoryView(view, height);
    const int extra = target - defaultHeight;
    if (extra > 0) {
        // Grow by what the bar grew, at most `extra`, so the content keeps its height.
        const int grown = std::min(extra, std::max(0, bar->height() - barBefore));
        if (grown > 0) {
            custom->resize(custom->width(), custom->height() + grown);
        }
    }
    return true;
}

} // namespace WindowAccessoryView
