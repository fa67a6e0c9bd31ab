/*
 * Checks frame-rate text in two stages: validate() judges the text by its characters while it is
 * typed, and valueForString() turns the finished text into a number within the limits.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFFloatFormatter.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

#include <algorithm>

CFFloatFormatter::CFFloatFormatter(QObject* parent) : QValidator(parent) {}

QString CFFloatFormatter::stringForObjectValue(const QVariant& value) const
{
    return value.isValid() ? value.toString() : QString();
}

std::optional<float> CFFloatFormatter::valueForString(const QString& text) const
{
    if (text.isNull() || !CFFormatterText::trimmed(text, CFFormatterText::kDecimal).isEmpty() ||
        CFFormatterText::intValue(text) <= 0) {
        return std::nullopt;
    }
    // With limits 5 and 60, "75" gives 60, "3" gives 5 and "24.5" stays as it is.
    const float capped = std::min(float(CFFormatterText::floatValue(text)), m_fMax);
    return capped > m_fMin ? capped : m_fMin;
}

bool CFFloatFormatter::isPartialStringValid(const QString& text) const
{
    return CFFormatterText::trimmed(text, CFFormatterText::kDecimal).isEmpty() && text.count(QLatin1Char('.')) <= 1;
}

QValidator::State CFFloatFormatter::validate(QString& input, int& /*pos*/) const
{
    return CFFormatterText::answer(isPartialStringValid(input));
}
