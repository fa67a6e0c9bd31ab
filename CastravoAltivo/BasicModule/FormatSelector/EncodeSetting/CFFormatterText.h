#pragma once

#include <QString>
#include <QValidator>

#include <cstdint>

// The text rules the custom-value formatters share. GUI thread (a refusal beeps).
namespace CFFormatterText {

// `text` with the characters of `set` removed from both ends.
QString trimmed(const QString& text, const QString& set);
// The leading integer of the text (blanks skipped, an optional sign, digits), 0 when there is
// none; out-of-range values saturate at the 32-bit limits.
int32_t intValue(const QString& text);
// The leading decimal number of the text, 0 when there is none.
double floatValue(const QString& text);
// A keystroke check's answer: an accepted text is Acceptable, a refused one beeps and is Invalid
// (the field keeps the text it had).
QValidator::State answer(bool accepted);

inline const QString kDigits = QStringLiteral("0123456789");
inline const QString kDecimal = QStringLiteral("0123456789.");

} // namespace CFFormatterText
