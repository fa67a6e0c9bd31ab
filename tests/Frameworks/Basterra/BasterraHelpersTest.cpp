/*
 * Pins down the small conversion helpers with fixed inputs and expected results: seconds to clock
 * text, four-character codes to integers and back, the test for H.264 codes, and QString to wide
 * strings. The helpers are plain functions without shared state, so the tests can run in any
 * order. Most of the rows are edge cases such as odd lengths, values that are no number, and
 * buffers that are too small.
 */
#include "Basterra/BasterraHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(BasterraHelpers, TimeString)
{
    // Fractions are cut and not rounded, so 59.99 stays at 59 seconds. Hours grow past two digits
    // (360000 / 3600 = 100), and negative or non-finite input gives zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},    {59.99, "00:00:59"},        {61, "00:01:01"},
        {3600, "01:00:00"}, {86399, "23:59:59"},        {360000, "100:00:00"},
        {-5, "00:00:00"},   {std::nan(""), "00:00:00"}, {std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTimeString(c.seconds), QLatin1String(c.text)) << c.seconds;
    }
}

TEST(BasterraHelpers, FourCCInMemoryOrder)
{
    // The first character lands in the lowest byte: M, M, P, 4 are 4D, 4D, 50, 34, which reads as
    // 0x34504D4D.
    EXPECT_EQ(StringToFourCC(QStringLiteral("MMP4")), 0x34504D4Du);
    EXPECT_EQ(FourCCToString(0x34504D4D), QStringLiteral("MMP4"));
    EXPECT_EQ(FourCCToString(StringToFourCC(QStringLiteral("AC3 "))), QStringLiteral("AC3 "));
    EXPECT_EQ(FourCCToString(0), QString());
    // Short codes leave the upper bytes zero, and the way back drops those bytes again.
    EXPECT_EQ(StringToFourCC(QStringLiteral("ab")), 0x6261u);
    EXPECT_EQ(FourCCToString(0x6261), QStringLiteral("ab"));
    EXPECT_EQ(StringToFourCC(QStringLiteral("H264extra")), StringToFourCC(QStringLiteral("H264")));
    EXPECT_EQ(StringToFourCC(QString()), 0u);
}

TEST(BasterraHelpers, H264CodesHaveProfileAndLevel)
{
    for (const char* code : {"H264", "avc1", "x264"}) {
        EXPECT_TRUE(hasH264ProfileLevel(StringToFourCC(QLatin1String(code)))) << code;
    }
    for (const char* code : {"HEVC", "MP4V", "", "H26"}) {
        EXPECT_FALSE(hasH264ProfileLevel(StringToFourCC(QLatin1String(code)))) << code;
    }
}

TEST(BasterraHelpers, WideStrings)
{
    const QString text = QStringLiteral("Vidéo 🎬/x");
    const std::wstring wide = StringToWChar(text);
    EXPECT_EQ(wide.size(), 9u); // the clapper is one 4-byte character, not a surrogate pair
    EXPECT_EQ(WCharToString(wide), text);
    EXPECT_EQ(WCharToString(wide.c_str()), text);
    EXPECT_EQ(WCharToString(static_cast<const wchar_t*>(nullptr)), QString());

    wchar_t buffer[8];
    // Eight places hold seven characters and the terminator, so "/x" is cut. The result is false,
    // yet the buffer still holds a terminated string.
    EXPECT_FALSE(StringToWChar(text, buffer, 8));
    EXPECT_EQ(WCharToString(buffer), QStringLiteral("Vidéo 🎬"));
    EXPECT_TRUE(StringToWChar(QStringLiteral("ok"), buffer, 8));
    EXPECT_EQ(WCharToString(buffer), QStringLiteral("ok"));
    EXPECT_FALSE(StringToWChar(text, buffer, 0));
}
