#pragma once

#include "Platform/KeyedCodable.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

// Writes keyed archives as binary property lists in the platform's layout: `$archiver`
// "NSKeyedArchiver", `$version` 100000, `$top` with "root", `$objects` beginning with "$null",
// objects referenced by UID with `$class` pointing at a `$classname` / `$classes` dictionary.
//
// Scalars (`encodeInt32`, `encodeInt64`, `encodeDouble`, `encodeBool`) are stored inline in the
// object being encoded; strings, plain values and objects are stored once in `$objects` and
// referenced by UID. An object encoded twice is stored once.
class KeyedArchiver {
public:
    KeyedArchiver();

    void encodeInt32(int32_t value, const QString& key);
    void encodeInt64(int64_t value, const QString& key);
    void encodeDouble(double value, const QString& key);
    void encodeBool(bool value, const QString& key);
    void encodeString(const QString& value, const QString& key);
    // A tree of plain values: strings, numbers, booleans, data, dates, lists and maps of them.
    void encodeValue(const QVariant& value, const QString& key);
    void encodeObject(const KeyedCodable* object, const QString& key);
    void encodeObjects(const std::vector<const KeyedCodable*>& objects, const QString& key);

    template <class T> void encodeObjects(const QList<std::shared_ptr<T>>& objects, const QString& key)
    {
        encodeObjects(pointers(objects), key);
    }
    // A dictionary from strings to objects.
    void encodeObjectMap(const QMap<QString, const KeyedCodable*>& objects, const QString& key);

    // Whole archives; empty on failure.
    static QByteArray archivedDataWithRootObject(const KeyedCodable* root);
    static QByteArray archivedDataWithRootObjects(const std::vector<const KeyedCodable*>& roots);
    template <class T> static QByteArray archivedDataWithRootObjects(const QList<std::shared_ptr<T>>& roots)
    {
        return archivedDataWithRootObjects(pointers(roots));
    }

    // Atomic write: on failure the old file is left as it was.
    static bool writeArchive(const QByteArray& archive, const QString& path);

private:
    template <class T> static std::vector<const KeyedCodable*> pointers(const QList<std::shared_ptr<T>>& list)
    {
        std::vector<const KeyedCodable*> out;
        out.reserve(size_t(list.size()));
        for (const auto& item : list) {
            out.push_back(item.get());
        }
        return out;
    }

    QVariantMap* current();
    void set(const QString& key, const QVariant& value);
    PlistUid addObject(const KeyedCodable* object);
    PlistUid addObjectList(const std::vector<const KeyedCodable*>& objects);
    PlistUid addValue(const QVariant& value);
    PlistUid addString(const QString& value);
    PlistUid classUid(const QStringList& hierarchy);
    PlistUid append(const QVariant& element);
    QByteArray finish(PlistUid root);

    QVariantList m_objects;
    std::vector<QVariantMap> m_stack;
    QHash<const KeyedCodable*, quint64> m_objectUids;
    QHash<QString, quint64> m_stringUids;
    QHash<QString, quint64> m_classUids;
};
