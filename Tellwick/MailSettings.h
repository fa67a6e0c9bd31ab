#pragma once

#include "TellwickExport.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string>

struct _xmlNode;

// The mail settings service: one HTTPS GET answers an XML document whose root (of any name)
// holds the elements below, each with one scrambled value (see Decode.h). Runs on the caller's
// thread and blocks it; nothing is kept between calls.

// Keys of the settings dictionary, spelt as the service's element names.
inline constexpr char kMailSettingHostname[] = "hostname";
inline constexpr char kMailSettingPort[] = "port";
inline constexpr char kMailSettingUsername[] = "username";
inline constexpr char kMailSettingPassword[] = "password";
inline constexpr char kMailSettingAddress[] = "address";

// Fetches `url` (HTTPS only, peer and host name verified against the system's authorities plus
// the PEM file `caFile` when not empty) and answers the descrambled settings: a key for every
// element present, its value a string, empty when it does not descramble to UTF-8. Nothing when
// the document cannot be fetched or parsed, or when `mailSettingsKey` is empty.
TELLWICK_EXPORT std::optional<QVariantMap> GetAccountsInfo(const QString& url, const QString& mailSettingsKey,
                                                           const QString& caFile = QString());

// The settings of a document the service answered (GetAccountsInfo's answer for it); nothing when
// it is not an XML document with a root element, or when `mailSettingsKey` is empty. The document
// comes from the network: it is read leniently and never reaches out for anything it names.
TELLWICK_EXPORT std::optional<QVariantMap> ParseAccountsInfo(const QByteArray& document,
                                                             const QString& mailSettingsKey);

// The descrambled text of `root`'s first child element named `name`; nothing when `root` is null,
// has no such child, or `mailSettingsKey` is empty.
TELLWICK_EXPORT std::optional<QString> GetKeyValue(const _xmlNode* root, const char* name,
                                                   const std::wstring& mailSettingsKey);

// Strict Base64 (padded, standard alphabet, nothing else) of UTF-8 text; nothing for empty input,
// other characters or bytes that are not UTF-8.
TELLWICK_EXPORT std::optional<QString> decodeString(const QString& base64);

// The integer value of leading decimal digits after optional spaces and a sign; 0 when none.
TELLWICK_EXPORT int leadingIntValue(const QString& text);
