/*
 * Converts between UTF-8 and 4-byte wide text without using the locale. Both conversions put
 * U+FFFD in place of what they cannot represent, so they have no failure result. CapturePathToUtf8
 * builds on WideToUtf8 and adds the length limits, refusing a path that exceeds them.
 */
#include "Scribbal/WideText.h"

#include <cstdint>
#include <utility>

// The code takes each wchar_t as one whole code point, which a 2-byte wchar_t could not hold.
static_assert(sizeof(wchar_t) == 4, "capture texts are 4-byte wide strings");

namespace Scribbal {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool isScalar(uint32_t c)
{
    return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
}

// Splits the code point into groups of 6 bits behind a lead byte that tells the length: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t c)
{
    if (!isScalar(c)) {
        c = kReplacement;
    }
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        appendUtf8(out, uint32_t(*p));
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a continuation byte.
        std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
        uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The size check comes before the continuation bytes are read, so a sequence cut off at
        // the end of the text is not read past it.
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms are malformed too.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, which is below the 0x80 that two bytes must reach, so it is refused.
        if (!valid || c < kSmallest[length] || !isScalar(c)) {
            out += wchar_t(kReplacement);
            // Moves on by one byte only, so a valid character after a broken lead survives: E2 41
            // gives U+FFFD, then "A".
            ++i;
            continue;
        }
        out += wchar_t(c);
        i += length;
    }
    return out;
}

} // namespace Scribbal

namespace Scribbal {

bool CapturePathToUtf8(const wchar_t* path, std::size_t maxCharacters, std::string& utf8)
{
    utf8.clear();
    if (!path) {
        return false;
    }
    std::size_t length = 0;
    while (path[length]) {
        // Counting stops as soon as the limit is passed, so an overlong text is neither scanned to
        // its end nor converted.
        if (++length > maxCharacters) {
            return false;
        }
    }
    std::string converted = WideToUtf8(path);
    // The byte limit is needed as well, since a character takes up to 4 bytes: 600 such characters
    // make 2400 bytes.
    if (converted.size() > kMaxPathBytes) {
        return false;
    }
    utf8 = std::move(converted);
    return true;
}

} // namespace Scribbal
