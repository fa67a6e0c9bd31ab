/*
 * Converts wide paths to UTF-8 in a fixed work buffer, one code point at a time, and hands the
 * result over only once the whole path has fitted.
 */
#include "DavPath.h"

#include <array>
#include <cstdint>
#include <cstring>

static_assert(sizeof(wchar_t) == 4, "paths arrive as 4-byte wide strings");

namespace dovetta {

namespace {

// Writes 1 to 4 bytes and returns their number; U+00E9 becomes C3 A9.
std::size_t encode(uint32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    // Recurses just once, as U+FFFD takes the three-byte branch.
    return encode(0xFFFD, out);
}

} // namespace

bool DavPathToUtf8(const wchar_t* path, std::string& utf8)
{
    utf8.clear();
    std::array<char, 8192> work{};
    std::size_t length = 0;
    for (const wchar_t* p = path ? path : L"";; ++p) {
        char sequence[4];
        const auto c = static_cast<uint32_t>(*p);
        const std::size_t n = encode(c, sequence);
        // Checked before the copy, with the terminating 0 counted too: 2046 ASCII characters pass,
        // 2047 fail.
        if (length + n > kDavPathLimit) {
            return false;
        }
        std::memcpy(work.data() + length, sequence, n);
        length += n;
        if (c == 0) {
            break;
        }
    }
    // The loop ends only after storing the 0, so length is at least 1 and the subtraction cannot
    // wrap.
    utf8.assign(work.data(), length - 1);
    return true;
}

} // namespace dovetta
