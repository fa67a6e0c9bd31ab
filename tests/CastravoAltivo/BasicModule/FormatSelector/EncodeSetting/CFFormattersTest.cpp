/*
 * Checks the text rules of the number, resolution and frame rate boxes. Each formatter answers two
 * separate questions: which value a finished text stands for, if it has one, and whether a text
 * may stand in the box while it is being typed. The two can disagree, so the tables and the typed
 * input test them apart.
 */
#include "BasicModule/FormatSelector/EncodeSetting/CFFloatFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFFrameRateFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFIntegerFormatter.h"
#include "BasicModule/FormatSelector/EncodeSetting/CFResolutionFormatter.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

TEST(CFIntegerFormatter, ValuesClampAndKeystrokesStayDigits)
{
    CFIntegerFormatter formatter;
    formatter.setMinMumValue(64);
    formatter.setMaxMumValue(128000);
    // Out-of-range numbers move to the nearer limit, so "12" gives 64, but "0" gives no value at
    // all. The twenty-digit text does not fit in 32 bits and still has to end at the maximum.
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } rows[] = {{"200000", 128000},
                {"12", 64},
                {"640", 640},
                {"0", std::nullopt},
                {"", std::nullopt},
                {"12a", std::nullopt},
                {"99999999999999999999", 128000}};
    for (const auto& row : rows) {
        EXPECT_EQ(formatter.valueForString(QLatin1String(row.text)), row.value) << row.text;
    }
    EXPECT_EQ(formatter.valueForString(QString()), std::nullopt);
    EXPECT_EQ(formatter.stringForObjectValue(QVariant()), QString());
    EXPECT_EQ(formatter.stringForObjectValue(640), QStringLiteral("640"));

    // Limits never set: everything becomes 16; crossed limits: the minimum wins.
    CFIntegerFormatter fresh;
    EXPECT_EQ(fresh.valueForString(QStringLiteral("1000")), 16);
    EXPECT_EQ(fresh.valueForString(QStringLiteral("3")), 16);
    CFIntegerFormatter crossed;
    crossed.setMinMumValue(100);
    crossed.setMaxMumValue(50);
    // 70 is cut to the maximum 50 and then raised to the minimum 100; the other order would give
    // 50.
    EXPECT_EQ(crossed.valueForString(QStringLiteral("70")), 100);

    // Typed into a box: a minus sign or a full stop is refused and the text stays.
    QLineEdit box;
    // The line edit asks the validator at each keystroke and drops a key whose result is invalid.
    box.setValidator(&formatter);
    QTest::keyClicks(&box, QStringLiteral("12"));
    QTest::keyClicks(&box, QStringLiteral("-"));
    QTest::keyClicks(&box, QStringLiteral("."));
    QTest::keyClicks(&box, QStringLiteral("8"));
    EXPECT_EQ(box.text(), QStringLiteral("128"));
}

TEST(CFFloatFormatter, ValuesClampAndOnePointIsAllowed)
{
    CFFloatFormatter formatter;
    formatter.setMinMumFloatValue(1.0f);
    formatter.setMaxMumFloatValue(60.0f);
    // Only the upper limit clamps here: 75 becomes 60, but 0.5, below the minimum of 1, gives no
    // value, unlike the integer formatter.
    const struct {
        const char* text;
        std::optional<float> value;
    } rows[] = {{"75", 60.0f},      {"23.976", 23.976f}, {"0.5", std::nullopt},
                {"", std::nullopt}, {"1.5", 1.5f},       {"2x", std::nullopt}};
    for (const auto& row : rows) {
        EXPECT_EQ(formatter.valueForString(QLatin1String(row.text)), row.value) << row.text;
    }
    // An empty text has to pass, or the box could not be cleared before typing a new number.
    EXPECT_TRUE(formatter.isPartialStringValid(QString()));
    EXPECT_FALSE(formatter.isPartialStringValid(QStringLiteral("1.2.")));
    // Limits never set turn 30 into 16, as with the integers.
    EXPECT_EQ(CFFloatFormatter().valueForString(QStringLiteral("30")), 16.0f);

    QLineEdit box;
    box.setValidator(&formatter);
    // The second point is refused and the digits after it still go in, leaving "23.976".
    QTest::keyClicks(&box, QStringLiteral("23.9.76"));
    EXPECT_EQ(box.text(), QStringLiteral("23.976"));
}

TEST(CFResolutionAndFrameRateFormatters, TextsTheyTakeAndRefuse)
{
    CFResolutionFormatter resolution;
    // "0*720" may be typed but stands for no size; "1280**720" gives a size, yet its second star
    // is refused as a keystroke.
    const struct {
        const char* text;
        bool value;
        bool keystroke;
    } sizes[] = {{"1280*720", true, true},
                 {"0*720", false, true},
                 {"1280**720", true, false},
                 {"12a", false, false},
                 {"", false, true}};
    for (const auto& row : sizes) {
        EXPECT_EQ(resolution.valueForString(QLatin1String(row.text)).has_value(), row.value) << row.text;
        EXPECT_EQ(resolution.isPartialStringValid(QLatin1String(row.text)), row.keystroke) << row.text;
    }

    CFFrameRateFormatter rate;
    // Reading is more lenient than typing here: "2.9.7" and "30 fpx" give a value but may not be
    // typed.
    const struct {
        const char* text;
        bool value;
        bool keystroke;
    } rates[] = {{"29.97 fps", true, true}, {"29.97", true, true}, {"", true, true},
                 {"2.9.7", true, false},    {"-5", false, false},  {"30 fpx", true, false}};
    for (const auto& row : rates) {
        EXPECT_EQ(rate.valueForString(QLatin1String(row.text)).has_value(), row.value) << row.text;
        EXPECT_EQ(rate.isPartialStringValid(QLatin1String(row.text)), row.keystroke) << row.text;
    }
    // A null string has no value, although the empty string in the table has one.
    EXPECT_EQ(rate.valueForString(QString()), std::nullopt);
}
