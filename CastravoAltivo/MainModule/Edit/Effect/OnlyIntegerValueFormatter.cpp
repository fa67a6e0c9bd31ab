/*
 * Decides each edit of a number field by scanning the whole text once, and answers Acceptable or
 * Invalid with no Intermediate state between.
 */
#include "MainModule/Edit/Effect/OnlyIntegerValueFormatter.h"

#include <QApplication>

OnlyIntegerValueFormatter::OnlyIntegerValueFormatter(QObject* parent) : QValidator(parent) {}

bool OnlyIntegerValueFormatter::isPartialStringValid(const QString& text)
{
    if (text.isEmpty()) {
        return true;
    }
    qsizetype start = 0;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        start = 1;
    }
    // A lone sign has no digit yet, so typing "-" first is refused; "-5" passes when it arrives in
    // one edit.
    if (start == text.size()) {
        return false;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

QValidator::State OnlyIntegerValueFormatter::validate(QString& input, int&) const
{
    if (isPartialStringValid(input)) {
        return Acceptable;
    }
    QApplication::beep();
    return Invalid;
}
