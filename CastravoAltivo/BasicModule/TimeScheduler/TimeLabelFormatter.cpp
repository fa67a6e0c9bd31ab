#include "BasicModule/TimeScheduler/TimeLabelFormatter.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

TimeLabelFormatter::TimeLabelFormatter(QObject* parent) : QValidator(parent) {}

QString TimeLabelFormatter::stringForObjectValue(const QVariant& value) const
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool TimeLabelFormatter::isPartialStringValid(const QString& text) const
{
    if (text.size() > kMaxLength) {
        return false;
    }
    // The field only ever holds what this check let in, so every character of the proposed text
    // is either kept or just typed: all must be digits.
    if (!CFFormatterText::trimmed(text, CFFormatterText::kDigits).isEmpty()) {
        return false;
    }
    const int32_t value = text.isEmpty() ? 0 : text.toInt();
    return value >= m_minIntValue && value <= m_maxIntValue;
}

QValidator::State TimeLabelFormatter::validate(QString& input, int& /*pos*/) const
{
    return CFFormatterText::answer(isPartialStringValid(input));
}
