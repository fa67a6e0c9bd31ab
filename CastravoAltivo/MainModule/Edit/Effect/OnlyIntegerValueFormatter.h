#pragma once

#include <QValidator>

// A number field's check of every partial edit: the text passes when it is empty or reads as one
// whole integer (an optional sign, then digits, nothing after). Anything else beeps and is
// refused. Ranges are the field owner's business. GUI thread.
class OnlyIntegerValueFormatter : public QValidator {
    Q_OBJECT
public:
    explicit OnlyIntegerValueFormatter(QObject* parent = nullptr);

    static bool isPartialStringValid(const QString& text);
    State validate(QString& input, int& pos) const override;
};
