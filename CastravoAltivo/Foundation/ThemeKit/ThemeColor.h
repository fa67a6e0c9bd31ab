#pragma once

#include "Foundation/ColorTheme/ThemeColor+ZRK.h"
#include "Foundation/ThemeKit/ThemeCommon.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

class Theme;

// A colour that always stands for one palette name in the current theme. A ThemeColor is a
// small handle to a shared proxy, one per (name, colour space): controls keep handles in their
// fields and resolve them when they draw (`color()` or the QColor conversion). On every theme
// change the proxies re-resolve before "kAppThemeDidChange" is posted, so a control only has to
// repaint. Thread-safe: handles may be made, copied and resolved on any thread.
class ThemeColor {
public:
    // A null handle: resolves to white, like a proxy with no colour yet.
    ThemeColor() = default;

    static ThemeColor colorWithSelector(const QString& selector);
    static ThemeColor colorWithSelector(const QString& selector, ThemeColorSpace colorSpace);
    // The plain colour the theme gives for the name: its palette's answer, else black.
    static QColor colorForTheme(const Theme* theme, const QString& selector);
    static QColor fallbackColorForTheme(const Theme* theme, const QString& selector);
    // A fixed colour in a handle, for fields that take theme colours: it never changes with the theme.
    static ThemeColor plainColor(const QColor& color);

    // One accessor per palette name, for example ThemeColor::commonTextColor().
#define THEME_COLOR_DECLARE(name) static ThemeColor name();
    THEME_COLOR_NAMES(THEME_COLOR_DECLARE)
#undef THEME_COLOR_DECLARE
    static QStringList allColorNames();

    bool isNull() const
    {
        return !d;
    }

    QString themeColorSelector() const;
    ThemeColorSpace themeColorSpace() const;
    // Changing the name or space of a proxy changes it for every holder, and re-resolves at once.
    void setThemeColorSelector(const QString& selector);
    void setThemeColorSpace(ThemeColorSpace colorSpace);

    // The current theme's colour; white while none is resolved.
    QColor resolvedThemeColor() const;
    QColor color() const
    {
        return resolvedThemeColor();
    }
    operator QColor() const
    {
        return resolvedThemeColor();
    }

    int redComponent() const
    {
        return color().red();
    }
    int greenComponent() const
    {
        return color().green();
    }
    int blueComponent() const
    {
        return color().blue();
    }
    double alphaComponent() const
    {
        return color().alphaF();
    }

    // Plain colours derived from the current value; they do not follow later theme changes.
    QColor colorWithAlphaComponent(double alpha) const;
    QColor highlightWithLevel(double level) const;
    QColor shadowWithLevel(double level) const;

    // Theme-aware conversions: the proxy of the same name in another colour space.
    ThemeColor colorUsingColorSpace(ThemeColorSpace colorSpace) const;
    // By platform colour-space name ("NSDeviceRGBColorSpace", ...); a null handle for an unknown name.
    ThemeColor colorUsingColorSpaceName(const QString& name) const;

    void recacheColor() const;
    void registerThemeChangeNotifications() const;

    // Two handles are equal when they share one proxy.
    friend bool operator==(const ThemeColor& a, const ThemeColor& b)
    {
        return a.d == b.d;
    }

    class Proxy;

private:
    explicit ThemeColor(std::shared_ptr<Proxy> proxy) : d(std::move(proxy)) {}

    std::shared_ptr<Proxy> d;
};
