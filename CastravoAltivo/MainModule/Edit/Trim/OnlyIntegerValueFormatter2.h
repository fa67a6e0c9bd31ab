#pragma once

#include <QValidator>

#include <cstdint>

// A time field's check of every partial edit: empty passes; otherwise the whole text must be an
// integer no longer than the maximum length (when set) and within the minimum and maximum. A
// refused edit beeps. Shows values with the format's number of digits ("00").
class OnlyIntegerValueFormatter2 : public QValidator {
    Q_OBJECT
public:
    explicit OnlyIntegerValueFormatter2(QObject* parent = nullptr);

    int64_t minimum() const { return m_minimum; }
    void setMinimum(int64_t minimum) { m_minimum = minimum; }
    int64_t maximum() const { return m_maximum; }
    void setMaximum(int64_t maximum) { m_maximum = maximum; }
    int maxLength() const { return m_maxLength; }
    // 0 is ignored.
    void setMaxLength(int length);
    // "00": the number of digits values are shown with.
    void setFormat(const QString& format) { m_format = format; }
    QString stringForValue(int64_t value) const;

    State validate(QString& input, int& pos) const override;

private:
    int64_t m_minimum = 0;
    int64_t m_maximum = 99;
    int m_maxLength = 0;
    QString m_format = QStringLiteral("00");
};
