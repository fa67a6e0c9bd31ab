#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"

#include <QValidator>

#include <cstdint>
#include <limits>
#include <optional>

// Refuses any edit that would make a field's text longer than a limit (in UTF-16 units, as the
// field counts characters); the edit is refused whole, no shortened text is offered. Attach it to
// a QLineEdit with setValidator. GUI thread.
class MaxLengthFormatter : public QValidator {
    Q_OBJECT
public:
    explicit MaxLengthFormatter(QObject* parent = nullptr);

    int32_t maximumLength() const { return m_maximumLength; }
    void setMaximumLength(int32_t length) { m_maximumLength = length; }

    // The value is the text itself.
    QString stringForObjectValue(const QString& value) const { return value; }
    bool getObjectValue(QString* value, const QString& string, QString* errorDescription) const;
    bool isPartialStringValid(const QString& partialString) const;
    // None: the field shows the plain text.
    std::optional<AttributedString> attributedStringForObjectValue(const QString& value) const;

    State validate(QString& input, int& pos) const override;

private:
    int32_t m_maximumLength = std::numeric_limits<int32_t>::max();
};
