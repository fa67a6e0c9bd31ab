// libFuzzer target: bytes read as a property list (XML or binary) and as a keyed archive, as the
// settings and the stored lists are read.

#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariant value = PropertyList::fromData(bytes);
    if (value.isValid()) {
        // What was read can be written again.
        PropertyList::toData(value, PropertyList::Format::Binary);
    }
    KeyedUnarchiver::unarchiveObjectsWithData(bytes);
    return 0;
}
