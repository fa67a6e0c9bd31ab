/*
 * Checks typed text against a number pattern first and a limit on decimals second, and tells the
 * field whether to keep the edit.
 */
#include "MainModule/ToolBox/ImageConverter/FSNumberFormatter.h"

#include <QApplication>
#include <QRegularExpression>

bool FSNumberFormatter::stringIsNumber(const QString& text)
{
    if (text.isEmpty()) {
        return true;
    }
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!number.match(text).hasMatch()) {
        return false;
    }
    // Counts the characters after the stop: 12. and 12.5 pass, 12.50 does not.
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || text.size() - dot - 1 <= 1;
}

QValidator::State FSNumberFormatter::validate(QString& input, int&) const
{
    if (stringIsNumber(input)) {
        return Acceptable;
    }
    // A lone sign must be let through, or a signed number could not be typed.
    if (input.trimmed() == QLatin1String("-") || input.trimmed() == QLatin1String("+")) {
        return Intermediate;
    }
    QApplication::beep();
    return Invalid;
}
