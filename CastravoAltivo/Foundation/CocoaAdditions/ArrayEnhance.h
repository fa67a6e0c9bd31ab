#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

// List helpers. Stateless; any thread. "Nothing" is an invalid QVariant for a QVariantList and a
// null QString for a QStringList.
namespace ArrayEnhance {

// A comparison in the sense of a comparison method's answer: negative when `a` orders before `b`,
// zero when they are equal, positive when after.
using VariantComparison = std::function<int(const QVariant& a, const QVariant& b)>;
using StringComparison = std::function<int(const QString& a, const QString& b)>;

// The first element; nothing for an empty list.
QVariant firstObject(const QVariantList& list);
QString firstObject(const QStringList& list);

// The smallest element under `compare` (the first of the list sorted with it); nothing for an
// empty list or a missing comparison.
QVariant find(const QVariantList& list, const VariantComparison& compare);
QString find(const QStringList& list, const StringComparison& compare);

// The elements' trimmed texts, leaving out those that trim to nothing.
QStringList trimObject(const QStringList& list);

} // namespace ArrayEnhance
