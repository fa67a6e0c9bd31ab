#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

#include <cstdint>
#include <optional>

// The one-click conversion's format, as the download page stores it and the finished list reads
// it: the dictionary "OneModeConvertSetingParam" with "formatID", "FormatTitle" and "encParam", the
// format's default encoder record in EncodeParamSerializer's versioned form. A record that does not
// read back (another layout, damage) comes back empty, never misread: the reader then rebuilds it
// from "formatID". GUI thread (the application's settings).
namespace OneModeConvertSetting {

inline const QString kSettingKey = QStringLiteral("OneModeConvertSetingParam");
inline const QString kEncParamKey = QStringLiteral("encParam");
inline const QString kFormatIDKey = QStringLiteral("formatID");
inline const QString kFormatTitleKey = QStringLiteral("FormatTitle");
// The switch's mirror in the application's custom settings file.
inline const QString kInfoKey = QStringLiteral("DownAndConvertOneMode");

struct Value {
    int32_t formatID = 0;
    QString formatTitle;
    // Empty when the stored bytes are not a record of today's layout.
    std::optional<tagEncodeParamEx> encParam;
};

// None when nothing is stored.
std::optional<Value> load();
// Stores and synchronizes the settings.
void store(int32_t formatID, const QString& formatTitle, const tagEncodeParamEx& encParam);

} // namespace OneModeConvertSetting
