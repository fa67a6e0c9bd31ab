#include "Foundation/ThemeKit/ColorHookSystemColor.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QPalette>

namespace ColorHookSystemColor {

namespace {

const int kObserverToken = 0;

} // namespace

void applySelectionColor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QPalette palette = QGuiApplication::palette();
    const QColor accent = ThemeColor::color_7B4DBC().color();
    if (palette.color(QPalette::Active, QPalette::Highlight) == accent &&
        palette.color(QPalette::Inactive, QPalette::Highlight) == accent) {
        return;
    }
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, accent);
    }
    QGuiApplication::setPalette(palette);
}

void install()
{
    NotificationCenter::defaultCenter().addObserver(&kObserverToken, kAppThemeDidChange,
                                                    [](const Notification&) { applySelectionColor(); });
    // Queued even on the GUI thread: the first theme colour may be asked for in the middle of
    // painting, where changing the application palette would repaint everything at once.
    MainQueue::async(applySelectionColor);
}

} // namespace ColorHookSystemColor
