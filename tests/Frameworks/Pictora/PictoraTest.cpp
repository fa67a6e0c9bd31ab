/*
 * Checks colour conversion and plane resizing on pictures small enough to work out by hand.
 * Buffers are filled beforehand with a marker value, so a write outside the expected area shows
 * up. Bad arguments must come back as error statuses.
 */
#include "Pictora/Pictora.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Four single bytes without padding, in memory order, so an array of these can be passed as packed
// 32-bit pixels.
struct Bgra {
    uint8_t b, g, r, a;
};

} // namespace

TEST(ippRGB32ToYUV420, ConvertsBgraIntoYThenVThenU)
{
    constexpr Bgra W{255, 255, 255, 255}, R{0, 0, 255, 255}, G{0, 255, 0, 255}, B{255, 0, 0, 255};
    // 2 x 2 chroma blocks of one colour each on an odd 3 x 3 picture.
    const Bgra source[9] = {W, W, R, W, W, R, G, G, B};
    // A 3 x 3 picture needs 9 Y bytes, and its chroma size rounds up to 2 x 2, so V and U take 4
    // each. That makes 17, and the last byte is a guard that must keep 0xEE.
    std::array<unsigned char, 18> destination;
    destination.fill(0xEE);
    ASSERT_EQ(ippRGB32ToYUV420(reinterpret_cast<unsigned char*>(const_cast<Bgra*>(source)), destination.data(), 3, 3),
              ippStsNoErr);

    // BT.601 limited range, within the library's rounding.
    const int y[9] = {235, 235, 81, 235, 235, 81, 145, 145, 41};
    // One value for each chroma block, in the order white, red, green, blue.
    const int v[4] = {128, 240, 34, 110};
    const int u[4] = {128, 90, 54, 240};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(destination[std::size_t(i)], y[i], 2) << "Y " << i;
    }
    for (int i = 0; i < 4; ++i) {
        // V fills bytes 9 to 12 and U bytes 13 to 16. Swapped planes would fail on the red block,
        // where V is 240 and U is 90.
        EXPECT_NEAR(destination[std::size_t(9 + i)], v[i], 2) << "V " << i;
        EXPECT_NEAR(destination[std::size_t(13 + i)], u[i], 2) << "U " << i;
    }
    EXPECT_EQ(destination[17], 0xEE);
    EXPECT_LT(ippRGB32ToYUV420(nullptr, destination.data(), 3, 3), 0);
    EXPECT_LT(ippRGB32ToYUV420(destination.data(), destination.data(), 0, 3), 0);
}

TEST(qv_ippiResize_8u_C1R, ResizesTheRegionOnly)
{
    // A 6 x 4 plane of 0 with a 2 x 2 block of 200 at (3, 1), rows 8 bytes apart.
    std::vector<uint8_t> plane(8 * 4, 0);
    for (int y = 1; y < 3; ++y) {
        for (int x = 3; x < 5; ++x) {
            plane[std::size_t(y * 8 + x)] = 200;
        }
    }
    // Rows are 5 bytes apart but only 4 are written, so the fifth column must keep its 1.
    std::vector<uint8_t> out(5 * 4, 1);
    // The region is exactly the 2 x 2 block of 200, and doubling it fills 4 x 4. If the linear
    // filter read neighbours outside the region, their zeros would darken the edges.
    ASSERT_EQ(
        qv_ippiResize_8u_C1R(plane.data(), {6, 4}, 8, {3, 1, 2, 2}, out.data(), 5, {4, 4}, 2.0, 2.0, IPPI_INTER_LINEAR),
        ippStsNoErr);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(out[std::size_t(y * 5 + x)], x < 4 ? 200 : 1) << x << ", " << y;
        }
    }

    // Nearest neighbour repeats pixels without mixing them, so 10, 20 becomes 10, 10, 20, 20 with
    // no 15 between.
    const uint8_t row[2] = {10, 20};
    uint8_t doubled[4] = {};
    ASSERT_EQ(qv_ippiResize_8u_C1R(row, {2, 1}, 2, {0, 0, 2, 1}, doubled, 4, {4, 1}, 2.0, 1.0, IPPI_INTER_NN),
              ippStsNoErr);
    EXPECT_EQ(doubled[0], 10);
    EXPECT_EQ(doubled[1], 10);
    EXPECT_EQ(doubled[2], 20);
    EXPECT_EQ(doubled[3], 20);
}

TEST(qv_ippiResize_8u_C1R, RefusesBadArguments)
{
    const uint8_t plane[16] = {};
    uint8_t out[16] = {};
    // Each call below changes one argument of the same 4 x 4 call, so the status can be traced to
    // that argument.
    EXPECT_EQ(qv_ippiResize_8u_C1R(nullptr, {4, 4}, 4, {0, 0, 4, 4}, out, 4, {4, 4}, 1, 1, 2), ippStsNullPtrErr);
    EXPECT_EQ(qv_ippiResize_8u_C1R(plane, {4, 4}, 4, {0, 0, 4, 4}, out, 4, {4, 4}, 1, 1, 3), ippStsInterpolationErr);
    EXPECT_EQ(qv_ippiResize_8u_C1R(plane, {4, 4}, 4, {0, 0, 4, 4}, out, 4, {0, 4}, 1, 1, 2), ippStsSizeErr);
    EXPECT_EQ(qv_ippiResize_8u_C1R(plane, {4, 4}, 4, {4, 4, 2, 2}, out, 4, {4, 4}, 1, 1, 2), ippStsSizeErr)
        << "a region outside the plane";
    EXPECT_EQ(qv_ippiResize_8u_C1R(plane, {4, 4}, 2, {0, 0, 4, 4}, out, 4, {4, 4}, 1, 1, 2), ippStsSizeErr)
        << "a stride shorter than a row";
    EXPECT_EQ(qv_ippiResize_8u_C1R(plane, {4, 4}, 4, {0, 0, 4, 4}, out, 4, {4, 4}, 0, 1, 2), ippStsSizeErr);
}
