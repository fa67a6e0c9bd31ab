/*
 * Accepts an empty text, or one the user's current locale reads as a number with at most two
 * characters after the first ".". Values are formatted in en_US style with one fraction digit.
 */
#include "MainModule/ToolBox/VideoCompress/PercentOnlyFormatter.h"

#include "MainModule/ToolBox/VideoCompress/DecimalOnlyFormatter.h"

PercentOnlyFormatter::PercentOnlyFormatter(QObject* parent)
    : QValidator(parent), m_displayLocale(QLocale::English, QLocale::UnitedStates)
{
}

QValidator::State PercentOnlyFormatter::validate(QString& input, int& /*pos*/) const
{
    if (input.isEmpty()) {
        return Acceptable;
    }
    // The check follows the user's locale at the time of typing.
    bool ok = false;
    QLocale().toDouble(input, &ok);
    if (!ok) {
        return Invalid;
    }
    // "12.34" has two such characters and meets the limit; "12.345" has three and is refused.
    return decimalPlacesForDecimalString(input) <= 2 ? Acceptable : Invalid;
}

QString PercentOnlyFormatter::stringForValue(double value) const
{
    return m_displayLocale.toString(value, 'f', 1);
}

int PercentOnlyFormatter::decimalPlacesForDecimalString(const QString& text)
{
    return DecimalOnlyFormatter::decimalPlacesForDecimalString(text);
}
