#pragma once

#include "Foundation/ThemeKit/Palette.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>

// One look of the application: a palette of named colours and a few named assets. A theme never
// changes once made. Thread-safe: every method may be called from any thread.
class Theme : public std::enable_shared_from_this<Theme> {
public:
    virtual ~Theme() = default;

    // New theme objects. The manager keeps one of each for the whole run (ThemeManager::lightTheme()
    // and darkTheme()); those are the ones to compare with.
    static std::shared_ptr<const Theme> lightTheme();
    static std::shared_ptr<const Theme> darkTheme();

    virtual QString identifier() const = 0;
    virtual QString localizedDisplayName() const = 0;
    virtual QString localizedShortDisplayName() const = 0;
    virtual bool isDark() const = 0;
    // Neither theme has fallback colours: invalid colours.
    virtual QColor fallbackForegroundColor() const { return {}; }
    virtual QColor fallbackBackgroundColor() const { return {}; }

    // Makes this the current theme of the shared manager; does nothing for a theme not owned by a
    // shared_ptr.
    void apply() const;

    // The asset of that name: a palette colour (QColor) or another asset such as "themeURL"
    // (QUrl); invalid when the theme has nothing of that name.
    QVariant themeAsset(const QString& name) const;

protected:
    virtual const Palette& palette() const = 0;
    // Assets other than palette colours; invalid when there is none of that name.
    virtual QVariant otherAsset(const QString& name) const;
};
