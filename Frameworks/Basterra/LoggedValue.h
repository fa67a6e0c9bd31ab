#pragma once

#include <QByteArray>
#include <QString>

// Values from outside the program (file names, tag titles, web addresses, decoded requests) as
// they go into a log line: a hostile 1 MB title must not make every line that names it 1 MB long.
// Secrets are the caller's to remove first (the cut keeps the start, where a secret may sit).
// Thread-safe (no state).
namespace LoggedValue {

// A few hundred characters say which file or link a line is about.
inline constexpr qsizetype kMaxCharacters = 300;

// `value` whole when it has at most `maxCharacters` characters; else its first `maxCharacters`
// (never half a surrogate pair) followed by the mark "…[cut, N characters]" with its full length.
QString capped(const QString& value, qsizetype maxCharacters = kMaxCharacters);

// Bytes that should be UTF-8 text but may be anything: each well-formed character as it is, every
// byte that is not part of one as "\xNN"; then capped.
QString escapedBytes(const QByteArray& bytes, qsizetype maxCharacters = kMaxCharacters);

} // namespace LoggedValue
