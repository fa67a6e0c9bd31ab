/*
 * Copies the palette's menu colours into CMMenu's default appearance, once on registration and
 * again at each theme change. The notification handler goes through applyThemeColors, so both
 * paths read the colours afresh from ThemeColor.
 */
#include "Foundation/CocoaControl/Control/CMMenu+Theme.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Platform/NotificationCenter.h"

namespace CMMenuTheme {

CMMenuAppearance currentAppearance()
{
    CMMenuAppearance appearance;
    appearance.backgroundColor = ThemeColor::menuBackgroundColor();
    appearance.textColor = ThemeColor::menuTextColor();
    appearance.textDisableColor = ThemeColor::menuTextDisableColor();
    appearance.selectedItemColor = ThemeColor::memuSeleteItemColor();
    appearance.selectedItemTextColor = ThemeColor::menuSeleteItemTextColor();
    appearance.separatorColor = ThemeColor::menuSeparatorColor();
    appearance.scrollerColor = ThemeColor::menuScrollerColor();
    return appearance;
}

void applyThemeColors()
{
    CMMenu::setDefaultAppearance(currentAppearance());
}

void registerThemeChangeNotifications()
{
    // Outside the static initialiser, so a repeated call still refreshes the colours though it
    // adds no second observer.
    applyThemeColors();
    static const bool subscribed = [] {
        // Its address identifies the observer; being static, it stays valid for the rest of the
        // process.
        static const int owner = 0;
        NotificationCenter::defaultCenter().addObserver(&owner, kAppThemeDidChange,
                                                        [](const Notification&) { applyThemeColors(); });
        return true;
    }();
    (void)subscribed;
}

} // namespace CMMenuTheme
