/*
 * Copies the current theme's colours into Qt's palettes: first the highlight of the whole
 * application, then separate palettes for the file dialog and menu classes. The highlight comes
 * first because the class palettes start as copies of the application palette. install()
 * subscribes both steps to theme changes and queues a first run, so the palettes may still be
 * unchanged when it returns.
 */
#include "Foundation/ThemeKit/ColorHookSystemColor.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

namespace ColorHookSystemColor {

namespace {

// Only its address matters, as the observer's identity in the notification centre. Being static,
// it stays valid for the whole run.
const int kObserverToken = 0;

} // namespace

void applySelectionColor()
{
    // The cast gives null both when there is no application object and when it is a plain
    // QCoreApplication, which has no palette.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QPalette palette = QGuiApplication::palette();
    const QColor accent = ThemeColor::color_7B4DBC().color();
    // Setting the application palette makes widgets update, so it is skipped when the accent is
    // already in place. The disabled group is written below but is not part of this test.
    if (palette.color(QPalette::Active, QPalette::Highlight) == accent &&
        palette.color(QPalette::Inactive, QPalette::Highlight) == accent) {
        return;
    }
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, accent);
    }
    QGuiApplication::setPalette(palette);
}

void applyStandardWidgetPalettes()
{
    // Stricter than the test in applySelectionColor(): palettes per widget class belong to
    // QApplication, not to QGuiApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    const QColor accent = ThemeColor::color_7B4DBC().color();
    // Fills the same roles in all three groups. The disabled group differs only in WindowText,
    // ButtonText and Text; its highlight stays the accent.
    const auto fill = [&](QPalette& palette, const QColor& window, const QColor& base, const QColor& text,
                          const QColor& disabledText, const QColor& highlightedText) {
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor shown = group == QPalette::Disabled ? disabledText : text;
            palette.setColor(group, QPalette::Window, window);
            palette.setColor(group, QPalette::Button, window);
            palette.setColor(group, QPalette::Base, base);
            palette.setColor(group, QPalette::AlternateBase, base.lighter(115));
            palette.setColor(group, QPalette::WindowText, shown);
            palette.setColor(group, QPalette::ButtonText, shown);
            palette.setColor(group, QPalette::Text, shown);
            palette.setColor(group, QPalette::PlaceholderText, disabledText);
            palette.setColor(group, QPalette::Highlight, accent);
            palette.setColor(group, QPalette::HighlightedText, highlightedText);
            // The bevel shades are scaled from the window colour's brightness: 100 gives 150 and
            // 125 here, then roughly 77, 62 and 45 for the darker three. Pure black stays black,
            // as scaling zero changes nothing.
            palette.setColor(group, QPalette::Light, window.lighter(150));
            palette.setColor(group, QPalette::Midlight, window.lighter(125));
            palette.setColor(group, QPalette::Mid, window.darker(130));
            palette.setColor(group, QPalette::Dark, window.darker(160));
            palette.setColor(group, QPalette::Shadow, window.darker(220));
            palette.setColor(group, QPalette::ToolTipBase, window);
            palette.setColor(group, QPalette::ToolTipText, text);
        }
    };
    QPalette dialog = QApplication::palette();
    fill(dialog, ThemeColor::windowBackgroundColor().color(), ThemeColor::textfieldBGColor().color(),
         ThemeColor::commonTextColor().color(), ThemeColor::commeonDisableTextColor().color(), Qt::white);
    QApplication::setPalette(dialog, "QFileDialog");
    QPalette menu = QApplication::palette();
    fill(menu, ThemeColor::menuBackgroundColor().color(), ThemeColor::menuBackgroundColor().color(),
         ThemeColor::menuTextColor().color(), ThemeColor::menuTextDisableColor().color(),
         ThemeColor::menuSeleteItemTextColor().color());
    QApplication::setPalette(menu, "QMenu");
}

void install()
{
    const auto apply = [] {
        applySelectionColor();
        applyStandardWidgetPalettes();
    };
    // Subscribed before the first run is queued, so a theme change between the two is not missed.
    NotificationCenter::defaultCenter().addObserver(&kObserverToken, kAppThemeDidChange,
                                                    [apply](const Notification&) { apply(); });
    // Queued even on the GUI thread: the first theme colour may be asked for in the middle of
    // painting, where changing the application palette would repaint everything at once.
    MainQueue::async(apply);
}

} // namespace ColorHookSystemColor
