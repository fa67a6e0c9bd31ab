/*
 * Keeps null keys and invalid values out of map lookups and inserts, and hands whole maps to
 * PropertyList to be written.
 */
#include "Foundation/CocoaAdditions/DictionaryEnhance.h"

#include "Platform/PropertyList.h"

namespace DictionaryEnhance {

bool containsKey(const QVariantMap& map, const QString& key)
{
    // Tests for null, not for empty: an empty, non-null key is looked up like any other.
    return !key.isNull() && map.contains(key);
}

QByteArray toBinData(const QVariantMap& map)
{
    return PropertyList::toData(map, PropertyList::Format::Binary);
}

QByteArray toXmlData(const QVariantMap& map)
{
    return PropertyList::toData(map, PropertyList::Format::Xml);
}

void setKey(QVariantMap& map, const QString& key, const QVariant& value)
{
    if (key.isNull() || !value.isValid()) {
        return;
    }
    map.insert(key, value);
}

} // namespace DictionaryEnhance
