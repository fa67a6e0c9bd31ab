#pragma once

#include <QString>

// Theme change notifications, posted on the GUI thread in this order: internal will-change,
// will-change, (the new theme is stored), internal did-change (theme colours re-resolve),
// did-change (slice sheets reload first, then pages re-apply their looks).
inline const QString kAppThemeInternalWillChange = QStringLiteral("kAppThemeInternalWillChange");
inline const QString kAppThemeWillChange = QStringLiteral("kAppThemeWillChange");
inline const QString kAppThemeInternalDidChange = QStringLiteral("kAppThemeInternalDidChange");
inline const QString kAppThemeDidChange = QStringLiteral("kAppThemeDidChange");

// User-defaults key holding the identifier of the last chosen theme.
inline const QString kUserDefaultsThemeKey = QStringLiteral("kUserDefaultsThemeKey");
