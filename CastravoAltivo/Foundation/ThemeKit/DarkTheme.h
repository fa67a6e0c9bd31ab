#pragma once

#include "Foundation/ThemeKit/Theme.h"

#include <QUrl>

class DarkTheme : public Theme {
public:
    QString identifier() const override;
    QString localizedDisplayName() const override;
    QString localizedShortDisplayName() const override;
    bool isDark() const override { return true; }

    // The folder of the dark theme's slice sheets: "dark.thm" in the application's resources.
    QUrl themeURL() const;

    static const Palette& paletteZRK();

protected:
    const Palette& palette() const override { return paletteZRK(); }
    QVariant otherAsset(const QString& name) const override;
};
