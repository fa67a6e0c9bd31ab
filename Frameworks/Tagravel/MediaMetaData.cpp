/*
 * Converts loosely typed values, such as those of a JSON object, into the typed properties of a
 * record. setProperties() goes by propertyList(), which is virtual, so each kind of record decides
 * which names it accepts; the shared list serves a kind that adds none.
 */
#include "Tagravel/MediaMetaData.h"


const QList<MediaMetaData::Property>& MediaMetaData::sharedPropertyList()
{
    using Type = PropertyType;
    // The names must match those in the header's accessors. A property missing here can still be
    // set by its setter, but setProperties() ignores it.
    static const QList<MediaMetaData::Property> list{
        {QStringLiteral("fileType"), Type::Number}, {QStringLiteral("mediaType"), Type::Number},
        {QStringLiteral("title"), Type::Text},      {QStringLiteral("releaseDate"), Type::Text},
        {QStringLiteral("genre"), Type::Text},      {QStringLiteral("comment"), Type::Text},
        {QStringLiteral("artworkPath"), Type::Text},
    };
    return list;
}

const QList<MediaMetaData::Property>& MediaMetaData::propertyList() const
{
    return sharedPropertyList();
}

bool MediaMetaData::setProperties(const QVariantMap& values)
{
    bool allConverted = true;
    for (const Property& property : propertyList()) {
        if (!values.contains(property.name)) {
            continue;
        }
        const QVariant value = values.value(property.name);
        switch (property.type) {
        case PropertyType::Text:
            // Lists are ruled out by type because QVariant can convert a QStringList to text. A
            // number passes: 2008 becomes "2008".
            if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantList &&
                value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantMap) {
                setValue(property.name, value.toString());
            } else {
                allConverted = false;
            }
            break;
        case PropertyType::Number: {
            bool ok = false;
            // The text "12" is stored as 12; "twelve" is skipped and any earlier value stays.
            const int number = value.toInt(&ok);
            ok ? setValue(property.name, number) : void(allConverted = false);
            break;
        }
        case PropertyType::List:
            if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
                QStringList names;
                for (const QVariant& entry : value.toList()) {
                    // Entries are judged singly: ["a", 5, "b"] is stored as ["a", "b"] and the
                    // result is false.
                    if (entry.typeId() == QMetaType::QString) {
                        names.append(entry.toString());
                    } else {
                        allConverted = false;
                    }
                }
                setValue(property.name, names);
            } else {
                allConverted = false;
            }
            break;
        }
    }
    return allConverted;
}

