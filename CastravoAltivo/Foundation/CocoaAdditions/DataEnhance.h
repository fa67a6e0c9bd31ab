#pragma once

#include <QByteArray>
#include <QVariant>

// Reading dictionaries back from bytes. Stateless; any thread. "Nothing" is an invalid QVariant.
namespace DataEnhance {

// The bytes as UTF-8 text in the strings-file format, parsed to a QVariantMap of texts:
//   "key" = "value";   key = value;   "key";  (a key alone stands for key = key)
// Keys and values are double-quoted (escapes \" \\ \n \t \r \b \f \v \a, \ooo octal and \Uxxxx)
// or bare runs of letters, digits and "_$+/:.-"; "//" and "/* */" comments are skipped; a later
// key replaces an earlier one. Nothing for bytes that are not UTF-8 or not in this format; an
// empty text gives an empty dictionary.
QVariant fromXmlData(const QByteArray& data);

// The bytes parsed as a property list, XML or binary, of any value type; nothing when they are not
// one.
QVariant fromBinData(const QByteArray& data);

// fromXmlData, or fromBinData when that gives nothing.
QVariant fromData(const QByteArray& data);

} // namespace DataEnhance
