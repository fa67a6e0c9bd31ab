#include "Basterra/LoggedValue.h"

#include <algorithm>

namespace {

QString cutMark(qsizetype length, const char* unit)
{
    return QStringLiteral("…[cut, %1 %2]").arg(length).arg(QLatin1String(unit));
}

// The code point of the well-formed UTF-8 sequence at `at` and its length; length 0 when the byte
// there starts none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::pair<char32_t, int> utf8At(const QByteArray& bytes, qsizetype at)
{
    const uchar lead = uchar(bytes.at(at));
    if (lead < 0x80) {
        return {lead, 1};
    }
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || at + length > bytes.size()) {
        return {0, 0};
    }
    char32_t code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        const uchar next = uchar(bytes.at(at + i));
        if ((next & 0xC0) != 0x80) {
            return {0, 0};
        }
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {0, 0};
    }
    return {code, length};
}

} // namespace

namespace LoggedValue {

QString capped(const QString& value, qsizetype maxCharacters)
{
    if (value.size() <= maxCharacters) {
        return value;
    }
    qsizetype keep = std::max<qsizetype>(maxCharacters, 0);
    if (keep > 0 && value.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return value.left(keep) + cutMark(value.size(), "characters");
}

QString escapedBytes(const QByteArray& bytes, qsizetype maxCharacters)
{
    QString out;
    qsizetype at = 0;
    // Only what fits under the cap is looked at: the mark gives the whole length in bytes.
    while (at < bytes.size() && out.size() < maxCharacters) {
        const auto [code, length] = utf8At(bytes, at);
        if (length == 0) {
            out += QStringLiteral("\\x%1").arg(uint(uchar(bytes.at(at))), 2, 16, QLatin1Char('0'));
            ++at;
        } else {
            out += QString::fromUcs4(&code, 1);
            at += length;
        }
    }
    if (at < bytes.size()) {
        return out + cutMark(bytes.size(), "bytes");
    }
    return out;
}

} // namespace LoggedValue
