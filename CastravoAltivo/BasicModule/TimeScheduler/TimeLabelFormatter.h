#pragma once

#include <QValidator>
#include <QVariant>

#include <cstdint>

// Keeps a time field (minutes or seconds) to at most two digits whose value lies within
// [minIntValue, maxIntValue]; an empty field counts 0. A refused edit beeps and leaves the field
// as it was. GUI thread.
class TimeLabelFormatter : public QValidator {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 2;

    explicit TimeLabelFormatter(QObject* parent = nullptr);

    int32_t minIntValue() const { return m_minIntValue; }
    void setMinIntValue(int32_t value) { m_minIntValue = value; }
    int32_t maxIntValue() const { return m_maxIntValue; }
    void setMaxIntValue(int32_t value) { m_maxIntValue = value; }

    // The text when the value is one, else a null text.
    QString stringForObjectValue(const QVariant& value) const;
    // Whether the field may become `text`; quiet (no beep).
    bool isPartialStringValid(const QString& text) const;
    State validate(QString& input, int& pos) const override;

private:
    int32_t m_minIntValue = 0;
    int32_t m_maxIntValue = 60;
};
