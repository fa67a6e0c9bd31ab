#pragma once

#include <cstdint>

// A four-character code in memory order (first character in the lowest byte), the order
// FourCCToString reads: QVFourCC("MMP4") == 0x34504D4D.
constexpr uint32_t QVFourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
