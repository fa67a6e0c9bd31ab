/*
 * Holds the trimming, number reading and accept-or-refuse answer from which the box validators
 * build their checks. The number readers first cut the leading number out of the text, so a
 * trailing unit is ignored rather than treated as an error.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFFormatterText.h"

#include <QApplication>

#include <limits>

namespace CFFormatterText {

// Trimming stops at the first foreign character from either end, so an empty result proves that
// the whole text is made of `set`; the validators use it as that test. "1a2" trimmed of digits
// leaves "a", "12" leaves nothing.
QString trimmed(const QString& text, const QString& set)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && set.contains(text.at(begin))) {
        ++begin;
    }
    while (end > begin && set.contains(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

namespace {

// Where the number begins and ends: blanks skipped, then a sign, then digits (and with
// `fraction` one point and more digits).
QString leadingNumber(const QString& text, bool fraction)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    const qsizetype begin = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        ++i;
    }
    // A second point ends the number: "1.2.3" is cut to "1.2".
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++i;
        } else if (fraction && !point && c == QLatin1Char('.')) {
            point = true;
            ++i;
        } else {
            break;
        }
    }
    return text.mid(begin, i - begin);
}

} // namespace

int32_t intValue(const QString& text)
{
    const QString number = leadingNumber(text, false);
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok);
    // Conversion fails for an empty text, a lone sign and an overflow. Length tells them apart: a
    // sign without digits has length 1, so anything longer holds digits and saturates.
    if (!ok) {
        // Too many digits for 64 bits: saturate by the sign, as the platform's reading does.
        const bool digits = number.size() > 1 || (number.size() == 1 && number.at(0).isDigit());
        if (!digits) {
            return 0;
        }
        return number.startsWith(QLatin1Char('-')) ? std::numeric_limits<int32_t>::min()
                                                   : std::numeric_limits<int32_t>::max();
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(value);
}

double floatValue(const QString& text)
{
    bool ok = false;
    const double value = leadingNumber(text, true).toDouble(&ok);
    return ok ? value : 0.0;
}

QValidator::State answer(bool accepted)
{
    if (accepted) {
        return QValidator::Acceptable;
    }
    QApplication::beep();
    return QValidator::Invalid;
}

} // namespace CFFormatterText
