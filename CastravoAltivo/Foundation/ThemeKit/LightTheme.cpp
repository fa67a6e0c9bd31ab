#include "Foundation/ThemeKit/LightTheme.h"

#include "Platform/AppPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

QString LightTheme::identifier() const
{
    return QStringLiteral("com.quorvane.ThemeKit.LightTheme");
}

QString LightTheme::localizedDisplayName() const
{
    return QCoreApplication::translate("Theme", "Light Theme");
}

QString LightTheme::localizedShortDisplayName() const
{
    return QCoreApplication::translate("Theme", "Light");
}

QVariant LightTheme::otherAsset(const QString& name) const
{
    // The light theme has no folder of slice sheets; it names a resource bundle, which is not shipped.
    if (name == QLatin1String("themeBundle")) {
        const QString bundle = AppPaths::resourcesDir() + QStringLiteral("/Light.bundle");
        return QFileInfo(bundle).isDir() ? QVariant(QUrl::fromLocalFile(bundle)) : QVariant();
    }
    return {};
}
