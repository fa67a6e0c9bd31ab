#pragma once

#include <QValidator>
#include <QVariant>

#include <cstdint>
#include <optional>

// Keeps a custom number box to digits and clamps the number typed into [minimum, maximum]. Both
// limits start at 16; when they cross, the minimum wins. Attach with QLineEdit::setValidator and
// read the box with valueForString when editing ends. GUI thread.
class CFIntegerFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CFIntegerFormatter(QObject* parent = nullptr);

    int32_t maxMumValue() const { return m_nMax; }
    int32_t minMumValue() const { return m_nMin; }
    void setMaxMumValue(int32_t value) { m_nMax = value; }
    void setMinMumValue(int32_t value) { m_nMin = value; }

    // Empty for no value, else the value's text.
    QString stringForObjectValue(const QVariant& value) const;
    // The clamped number of a text of digits whose value is above 0; nothing otherwise.
    std::optional<int32_t> valueForString(const QString& text) const;
    // Digits only; the empty text is accepted.
    bool isPartialStringValid(const QString& text) const;
    // A refused keystroke beeps and keeps the text.
    State validate(QString& input, int& pos) const override;

private:
    int32_t m_nMax = 16;
    int32_t m_nMin = 16;
};
