/*
 * Turns the text of a range into two bounds and their inclusive flags. The characters are checked
 * first, then the text is split at the comma and the brackets are stripped from both parts; the
 * flags come from the unstripped parts.
 */
#include "DataModule/Converter/Model/External/IntelligentParameterExtension.h"

#include <QStringList>

#include <utility>

namespace IntelligentParameterExtension {

namespace {

bool onlyRangeCharacters(const QString& text)
{
    static const QString kAllowed = QStringLiteral("0123456789.,(){}");
    for (const QChar c : text) {
        if (!kAllowed.contains(c)) {
            return false;
        }
    }
    return true;
}

// The part's number once the brackets and commas at its ends are gone; "" counts as 0.
double boundValue(const QString& part)
{
    static const QString kEnds = QStringLiteral(",(){}");
    qsizetype begin = 0;
    qsizetype end = part.size();
    while (begin < end && kEnds.contains(part.at(begin))) {
        ++begin;
    }
    while (end > begin && kEnds.contains(part.at(end - 1))) {
        --end;
    }
    return part.mid(begin, end - begin).toDouble();
}

} // namespace

bool parameterRange(const QString& text, ParameterRange* range)
{
    const QString trimmed = text.trimmed();
    if (!range || trimmed.isEmpty() || !onlyRangeCharacters(trimmed)) {
        return false;
    }
    const QStringList parts = trimmed.split(QLatin1Char(','));
    if (parts.size() == 1) {
        // A single value is closed whatever surrounds it: "(5)" gives 5 to 5 with both flags 1.
        range->lower = range->upper = boundValue(parts.at(0));
        range->lowerInclusive = range->upperInclusive = 1;
        return true;
    }
    if (parts.size() != 2) {
        return false;
    }
    // An empty side reads as 0: "(,5}" gives 0 to 5 with flags 0 and 1.
    range->lower = boundValue(parts.at(0));
    range->upper = boundValue(parts.at(1));
    range->lowerInclusive = parts.at(0).startsWith(QLatin1Char('{')) ? 1 : 0;
    range->upperInclusive = parts.at(1).endsWith(QLatin1Char('}')) ? 1 : 0;
    // "{9,2)" becomes 2 to 9; the flags move along, so 2 is excluded and 9 included.
    if (range->lower > range->upper) {
        std::swap(range->lower, range->upper);
        std::swap(range->lowerInclusive, range->upperInclusive);
    }
    return true;
}

} // namespace IntelligentParameterExtension
