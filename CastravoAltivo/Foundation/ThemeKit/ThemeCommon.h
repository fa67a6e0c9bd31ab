#pragma once

#include <QHash>
#include <QString>

class Theme;

// The colour spaces a theme colour may be converted into. Generic and device spaces are the
// same here; the names are kept because callers ask for them by name.
enum class ThemeColorSpace { None, GenericGray, GenericRGB, DeviceGray, DeviceRGB, DeviceCMYK };

// A cache key of the theme colour caches: the exact (colour name, colour space, theme) tuple, so
// two different names can never share an entry. Themes are told apart by identifier.
struct ThemeCacheKey {
    QString selector;
    ThemeColorSpace colorSpace = ThemeColorSpace::None;
    QString theme;

    friend bool operator==(const ThemeCacheKey&, const ThemeCacheKey&) = default;
};

size_t qHash(const ThemeCacheKey& key, size_t seed = 0);

// Builds the cache keys; what a caller leaves out counts as none.
class ThemeCommon {
public:
    static ThemeCacheKey cacheKeyWithSelector(const QString& selector);
    static ThemeCacheKey cacheKeyWithSelector(const QString& selector, ThemeColorSpace colorSpace);
    static ThemeCacheKey cacheKeyWithSelector(const QString& selector, const Theme* theme);
    static ThemeCacheKey cacheKeyWithSelector(const QString& selector, ThemeColorSpace colorSpace, const Theme* theme);
};
