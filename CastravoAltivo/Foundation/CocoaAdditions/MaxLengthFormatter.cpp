/*
 * Judges a field's proposed text by its length alone; validate turns the answer of
 * isPartialStringValid into a validator state.
 */
#include "Foundation/CocoaAdditions/MaxLengthFormatter.h"

MaxLengthFormatter::MaxLengthFormatter(QObject* parent) : QValidator(parent) {}

bool MaxLengthFormatter::getObjectValue(QString* value, const QString& string, QString* errorDescription) const
{
    Q_UNUSED(errorDescription);
    if (value) {
        *value = string;
    }
    return true;
}

bool MaxLengthFormatter::isPartialStringValid(const QString& partialString) const
{
    // A limit of 0 still admits the empty text; a negative one refuses even that.
    return partialString.size() <= qsizetype(m_maximumLength);
}

std::optional<AttributedString> MaxLengthFormatter::attributedStringForObjectValue(const QString& value) const
{
    Q_UNUSED(value);
    return std::nullopt;
}

QValidator::State MaxLengthFormatter::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    // Never Intermediate: with a limit of 5, "abcdef" is Invalid at once.
    return isPartialStringValid(input) ? Acceptable : Invalid;
}
