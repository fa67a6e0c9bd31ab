/*
 * Builds zero-padded text for a time field and judges the field's text after each edit by its
 * digits, length and range.
 */
#include "MainModule/Edit/Trim/OnlyIntegerValueFormatter2.h"

#include <QApplication>

OnlyIntegerValueFormatter2::OnlyIntegerValueFormatter2(QObject* parent) : QValidator(parent) {}

void OnlyIntegerValueFormatter2::setMaxLength(int length)
{
    if (length != 0) {
        m_maxLength = length;
    }
}

QString OnlyIntegerValueFormatter2::stringForValue(int64_t value) const
{
    // The format's length sets the minimum width: with "00", 7 becomes "07" and 123 stays "123".
    return QStringLiteral("%1").arg(value, int(m_format.size()), 10, QLatin1Char('0'));
}

QValidator::State OnlyIntegerValueFormatter2::validate(QString& input, int&) const
{
    if (input.isEmpty()) {
        return Acceptable;
    }
    bool whole = false;
    const qlonglong value = input.toLongLong(&whole);
    // toLongLong accepts a leading plus and surrounding spaces, so these are refused separately.
    const bool digitsOnly = !input.startsWith(QLatin1Char('+')) && !input.contains(QLatin1Char(' '));
    if (whole && digitsOnly && (m_maxLength <= 0 || input.size() <= m_maxLength) && value >= m_minimum &&
        value <= m_maximum) {
        return Acceptable;
    }
    QApplication::beep();
    return Invalid;
}
