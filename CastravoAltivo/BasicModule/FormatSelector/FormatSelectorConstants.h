#pragma once

#include <QString>

// Posted by the format selector when a custom format was deleted; the object is the selector, the
// user info holds the deleted format and the one to use instead.
inline const QString CustomFormatItemDidRemoveNotification = QStringLiteral("CustomFormatItemDidRemoveNotification");
inline const QString KeyRemovedFormatItemID = QStringLiteral("RemovedFormatItemId");
inline const QString KeyDefaultFormatItemID = QStringLiteral("DefaultFormatItemId");

// Settings keys, each after the bundle name.
inline const QString kLastUsedFormatIDKey = QStringLiteral("/LastUsedFormatID");
inline const QString kLastUsedEncPrefix = QStringLiteral("LastUsedEnc/");
// Where the selector's export action writes the category tree.
inline const QString kFormatExportPathKey = QStringLiteral("/FormatExportPath");

// The modal results of the encoder settings window.
inline constexpr int kEncSettingStopResult = -1000;
inline constexpr int kEncSettingCancelResult = -1001;
