#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "=" padding, and byte-prefix
// tests. Stateless; any thread.
namespace DataAdditions {

// Decodes Base64 text (also the behaviour of initWithBase64EncodedString). Characters outside the
// alphabet are skipped; every four alphabet characters give three bytes. The first "=" ends the
// text: three characters before it give two more bytes, two give one, one gives nothing. Without
// "=", an incomplete last group gives nothing ("QQ" decodes to empty data, "QQ==" to "A"). A
// missing (null) or non-ASCII text gives empty data.
QByteArray dataWithBase64EncodedString(const QString& text);

// base64EncodingWithLineLength(data, 0).
QString base64Encoding(const QByteArray& data);

// Encodes with padding. With `lineLength` above 0, a "\n" follows a group of four characters
// whenever the characters since the last line feed reach `lineLength`: lines are `lineLength`
// rounded up to a multiple of 4, and the text ends with "\n" when its last line is full.
QString base64EncodingWithLineLength(const QByteArray& data, unsigned lineLength);

// Whether the data starts (ends) with the `length` bytes at `bytes`; NO for null bytes, a length of
// 0 or data shorter than `length`.
bool hasPrefixBytes(const QByteArray& data, const void* bytes, size_t length);
bool hasSuffixBytes(const QByteArray& data, const void* bytes, size_t length);

} // namespace DataAdditions
