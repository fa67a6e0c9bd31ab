#pragma once

// Parsing of identifier texts of the form "F321BC22-5F44-4481-9888-F423EBCE0ACB" (letters in either
// case, optionally inside braces). Usable at compile time, so exported identifier constants are
// constant data, and at run time by CLSIDFromString.

#include "ComSupport/ComTypes.h"

#include <cstddef>

namespace ComGuidText {

template <class Char> constexpr int hexValue(Char c)
{
    if (c >= Char('0') && c <= Char('9')) {
        return int(c - Char('0'));
    }
    if (c >= Char('a') && c <= Char('f')) {
        return int(c - Char('a')) + 10;
    }
    if (c >= Char('A') && c <= Char('F')) {
        return int(c - Char('A')) + 10;
    }
    return -1;
}

// Parses the `length` characters at `text`. False, with `out` untouched, for anything but the
// 36-character form or the same inside one pair of braces.
template <class Char> constexpr bool parse(const Char* text, std::size_t length, _GUID& out)
{
    if (length == 38 && text[0] == Char('{') && text[37] == Char('}')) {
        ++text;
        length = 36;
    }
    if (length != 36) {
        return false;
    }
    uint8_t bytes[16] = {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != Char('-')) {
                return false;
            }
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[n++] = uint8_t(high * 16 + low);
        i += 2;
    }
    _GUID guid{};
    guid.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    guid.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    guid.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = bytes[8 + i];
    }
    out = guid;
    return true;
}

// A compile-time identifier from a 36-character literal; a malformed literal does not compile.
template <std::size_t N> consteval _GUID fromLiteral(const char (&text)[N])
{
    _GUID guid{};
    if (!parse(text, N - 1, guid)) {
        throw "malformed identifier text";
    }
    return guid;
}

} // namespace ComGuidText
