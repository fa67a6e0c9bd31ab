#pragma once

#include <QString>
#include <QUrl>

// Theme-dependent locations.
class ThemeURL {
public:
    // The current theme's asset of that name as a URL; empty when the theme has none.
    static QUrl urlWithSelector(const QString& selector);
    // The current theme's folder of slice sheets: "dark.thm" in the resources in the dark theme,
    // empty in the light theme.
    static QUrl themeURL();
};
