/*
 * Judges each edit by length alone, against the limit and the text last reported by textChanged.
 */
#include "DataModule/Converter/View/TitleFormatter.h"

#include <QLineEdit>

TitleFormatter::TitleFormatter(QLineEdit* field) : QValidator(field), m_original(field->text())
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_original = text; });
}

bool TitleFormatter::isPartialStringValid(const QString& proposed, const QString& original)
{
    // From 300 characters, a proposal of 299 passes and one of 301 is refused.
    return proposed.size() <= kMaximumTitleLength || proposed.size() <= original.size();
}

QValidator::State TitleFormatter::validate(QString& input, int& /*pos*/) const
{
    return isPartialStringValid(input, m_original) ? Acceptable : Invalid;
}
