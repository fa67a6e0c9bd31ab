/*
 * Checks whole-number text while it is typed and later turns it into a value within the limits. A
 * sign or a point is refused, since neither is in the digit set.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFIntegerFormatter.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

#include <algorithm>

CFIntegerFormatter::CFIntegerFormatter(QObject* parent) : QValidator(parent) {}

QString CFIntegerFormatter::stringForObjectValue(const QVariant& value) const
{
    return value.isValid() ? value.toString() : QString();
}

std::optional<int32_t> CFIntegerFormatter::valueForString(const QString& text) const
{
    if (text.isNull() || !CFFormatterText::trimmed(text, CFFormatterText::kDigits).isEmpty()) {
        return std::nullopt;
    }
    // An oversized text such as "99999999999" is read as the largest 32-bit value, which the
    // maximum below then cuts down.
    const int32_t value = CFFormatterText::intValue(text);
    if (value <= 0) {
        return std::nullopt;
    }
    const int32_t capped = std::min(value, m_nMax);
    return capped > m_nMin ? capped : m_nMin;
}

bool CFIntegerFormatter::isPartialStringValid(const QString& text) const
{
    return CFFormatterText::trimmed(text, CFFormatterText::kDigits).isEmpty();
}

QValidator::State CFIntegerFormatter::validate(QString& input, int& /*pos*/) const
{
    return CFFormatterText::answer(isPartialStringValid(input));
}
