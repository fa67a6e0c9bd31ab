#pragma once

#include "TellwickExport.h"

#include <QString>

#include <cstdint>
#include <optional>

// The deployment's feedback settings, read from a key=value file; nothing of it is compiled in.
//
// File form: one "name = value" per line, names and values trimmed of spaces and tabs; empty lines
// and lines starting with "#" are skipped. Names:
//   settings_url        HTTPS URL of the mail settings service ("...interface.php?m=smtpinfo")
//   mail_settings_key   the key the service scrambles its values with (11 characters)
//   support_recipient   the address every feedback message goes to
//   fallback_host       SMTP server of the fallback account (STARTTLS)
//   fallback_port       its port, 587 when absent
//   fallback_address    the fallback account's address, also its user name
//   fallback_password   the fallback account's password as Base64
//   ca_file             PEM certificates trusted beside the system's (test servers)
//
// The file holds a password and the key, so it is read only when it is a regular file owned by
// this user that neither group nor others may read or write; any other file is refused.
class TELLWICK_EXPORT TellwickConfig {
public:
    QString settingsUrl;
    QString mailSettingsKey;
    QString supportRecipient;
    QString fallbackHost;
    uint16_t fallbackPort = 587;
    QString fallbackAddress;
    QString fallbackPasswordBase64;
    QString caFile;

    // "<XDG config home>/Ostrelle/Tellwick/feedback.conf".
    static QString defaultPath();

    // Reads `path` (the default path when empty). Nothing when the file is missing, refused or
    // unreadable; the reason is logged.
    static std::optional<TellwickConfig> load(const QString& path = QString());
};
