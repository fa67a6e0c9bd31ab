/*
 * Judges the whole text after each edit, telling a finished number from a lone sign and from text
 * to refuse.
 */
#include "MainModule/ToolBox/ImageConverter/OnlyNumberFormatter.h"

#include <QApplication>
#include <QRegularExpression>

bool OnlyNumberFormatter::isPartialStringValid(const QString& text)
{
    if (text.isEmpty()) {
        return true;
    }
    // Takes " -12 " but not "1.5" or "1 2", since the digits must be unbroken.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    return wholeNumber.match(text).hasMatch();
}

QValidator::State OnlyNumberFormatter::validate(QString& input, int&) const
{
    if (isPartialStringValid(input)) {
        return Acceptable;
    }
    // A sign alone is where a negative number starts.
    if (input.trimmed() == QLatin1String("-") || input.trimmed() == QLatin1String("+")) {
        return Intermediate;
    }
    QApplication::beep();
    return Invalid;
}
