#pragma once

#include <QValidator>

// Lets a text field take only text that reads as one whole number (white space around it and a
// sign allowed) or nothing; any other text is refused with a beep.
class OnlyNumberFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
    static bool isPartialStringValid(const QString& text);
};
