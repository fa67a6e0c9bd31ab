#pragma once

#include "Foundation/ThemeKit/Theme.h"

class LightTheme : public Theme {
public:
    QString identifier() const override;
    QString localizedDisplayName() const override;
    QString localizedShortDisplayName() const override;
    bool isDark() const override { return false; }

    // The palette of the light theme (its colour table lives with the other palettes).
    static const Palette& paletteZRK();

protected:
    const Palette& palette() const override { return paletteZRK(); }
    QVariant otherAsset(const QString& name) const override;
};
