#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// Text helpers. Stateless; any thread. Where an argument may be missing, a null QString stands for
// it: `isMatch`, `strCompare`, `inCaseCompare` answer NO for it and `split` treats it as not found.
namespace StringEnhance {

// The four bytes of `code` as four characters (Latin-1), most significant byte first:
// 0x6D703461 gives "mp4a". Zero bytes stay in the text as U+0000.
QString stringWithFourCharCode(uint32_t code);
// The first four bytes of the UTF-8 form as a big-endian number; missing bytes count as 0, so
// "ab" gives 0x61620000.
uint32_t fourCharCode(const QString& text);

// White space and line ends removed at both ends.
QString trim(const QString& text);
// Without `prefix` when the text starts with it (once); otherwise unchanged.
QString trimStart(const QString& text, const QString& prefix);
// Without `suffix` when the text ends with it (once: "abcabc" less "abc" gives "abc").
QString trimEnd(const QString& text, const QString& suffix);
// A copy without any '"'.
QString trimQuotedString(const QString& text);

// The text between the first `start` and the first `end` after it; the whole text when either
// marker is missing, empty or not found.
QString split(const QString& text, const QString& start, const QString& end);
// The parts between the separators, empty parts kept; `[text]` for a missing or empty separator.
QStringList split(const QString& text, const QString& separator);

// Whether the whole text matches the regular expression; NO for a missing or invalid pattern.
bool isMatch(const QString& text, const QString& pattern);

// The characters in reverse order; a character outside the Basic Multilingual Plane (a surrogate
// pair) stays whole.
QString stringReverse(const QString& text);
bool isNullOrEmpty(const QString& text);
// Whether `other` occurs in the text; NO for an empty or missing `other`.
bool contains(const QString& text, const QString& other);

// Every "system at least 10.x" test passes on this platform.
bool isOSOfLionLater();

// The last date found in the text, or an invalid QDateTime when there is none. Recognised, as
// whole words, in local time unless the text gives a zone:
//   ISO 8601 date and time      2024-03-05T14:30, 2024-03-05T14:30:15.250Z, ...+02:00
//   "yyyy-MM-dd HH:mm[:ss]"     2024-03-05 14:30:15
//   "yyyy-MM-dd", "yyyy/MM/dd"  2024-03-05, 2024/03/05
//   "M/d/yyyy"                  3/5/2024 (month first)
//   "MMM d, yyyy", "MMM d yyyy" Mar 5, 2024; March 5 2024
//   "d MMM yyyy", "d MMM, yyyy" 5 Mar 2024; 5 March, 2024
// English month names, full or abbreviated ("Sept" too), any case; a day may carry an ordinal
// ending ("March 5th, 2024"). A date without a time stands
// for 12:00, which keeps it on the same calendar day in nearby zones. Impossible dates
// (2023-02-30) are not dates. Where two forms start at one place the longer wins.
QDateTime dateValue(const QString& text);

// The UTF-8 bytes as upper-case hexadecimal, two digits per byte; "" for an empty text.
QString hexString(const QString& text);
// Equality after trim and lower-casing both; NO for a missing `other`.
bool strCompare(const QString& text, const QString& other);
// Equality ignoring case; NO for a missing `other`.
bool inCaseCompare(const QString& text, const QString& other);
// Whether the text is not empty and every character is in U+4E00 to U+9FA5.
bool hasChineseChar(const QString& text);
// The path with `component` appended after exactly one "/"; unchanged for an empty component.
QString pathCombine(const QString& text, const QString& component);
// Whether the lower-cased text starts with the lower-cased prefix; NO for an empty prefix.
bool startsWith(const QString& text, const QString& prefix);

// At most `length` characters: a longer text keeps its first length - k - 1 and last k characters
// around an ellipsis (U+2026), k = (length - 3) / 3; 0 (or less) gives "". Whole words are not
// kept apart (`wholeWords` is accepted for callers and does nothing).
QString stringByTruncatingMiddleToLength(const QString& text, int length, bool wholeWords = false);

} // namespace StringEnhance
