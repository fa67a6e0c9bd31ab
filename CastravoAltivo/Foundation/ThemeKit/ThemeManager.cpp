/*
 * Keeps the current theme under a mutex and carries each change to the GUI thread, where listeners
 * hear of it before and after the new pointer is stored. The chosen identifier goes to the user
 * defaults, and a change made there by others comes back through storedThemeChanged and
 * applyLastOrDefaultTheme. A flag tells the manager's own writes from those of others.
 */
#include "Foundation/ThemeKit/ThemeManager.h"

#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/WindowTheme.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QMutexLocker>

ThemeManager& ThemeManager::share()
{
    // Created on first use and never deleted, so it outlives other static objects at exit.
    static ThemeManager* instance = new ThemeManager;
    return *instance;
}

ThemeManager::ThemeManager() = default;

std::shared_ptr<const Theme> ThemeManager::lightTheme()
{
    static const std::shared_ptr<const Theme> theme = Theme::lightTheme();
    return theme;
}

std::shared_ptr<const Theme> ThemeManager::darkTheme()
{
    static const std::shared_ptr<const Theme> theme = Theme::darkTheme();
    return theme;
}

std::shared_ptr<const Theme> ThemeManager::defaultTheme()
{
    return darkTheme();
}

QList<std::shared_ptr<const Theme>> ThemeManager::themes() const
{
    return {lightTheme(), darkTheme()};
}

std::shared_ptr<const Theme> ThemeManager::themeWithIdentifier(const QString& identifier) const
{
    for (const auto& theme : themes()) {
        if (theme->identifier() == identifier) {
            return theme;
        }
    }
    return nullptr;
}

std::shared_ptr<const Theme> ThemeManager::theme() const
{
    QMutexLocker lock(&m_mutex);
    return m_theme ? m_theme : defaultTheme();
}

void ThemeManager::setTheme(const std::shared_ptr<const Theme>& theme)
{
    if (!m_enable || !theme) {
        return;
    }
    bool change = false;
    {
        QMutexLocker lock(&m_mutex);
        // True on the first call even for the default theme, since m_theme is still null then.
        change = !m_theme || m_theme != theme;
    }
    if (change) {
        if (MainQueue::isMainThread()) {
            applyOnMainThread(theme);
        } else {
            // The captured shared pointer keeps the theme alive until the queued call runs; until
            // then theme() still gives the old one.
            MainQueue::async([this, theme] { applyOnMainThread(theme); });
        }
    }

    UserDefaults& defaults = UserDefaults::standard();
    if (theme->identifier() != defaults.stringForKey(kUserDefaultsThemeKey)) {
        // While the flag is up storedThemeChanged returns at once, so this write starts no second
        // change.
        m_storingThemeOnUserDefaults = true;
        defaults.setObject(theme->identifier(), kUserDefaultsThemeKey);
        m_storingThemeOnUserDefaults = false;
    }
}

void ThemeManager::applyOnMainThread(const std::shared_ptr<const Theme>& theme)
{
    emit themeWillChange(theme.get());
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QVariant object = NotificationCenter::objectRef(theme.get());
    center.postNotification(kAppThemeInternalWillChange, object);
    center.postNotification(kAppThemeWillChange, object);
    {
        // The lock covers the assignment alone: listeners that call theme() take the same
        // non-recursive mutex and would deadlock if the notifications were posted under it.
        QMutexLocker lock(&m_mutex);
        m_theme = theme;
    }
    center.postNotification(kAppThemeInternalDidChange, object);
    center.postNotification(kAppThemeDidChange, object);
    emit themeChanged(theme.get());
    WindowTheme::themeAllWindows();
}

void ThemeManager::applyLastOrDefaultTheme()
{
    if (!m_enable) {
        return;
    }
    const auto stored = themeWithIdentifier(UserDefaults::standard().stringForKey(kUserDefaultsThemeKey));
    (stored ? stored : defaultTheme())->apply();
}

void ThemeManager::setEnable(bool enable)
{
    if (!enable) {
        return;
    }
    m_enable = true;
    if (!m_followingDefaults) {
        m_followingDefaults = true;
        // A direct connection runs the slot inside the emit, while the flag of setTheme is still
        // up; a queued one could find it lowered.
        connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, &ThemeManager::storedThemeChanged,
                Qt::DirectConnection);
    }
}

void ThemeManager::storedThemeChanged(const QString& key)
{
    if (key != kUserDefaultsThemeKey || m_storingThemeOnUserDefaults) {
        return;
    }
    if (UserDefaults::standard().stringForKey(kUserDefaultsThemeKey) != theme()->identifier()) {
        applyLastOrDefaultTheme();
    }
}
