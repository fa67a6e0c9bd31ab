/*
 * Checks the text HumanReadable returns for sizes, speeds and remaining times, with the input
 * streamed into each check so that a failing row names itself.
 */
#include "DataModule/Download/Model/StringHumanReadable.h"

#include <gtest/gtest.h>

TEST(HumanReadable, SizesInDecimalUnits)
{
    // A value on the boundary keeps the smaller unit: 1'000'000 still reads 1000.0 KB, while
    // 2'500'000 reads 2.5 MB.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 KB"},
        {-5, "0.0 KB"},
        {1'500, "1.5 KB"},
        {1'000'000, "1000.0 KB"},
        {2'500'000, "2.5 MB"},
        {1'000'000'000, "1000.0 MB"},
        {3'210'000'000, "3.2 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HumanReadable::stringWithFilesize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST(HumanReadable, SpeedsInWholeUnitsRoundedAtEachStep)
{
    // 1'499'999 tells step-wise rounding from a single one: 1499.999 becomes 1500, then 1.5
    // becomes 2, where 1.499999 rounded once would give 1.
    const struct {
        int64_t bytesPerSecond;
        const char* text;
    } cases[] = {
        {0, "0 KB/S"},         {-10, "0 KB/S"},           {1'499, "1 KB/S"}, {1'200'000, "1200 KB/S"},
        {1'499'999, "2 MB/S"}, {2'600'000'000, "3 GB/S"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HumanReadable::stringWithSpeed(c.bytesPerSecond), QString::fromLatin1(c.text)) << c.bytesPerSecond;
    }
}

TEST(HumanReadable, RemainingTimeInWords)
{
    // Zero parts are left out unless nothing else remains, so 7260 = 2 * 3600 + 60 names no
    // seconds; 60.9 loses its fraction.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {59, "About 59 seconds remaining"},
        {1, "About 1 second remaining"},
        {0, "About 0 seconds remaining"},
        {-3, "About 0 seconds remaining"},
        {60.9, "About 1 minute remaining"},
        {3600, "About 1 hour remaining"},
        {3725, "About 1 hour, 2 minutes, 5 seconds remaining"},
        {7260, "About 2 hours, 1 minute remaining"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HumanReadable::stringWithSecondsRemaining(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}
