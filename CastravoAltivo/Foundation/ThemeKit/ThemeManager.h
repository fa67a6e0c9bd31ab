#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class Theme;

// Owns the two themes and carries out theme changes. `setTheme` may be called from any thread;
// the change itself (notifications, signals, window redraw) always runs on the GUI thread:
// at once when asked there, else queued.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    static ThemeManager& share();

    // The two themes of the run; the dark one is the default.
    static std::shared_ptr<const Theme> lightTheme();
    static std::shared_ptr<const Theme> darkTheme();
    static std::shared_ptr<const Theme> defaultTheme();

    QList<std::shared_ptr<const Theme>> themes() const;
    std::shared_ptr<const Theme> themeWithIdentifier(const QString& identifier) const;

    // The current theme, or the default while none has been set.
    std::shared_ptr<const Theme> theme() const;

    // Switches to `theme` when it is not already the current one (the first call always switches),
    // posting, on the GUI thread: "kAppThemeInternalWillChange", "kAppThemeWillChange", (store),
    // "kAppThemeInternalDidChange", "kAppThemeDidChange", then `themeChanged`, then every visible
    // window repaints. Then, on the calling thread, the theme's identifier is stored under
    // "kUserDefaultsThemeKey" when it differs from the stored one.
    void setTheme(const std::shared_ptr<const Theme>& theme);
    // Applies the stored theme, or the default one when the stored identifier names none.
    void applyLastOrDefaultTheme();

    bool isEnable() const { return m_enable; }
    // Enabling also follows changes of the stored theme made by others.
    void setEnable(bool enable);

signals:
    void themeWillChange(const Theme* theme);
    void themeChanged(const Theme* theme);

private:
    ThemeManager();
    void applyOnMainThread(const std::shared_ptr<const Theme>& theme);
    void storedThemeChanged(const QString& key);

    mutable QMutex m_mutex;
    std::shared_ptr<const Theme> m_theme;
    std::atomic<bool> m_enable{true};
    std::atomic<bool> m_storingThemeOnUserDefaults{false};
    bool m_followingDefaults = false;
};
