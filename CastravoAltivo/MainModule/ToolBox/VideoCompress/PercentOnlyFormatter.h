#pragma once

#include <QLocale>
#include <QValidator>

// Typing in a per-cent field limited to two decimal places: a text passes when the user's own
// locale reads it as a number; an empty text always passes. Decimal places are counted after the
// first "." whatever the locale. GUI thread.
class PercentOnlyFormatter : public QValidator {
    Q_OBJECT
public:
    explicit PercentOnlyFormatter(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    // The value as the field shows it, the en_US way with one fraction digit.
    QString stringForValue(double value) const;

    static int decimalPlacesForDecimalString(const QString& text);

private:
    QLocale m_displayLocale;
};
