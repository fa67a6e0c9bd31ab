/*
 * Makes and hashes the cache keys: the shorter overloads fill in no colour space or a null theme
 * and hand over to the last one.
 */
#include "Foundation/ThemeKit/ThemeCommon.h"

#include "Foundation/ThemeKit/Theme.h"

size_t qHash(const ThemeCacheKey& key, size_t seed)
{
    // Covers the same three fields that equality compares, so equal keys hash alike.
    return qHashMulti(seed, key.selector, int(key.colorSpace), key.theme);
}

ThemeCacheKey ThemeCommon::cacheKeyWithSelector(const QString& selector)
{
    return cacheKeyWithSelector(selector, ThemeColorSpace::None, nullptr);
}

ThemeCacheKey ThemeCommon::cacheKeyWithSelector(const QString& selector, ThemeColorSpace colorSpace)
{
    return cacheKeyWithSelector(selector, colorSpace, nullptr);
}

ThemeCacheKey ThemeCommon::cacheKeyWithSelector(const QString& selector, const Theme* theme)
{
    return cacheKeyWithSelector(selector, ThemeColorSpace::None, theme);
}

ThemeCacheKey ThemeCommon::cacheKeyWithSelector(const QString& selector, ThemeColorSpace colorSpace, const Theme* theme)
{
    // The key holds the theme's identifier, not its pointer.
    return ThemeCacheKey{selector, colorSpace, theme ? theme->identifier() : QString()};
}
