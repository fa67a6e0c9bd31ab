#pragma once

#include <QValidator>
#include <QVariant>

#include <optional>

// Keeps the frame-rate box to digits and one point and clamps the number typed into [minimum,
// maximum]. Both limits start at 16.0; when they cross, the minimum wins. GUI thread.
class CFFloatFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CFFloatFormatter(QObject* parent = nullptr);

    float maxMumFloatValue() const { return m_fMax; }
    float minMumFloatValue() const { return m_fMin; }
    void setMaxMumFloatValue(float value) { m_fMax = value; }
    void setMinMumFloatValue(float value) { m_fMin = value; }

    QString stringForObjectValue(const QVariant& value) const;
    // The clamped number of a text of digits and points whose integer part is above 0 (so 0.5
    // gives nothing, not the minimum); nothing otherwise.
    std::optional<float> valueForString(const QString& text) const;
    // Digits and at most one point; the empty text is accepted.
    bool isPartialStringValid(const QString& text) const;
    State validate(QString& input, int& pos) const override;

private:
    float m_fMax = 16.0f;
    float m_fMin = 16.0f;
};
