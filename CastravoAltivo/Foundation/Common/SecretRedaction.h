#pragma once

#include <QString>

// Removes secrets from texts that leave the machine (logs attached to feedback mail): cookie and
// authorization header values, passwords, tokens and session identifiers in key=value, JSON and
// command-line form. Web addresses lose their user information (user name and password) and the
// values of query and fragment keys that carry secrets (tokens, keys, signatures, sessions...). Each secret value becomes kRedacted; the names stay so
// the text still reads. Over-redaction is preferred to a leak.
namespace SecretRedaction {

inline const QString kRedacted = QStringLiteral("[REDACTED]");

QString redact(const QString& text);
// `text` redacted and capped for one log line (LoggedValue::capped): a link from outside.
QString forLog(const QString& text);

} // namespace SecretRedaction
