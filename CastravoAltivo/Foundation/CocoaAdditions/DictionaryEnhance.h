#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Dictionary helpers. Stateless; any thread. A null QString key and an invalid QVariant value stand
// for missing arguments.
namespace DictionaryEnhance {

// Whether `key` is among the keys; NO for a missing key.
bool containsKey(const QVariantMap& map, const QString& key);

// The dictionary as a binary or an XML (UTF-8) property list; empty when a value cannot be written
// to a property list.
QByteArray toBinData(const QVariantMap& map);
QByteArray toXmlData(const QVariantMap& map);

// Stores `value` under `key`; nothing when either is missing.
void setKey(QVariantMap& map, const QString& key, const QVariant& value);

} // namespace DictionaryEnhance
