#pragma once

#include <QMetaType>
#include <QtGlobal>

// What the property-list writers and reader agree on, private to Platform.
namespace PlistForm {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01 00:00:00 UTC).
inline constexpr qint64 kEpochOffset = 978307200;

// Deeper trees are refused rather than risk the stack on hostile input.
inline constexpr int kMaxDepth = 512;

enum class Integer { None, Signed, Unsigned };

// Whether a QVariant type is written as an integer, and read through qlonglong or qulonglong.
inline Integer integerKind(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Integer::Signed;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Integer::Unsigned;
    default:
        return Integer::None;
    }
}

} // namespace PlistForm
