#pragma once

#include <QLocale>
#include <QValidator>

// Typing in a number field limited to one decimal place, read the en_US way ("." separates the
// decimals): an empty text passes, a text that is no number is refused. Values are shown the en_US
// way with one fraction digit. GUI thread.
class DecimalOnlyFormatter : public QValidator {
    Q_OBJECT
public:
    explicit DecimalOnlyFormatter(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    QString stringForValue(double value) const;

    // Characters after the first "."; 0 without one.
    static int decimalPlacesForDecimalString(const QString& text);

protected:
    // The check allows `maxDecimalPlaces` and reads the text in the user's locale of the moment
    // when `usersLocale` is set, else the en_US way.
    DecimalOnlyFormatter(int maxDecimalPlaces, bool usersLocale, QObject* parent);

private:
    QLocale m_displayLocale;
    int m_maxDecimalPlaces;
    bool m_usersLocale;
};
