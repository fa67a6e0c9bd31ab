#include "MainModule/ToolBox/VideoCompress/DecimalOnlyFormatter.h"

DecimalOnlyFormatter::DecimalOnlyFormatter(QObject* parent)
    : QValidator(parent), m_locale(QLocale::English, QLocale::UnitedStates)
{
}

QValidator::State DecimalOnlyFormatter::validate(QString& input, int& /*pos*/) const
{
    if (input.isEmpty()) {
        return Acceptable;
    }
    bool ok = false;
    m_locale.toDouble(input, &ok);
    if (!ok) {
        return Invalid;
    }
    return decimalPlacesForDecimalString(input) <= 1 ? Acceptable : Invalid;
}

QString DecimalOnlyFormatter::stringForValue(double value) const
{
    return m_locale.toString(value, 'f', 1);
}

int DecimalOnlyFormatter::decimalPlacesForDecimalString(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}
