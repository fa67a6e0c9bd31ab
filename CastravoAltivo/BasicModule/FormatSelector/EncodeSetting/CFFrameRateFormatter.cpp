/*
 * Accepts frame-rate text with or without its unit. The checks strip digits and points from both
 * ends and look at what is left; the result stays text and is not clamped.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFFrameRateFormatter.h"

#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

namespace {

// Used both as the exact remainder to compare with and as a set of characters to trim: "24 fps"
// trimmed of it leaves "24".
const QString kFpsSuffix = QStringLiteral(" fps");

} // namespace

CFFrameRateFormatter::CFFrameRateFormatter(QObject* parent) : QValidator(parent) {}

QString CFFrameRateFormatter::stringForObjectValue(const QVariant& value) const
{
    return value.isValid() ? value.toString() : QString();
}

std::optional<QString> CFFrameRateFormatter::valueForString(const QString& text) const
{
    if (text.isNull()) {
        return std::nullopt;
    }
    if (CFFormatterText::trimmed(text, CFFormatterText::kDecimal) != kFpsSuffix &&
        CFFormatterText::intValue(CFFormatterText::trimmed(text, kFpsSuffix)) < 0) {
        return std::nullopt;
    }
    return text;
}

bool CFFrameRateFormatter::isPartialStringValid(const QString& text) const
{
    if (text.count(QLatin1Char('.')) > 1) {
        return false;
    }
    // "29.97 fps" leaves " fps" here, and a plain number leaves nothing.
    const QString rest = CFFormatterText::trimmed(text, CFFormatterText::kDecimal);
    return rest == kFpsSuffix || text.isEmpty() || rest.isEmpty();
}

QValidator::State CFFrameRateFormatter::validate(QString& input, int& /*pos*/) const
{
    return CFFormatterText::answer(isPartialStringValid(input));
}
