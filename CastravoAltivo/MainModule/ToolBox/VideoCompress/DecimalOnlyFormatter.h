#pragma once

#include <QLocale>
#include <QValidator>

// Typing in a number field limited to one decimal place, read the en_US way ("." separates the
// decimals): an empty text passes, a text that is no number is refused. GUI thread.
class DecimalOnlyFormatter : public QValidator {
    Q_OBJECT
public:
    explicit DecimalOnlyFormatter(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    // The value as the field shows it: one fraction digit.
    QString stringForValue(double value) const;

    // Characters after the first "."; 0 without one.
    static int decimalPlacesForDecimalString(const QString& text);

private:
    QLocale m_locale;
};
