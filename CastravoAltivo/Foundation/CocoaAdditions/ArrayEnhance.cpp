/*
 * Picks or cleans list elements without changing the list passed in: the first, the smallest under
 * a caller's comparison, or the non-blank ones trimmed.
 */
#include "Foundation/CocoaAdditions/ArrayEnhance.h"

#include <algorithm>

namespace ArrayEnhance {

QVariant firstObject(const QVariantList& list)
{
    return list.isEmpty() ? QVariant() : list.first();
}

QString firstObject(const QStringList& list)
{
    return list.isEmpty() ? QString() : list.first();
}

QVariant find(const QVariantList& list, const VariantComparison& compare)
{
    // On an empty list min_element returns end(), which must not be dereferenced, and calling an
    // empty std::function throws.
    if (list.isEmpty() || !compare) {
        return {};
    }
    // The first of equal smallest elements, as a stable sort would put it.
    return *std::min_element(list.begin(), list.end(),
                             [&](const QVariant& a, const QVariant& b) { return compare(a, b) < 0; });
}

QString find(const QStringList& list, const StringComparison& compare)
{
    if (list.isEmpty() || !compare) {
        return {};
    }
    // min_element needs a less-than test, so only a negative answer counts; among equals the first
    // is kept.
    return *std::min_element(list.begin(), list.end(),
                             [&](const QString& a, const QString& b) { return compare(a, b) < 0; });
}

QStringList trimObject(const QStringList& list)
{
    QStringList out;
    for (const QString& text : list) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty()) {
            out << trimmed;
        }
    }
    return out;
}

} // namespace ArrayEnhance
