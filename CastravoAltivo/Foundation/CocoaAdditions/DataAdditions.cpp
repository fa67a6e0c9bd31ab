/*
 * Converts between bytes and Base64 text from one alphabet: encoding indexes it directly, and
 * decoding uses a reverse table built from it at compile time, so the two directions cannot
 * disagree. The other helpers compare the start or end of the data with a raw block of bytes.
 */
#include "Foundation/CocoaAdditions/DataAdditions.h"

#include <array>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// -1 for bytes outside the alphabet.
constexpr std::array<int, 256> makeDecodeTable()
{
    std::array<int, 256> table{};
    for (int& value : table) {
        value = -1;
    }
    // Stops at 64 so that the string's closing zero gets no entry.
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return table;
}

constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();

} // namespace

namespace DataAdditions {

QByteArray dataWithBase64EncodedString(const QString& text)
{
    // Checked over the whole text first, so one non-ASCII character voids the result even after
    // the padding. It also keeps the table index below 128.
    for (QChar c : text) {
        if (c.unicode() > 0x7F) {
            return {};
        }
    }
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    std::array<int, 4> group{};
    int count = 0;
    bool padded = false;
    for (QChar c : text) {
        if (c == QLatin1Char('=')) {
            padded = true;
            break;
        }
        const int value = kDecodeTable[c.unicode()];
        if (value < 0) {
            continue;
        }
        group[count++] = value;
        if (count == 4) {
            // Four 6-bit values make three bytes: TWFu is 19, 22, 5, 46, giving 77, 97, 110, which
            // is "Man".
            out.append(char((group[0] << 2) | (group[1] >> 4)));
            out.append(char(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
            out.append(char(((group[2] & 0x03) << 6) | group[3]));
            count = 0;
        }
    }
    // Only padding completes a short last group; a lone character before "=" carries no whole byte.
    if (padded && count >= 2) {
        // TWE= leaves 19, 22, 4 here and gives 77 and 97, "Ma"; the spare low bits are dropped.
        out.append(char((group[0] << 2) | (group[1] >> 4)));
        if (count == 3) {
            out.append(char(((group[1] & 0x0F) << 4) | (group[2] >> 2)));
        }
    }
    return out;
}

QString base64Encoding(const QByteArray& data)
{
    return base64EncodingWithLineLength(data, 0);
}

QString base64EncodingWithLineLength(const QByteArray& data, unsigned lineLength)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    QByteArray out;
    out.reserve((size + 2) / 3 * 4 + (lineLength > 0 ? (size / 3 * 4) / lineLength + 1 : 0));
    unsigned sinceLineFeed = 0;
    for (qsizetype i = 0; i < size; i += 3) {
        const qsizetype left = size - i;
        const unsigned b0 = bytes[i];
        // Missing bytes count as 0 so the shifts still work in a short last group. The single byte
        // 65 gives 16 and 16, then two pad characters: QQ==.
        const unsigned b1 = left > 1 ? bytes[i + 1] : 0;
        const unsigned b2 = left > 2 ? bytes[i + 2] : 0;
        out.append(kAlphabet[b0 >> 2]);
        out.append(kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)]);
        out.append(left > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=');
        out.append(left > 2 ? kAlphabet[b2 & 0x3F] : '=');
        sinceLineFeed += 4;
        // Tested once per group of four, so a lineLength of 10 breaks after 12 characters.
        if (lineLength > 0 && sinceLineFeed >= lineLength) {
            out.append('\n');
            sinceLineFeed = 0;
        }
    }
    return QString::fromLatin1(out);
}

bool hasPrefixBytes(const QByteArray& data, const void* bytes, size_t length)
{
    // The size test keeps memcmp from reading past the data; a length of 0 is refused although
    // memcmp would call it equal.
    if (bytes == nullptr || length == 0 || size_t(data.size()) < length) {
        return false;
    }
    return std::memcmp(data.constData(), bytes, length) == 0;
}

bool hasSuffixBytes(const QByteArray& data, const void* bytes, size_t length)
{
    if (bytes == nullptr || length == 0 || size_t(data.size()) < length) {
        return false;
    }
    // With 10 bytes and a length of 3 the comparison starts at offset 7; the size test above keeps
    // this subtraction from wrapping.
    return std::memcmp(data.constData() + (size_t(data.size()) - length), bytes, length) == 0;
}

} // namespace DataAdditions
