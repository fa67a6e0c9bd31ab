#include "libfendra/FendraColor.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Red in bits 0 to 9, green in 10 to 19, blue in 20 to 29; the two top bits (alpha) are ignored.
constexpr uint32_t pixel(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 10 | b << 20 | 3u << 30;
}

} // namespace

TEST(FendraColor, TenBitRgbToPlanarYuvOnAnOddPicture)
{
    table_init();
    constexpr uint32_t W = pixel(1023, 1023, 1023), R = pixel(1023, 0, 0), G = pixel(0, 1023, 0), B = pixel(0, 0, 1023);
    // Each 2 x 2 chroma block (cut at the right and bottom edges) holds one colour.
    const uint32_t source[9] = {W, W, R, //
                                W, W, R, //
                                G, G, B};
    std::array<unsigned char, 9 + 4 + 4 + 1> destination;
    destination.fill(0xEE);
    fast_R10G10B10A2ToYUV420(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(source)), destination.data(), 3, 3);

    // BT.601 limited range: white 235/128/128, red 81/90/240, green 145/54/34, blue 41/240/110.
    const std::array<unsigned char, 9> y = {235, 235, 81, 235, 235, 81, 145, 145, 41};
    const std::array<unsigned char, 4> v = {128, 240, 34, 110};
    const std::array<unsigned char, 4> u = {128, 90, 54, 240};
    EXPECT_EQ(std::memcmp(destination.data(), y.data(), 9), 0);
    EXPECT_EQ(std::memcmp(destination.data() + 9, v.data(), 4), 0) << "V comes before U";
    EXPECT_EQ(std::memcmp(destination.data() + 13, u.data(), 4), 0);
    EXPECT_EQ(destination[17], 0xEE) << "nothing written past the picture";
    for (std::size_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int(destination[i]), i < 9 ? y[i] : i < 13 ? v[i - 9] : u[i - 13]);
    }
}
