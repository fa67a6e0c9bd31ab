/*
 * Checks "width*height" text by its characters and hands it back as text, without splitting it
 * into two numbers or clamping it.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFResolutionFormatter.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

namespace {

const QString kResolutionCharacters = QStringLiteral("0123456789*");

} // namespace

CFResolutionFormatter::CFResolutionFormatter(QObject* parent) : QValidator(parent) {}

QString CFResolutionFormatter::stringForObjectValue(const QVariant& value) const
{
    return value.isValid() ? value.toString() : QString();
}

std::optional<QString> CFResolutionFormatter::valueForString(const QString& text) const
{
    // The integer reading stops at the "*", so it tests the width alone: "1920*1080" gives 1920
    // and passes, "*1080" gives 0 and yields nothing.
    if (text.isNull() || !CFFormatterText::trimmed(text, kResolutionCharacters).isEmpty() ||
        CFFormatterText::intValue(text) < 1) {
        return std::nullopt;
    }
    return text;
}

bool CFResolutionFormatter::isPartialStringValid(const QString& text) const
{
    return CFFormatterText::trimmed(text, kResolutionCharacters).isEmpty() && text.count(QLatin1Char('*')) <= 1;
}

QValidator::State CFResolutionFormatter::validate(QString& input, int& /*pos*/) const
{
    return CFFormatterText::answer(isPartialStringValid(input));
}
