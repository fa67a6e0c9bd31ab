/*
 * Each call asks the theme current at that moment, so a URL kept across a theme change is not
 * updated.
 */
#include "Foundation/ThemeKit/ThemeURL.h"

#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeManager.h"

QUrl ThemeURL::urlWithSelector(const QString& selector)
{
    return ThemeManager::share().theme()->themeAsset(selector).toUrl();
}

QUrl ThemeURL::themeURL()
{
    return urlWithSelector(QStringLiteral("themeURL"));
}
