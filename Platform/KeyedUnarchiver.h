#pragma once

#include "Platform/KeyedCodable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

// Reads keyed archives written by KeyedArchiver or by the platform's own archiver.
// Objects are made by the factories of KeyedClassRegistry; a class that is not registered is
// looked up by its ancestors in `$classes`, and skipped (null) when none is known.
//
// Nothing here throws or crashes on bad input: an archive that is not a property list, lacks
// `$objects` or `$top`, or has references out of range or in cycles gives empty results and a
// warning. Missing keys decode as 0, false or an empty value.
class KeyedUnarchiver {
public:
    // Whole archives.
    static std::shared_ptr<KeyedCodable> unarchiveObjectWithData(const QByteArray& data);
    // `readable`, when given, says whether the data is a keyed archive whose root is an array (an
    // empty one included), telling a damaged file from an empty list.
    static QList<std::shared_ptr<KeyedCodable>> unarchiveObjectsWithData(const QByteArray& data,
                                                                         bool* readable = nullptr);
    static QList<std::shared_ptr<KeyedCodable>> unarchiveObjectsWithFile(const QString& path);

    template <class T> static QList<std::shared_ptr<T>> unarchiveObjectsOfClass(const QByteArray& data)
    {
        return castAll<T>(unarchiveObjectsWithData(data));
    }

    bool containsValueForKey(const QString& key) const;
    int32_t decodeInt32ForKey(const QString& key) const;
    int64_t decodeInt64ForKey(const QString& key) const;
    double decodeDoubleForKey(const QString& key) const;
    bool decodeBoolForKey(const QString& key) const;
    QString decodeStringForKey(const QString& key) const;
    QVariant decodeValueForKey(const QString& key);
    std::shared_ptr<KeyedCodable> decodeObjectForKey(const QString& key);
    QList<std::shared_ptr<KeyedCodable>> decodeObjectsForKey(const QString& key);
    QMap<QString, std::shared_ptr<KeyedCodable>> decodeObjectMapForKey(const QString& key);

    template <class T> QList<std::shared_ptr<T>> decodeObjectsOfClassForKey(const QString& key)
    {
        return castAll<T>(decodeObjectsForKey(key));
    }

private:
    explicit KeyedUnarchiver(QVariantList objects);
    static bool open(const QByteArray& data, QVariantList& objects, QVariant& root);

    template <class T> static QList<std::shared_ptr<T>> castAll(const QList<std::shared_ptr<KeyedCodable>>& list)
    {
        QList<std::shared_ptr<T>> out;
        for (const auto& item : list) {
            if (auto typed = std::dynamic_pointer_cast<T>(item)) {
                out.append(std::move(typed));
            }
        }
        return out;
    }

    QVariant rawValue(const QString& key) const;
    const QVariant* element(const QVariant& ref) const;
    QString className(const QVariantMap& object) const;
    std::shared_ptr<KeyedCodable> objectAt(const QVariant& ref);
    QList<std::shared_ptr<KeyedCodable>> objectListAt(const QVariant& ref);
    QVariant valueAt(const QVariant& ref, int depth);
    QVariant containerValueAt(const QVariantMap& object, int depth);

    QVariantList m_objects;
    std::vector<QVariantMap> m_stack;
    QHash<quint64, std::shared_ptr<KeyedCodable>> m_decoded;
    QSet<quint64> m_inProgress;
    // Bounds the work of plain-value trees whose shared references would otherwise multiply.
    qint64 m_valueBudget = 1'000'000;
};
