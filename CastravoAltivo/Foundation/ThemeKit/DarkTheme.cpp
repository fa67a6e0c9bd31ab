/*
 * Supplies the dark theme's identifier, its translated names and its one asset that is not a
 * palette colour, the sheet folder's URL, which themeAsset() asks for only when the palette lacks
 * the name.
 */
#include "Foundation/ThemeKit/DarkTheme.h"

#include "Platform/AppPaths.h"

#include <QCoreApplication>
#include <QUrl>

QString DarkTheme::identifier() const
{
    return QStringLiteral("com.quorvane.ThemeKit.DarkTheme");
}

QString DarkTheme::localizedDisplayName() const
{
    return QCoreApplication::translate("Theme", "Dark Theme");
}

QString DarkTheme::localizedShortDisplayName() const
{
    return QCoreApplication::translate("Theme", "Dark");
}

QUrl DarkTheme::themeURL() const
{
    // Built from the path alone; whether the folder exists is not checked.
    return QUrl::fromLocalFile(AppPaths::resourcesDir() + QStringLiteral("/dark.thm"));
}

QVariant DarkTheme::otherAsset(const QString& name) const
{
    if (name == QLatin1String("themeURL")) {
        return themeURL();
    }
    return {};
}
