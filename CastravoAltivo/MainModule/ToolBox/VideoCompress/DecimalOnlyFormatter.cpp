/*
 * Checks typed text as a number within a limit of characters after the first ".", and formats
 * values in en_US style with one fraction digit. The public constructor sets the limit to one
 * place and the en_US reading.
 */
#include "MainModule/ToolBox/VideoCompress/DecimalOnlyFormatter.h"

DecimalOnlyFormatter::DecimalOnlyFormatter(QObject* parent) : DecimalOnlyFormatter(1, false, parent) {}

DecimalOnlyFormatter::DecimalOnlyFormatter(int maxDecimalPlaces, bool usersLocale, QObject* parent)
    : QValidator(parent), m_displayLocale(QLocale::English, QLocale::UnitedStates),
      m_maxDecimalPlaces(maxDecimalPlaces), m_usersLocale(usersLocale)
{
}

QValidator::State DecimalOnlyFormatter::validate(QString& input, int& /*pos*/) const
{
    if (input.isEmpty()) {
        return Acceptable;
    }
    bool ok = false;
    (m_usersLocale ? QLocale() : m_displayLocale).toDouble(input, &ok);
    if (!ok) {
        return Invalid;
    }
    // "2.5" has one character after the point and passes the default limit; "2.55" has two and is
    // refused.
    return decimalPlacesForDecimalString(input) <= m_maxDecimalPlaces ? Acceptable : Invalid;
}

QString DecimalOnlyFormatter::stringForValue(double value) const
{
    return m_displayLocale.toString(value, 'f', 1);
}

int DecimalOnlyFormatter::decimalPlacesForDecimalString(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // For "12.5" the size is 4 and the dot index 2, so 4 - 2 - 1 = 1.
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}
