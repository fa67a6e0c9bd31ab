#pragma once

#include <QValidator>

// Lets a text field take a number with at most one digit after its full stop (12, -3, 12.5, 1e3),
// or nothing; anything else is refused with a beep.
class FSNumberFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static bool stringIsNumber(const QString& text);
};
