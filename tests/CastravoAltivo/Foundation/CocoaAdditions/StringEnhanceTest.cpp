/*
 * Checks the string helpers by feeding each one literal text and comparing the result with a
 * hand-worked value. No state passes between the tests, so they can run in any order. Many rows
 * pin down null, empty or malformed input, because the helpers then give a plain answer (the input
 * unchanged, false, zero or an invalid date) instead of failing. Where one rule needs several
 * examples, the rows sit in a table and a loop prints part of the input when a row fails.
 */
#include "Foundation/CocoaAdditions/StringEnhance.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace StringEnhance;

TEST(StringEnhance, FourCharCodes)
{
    const uint32_t mp4a = (uint32_t('m') << 24) | (uint32_t('p') << 16) | (uint32_t('4') << 8) | uint32_t('a');
    EXPECT_EQ(fourCharCode(QStringLiteral("mp4a")), mp4a);
    EXPECT_EQ(stringWithFourCharCode(mp4a), QStringLiteral("mp4a"));
    // Short text fills the code from the high byte down and leaves the rest zero: 'a' is 0x61 and
    // 'b' is 0x62, giving 0x61620000. Longer text is cut after four characters.
    EXPECT_EQ(fourCharCode(QStringLiteral("ab")), 0x61620000u);
    EXPECT_EQ(fourCharCode(QStringLiteral("mp4a-long")), mp4a);
    EXPECT_EQ(fourCharCode(QString()), 0u);
    // A byte above 0x7F maps to the character of the same number, so 0xFF becomes U+00FF and is
    // not dropped or read as UTF-8.
    EXPECT_EQ(stringWithFourCharCode(0xFF414243u), QStringLiteral("\u00FF"
                                                                  "ABC"));
}

TEST(StringEnhance, Trimming)
{
    EXPECT_EQ(trim(QStringLiteral(" \t\n a b \r\n")), QStringLiteral("a b"));
    // One call removes one copy of the suffix, so "abcabc" keeps its first "abc". A partial match
    // such as the final "ab" in the next row removes nothing.
    EXPECT_EQ(trimEnd(QStringLiteral("abcabc"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(trimEnd(QStringLiteral("abcab"), QStringLiteral("abc")), QStringLiteral("abcab"));
    EXPECT_EQ(trimStart(QStringLiteral("abcabc"), QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(trimStart(QStringLiteral("xabc"), QStringLiteral("abc")), QStringLiteral("xabc"));
    EXPECT_EQ(trimStart(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    // Quotes inside the text go too, not just the outer pair.
    EXPECT_EQ(trimQuotedString(QStringLiteral("\"a\" \"b\"")), QStringLiteral("a b"));
}

TEST(StringEnhance, Splitting)
{
    const QString text = QStringLiteral("x<a>1</a><a>2</a>");
    // The result is the text after the first start marker, up to the next end marker. The second
    // row shows that the end search begins behind the start marker: with "</a>" as both, the
    // result runs from the first to the second and gives "<a>2". A marker that is absent or null
    // returns the whole text.
    const std::vector<std::pair<std::pair<QString, QString>, QString>> between{
        {{QStringLiteral("<a>"), QStringLiteral("</a>")}, QStringLiteral("1")},
        {{QStringLiteral("</a>"), QStringLiteral("</a>")}, QStringLiteral("<a>2")},
        {{QStringLiteral("<b>"), QStringLiteral("</a>")}, text},
        {{QStringLiteral("<a>"), QStringLiteral("</b>")}, text},
        {{QString(), QStringLiteral("</a>")}, text},
        {{QStringLiteral("<a>"), QString()}, text},
    };
    for (const auto& [markers, expected] : between) {
        EXPECT_EQ(split(text, markers.first, markers.second), expected) << qPrintable(markers.first);
    }

    // Adjacent and trailing separators yield empty entries, so "a,,b," has four parts. Callers
    // that index into the list depend on this.
    EXPECT_EQ(split(QStringLiteral("a,,b,"), QStringLiteral(",")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(split(QStringLiteral("a,b"), QString()), QStringList{QStringLiteral("a,b")});
    EXPECT_EQ(split(QStringLiteral("a,b"), QStringLiteral("")), QStringList{QStringLiteral("a,b")});
}

TEST(StringEnhance, MatchingAndComparing)
{
    // A null or empty needle is never found here, unlike QString::contains, which finds an empty
    // string in any text.
    EXPECT_FALSE(contains(QStringLiteral("abc"), QString()));
    EXPECT_FALSE(contains(QStringLiteral("abc"), QStringLiteral("")));
    EXPECT_TRUE(contains(QStringLiteral("abc"), QStringLiteral("bc")));

    EXPECT_TRUE(isMatch(QStringLiteral("abc123"), QStringLiteral("[a-z]+\\d+")));
    EXPECT_FALSE(isMatch(QStringLiteral("abc123x"), QStringLiteral("[a-z]+\\d+"))); // whole text only
    EXPECT_FALSE(isMatch(QStringLiteral("abc"), QString()));
    // A pattern that does not compile counts as no match.
    EXPECT_FALSE(isMatch(QStringLiteral("abc"), QStringLiteral("(unclosed")));

    // strCompare ignores case and surrounding white space, while inCaseCompare ignores case only.
    // Both answer false for an empty string against a null one, although QString's own == treats
    // those as equal.
    EXPECT_TRUE(strCompare(QStringLiteral("  MP4 "), QStringLiteral("mp4\n")));
    EXPECT_FALSE(strCompare(QStringLiteral(""), QString()));
    EXPECT_TRUE(inCaseCompare(QStringLiteral("Title"), QStringLiteral("tITLE")));
    EXPECT_FALSE(inCaseCompare(QStringLiteral("Title "), QStringLiteral("title")));
    EXPECT_FALSE(inCaseCompare(QStringLiteral(""), QString()));

    EXPECT_TRUE(startsWith(QStringLiteral("HTTP://x"), QStringLiteral("http")));
    EXPECT_FALSE(startsWith(QStringLiteral("abc"), QString()));

    EXPECT_TRUE(hasChineseChar(QStringLiteral("中文")));
    // One character outside the Chinese range is enough for false, so the test is for all
    // characters, not for at least one.
    EXPECT_FALSE(hasChineseChar(QStringLiteral("中a")));
    EXPECT_FALSE(hasChineseChar(QString()));
}

TEST(StringEnhance, SmallTransforms)
{
    // The emoji takes two UTF-16 units. Reversing unit by unit would swap its surrogates and break
    // it, so the pair has to move as a whole.
    EXPECT_EQ(stringReverse(QStringLiteral("ab\U0001F600c")), QStringLiteral("c\U0001F600ba"));
    // The digits come from the UTF-8 bytes, in upper case: 'a' is 61 and 'é' is C3 A9.
    EXPECT_EQ(hexString(QStringLiteral("aé")), QStringLiteral("61C3A9"));
    EXPECT_EQ(hexString(QString()), QStringLiteral(""));
    EXPECT_TRUE(isOSOfLionLater());

    // Exactly one slash joins the parts, whether neither or both bring one. An empty part adds no
    // slash, so a relative name does not turn into an absolute path.
    const std::vector<std::pair<std::pair<QString, QString>, QString>> paths{
        {{QStringLiteral("/a"), QStringLiteral("b")}, QStringLiteral("/a/b")},
        {{QStringLiteral("/a/"), QStringLiteral("/b")}, QStringLiteral("/a/b")},
        {{QStringLiteral("/"), QStringLiteral("b")}, QStringLiteral("/b")},
        {{QStringLiteral(""), QStringLiteral("b")}, QStringLiteral("b")},
        {{QStringLiteral("/a"), QString()}, QStringLiteral("/a")},
    };
    for (const auto& [parts, expected] : paths) {
        EXPECT_EQ(pathCombine(parts.first, parts.second), expected) << qPrintable(parts.first);
    }
}

TEST(StringEnhance, DateValueFindsTheLastDate)
{
    // The hour defaults to 12 because a date found without a time is expected at local noon.
    const auto local = [](int y, int m, int d, int h = 12, int min = 0, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
    };
    // The last valid date in the text wins, whatever its format. Slashed dates read month first,
    // so 3/5/2024 is 5 March. An impossible day such as 30 February is passed over, while an
    // impossible time such as 25:00 drops only the time and leaves the date at noon.
    const std::vector<std::pair<QString, QDateTime>> cases{
        {QStringLiteral("uploaded 2024-03-05"), local(2024, 3, 5)},
        {QStringLiteral("at 2024-03-05 14:30:15 local"), local(2024, 3, 5, 14, 30, 15)},
        {QStringLiteral("2024-03-05T14:30:15Z"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15), QTimeZone::utc())},
        {QStringLiteral("2024-03-05T14:30+02:00"), QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone(2 * 3600))},
        {QStringLiteral("from Jan 2, 2020 to 5 March 2021"), local(2021, 3, 5)},
        {QStringLiteral("Sept 9th, 2019 then 2019/10/11"), local(2019, 10, 11)},
        {QStringLiteral("on 3/5/2024."), local(2024, 3, 5)},
        {QStringLiteral("2023-02-30 is no date, 2023-02-28 is"), local(2023, 2, 28)},
        {QStringLiteral("shot 2024-03-05 25:00"), local(2024, 3, 5)},
        {QStringLiteral("version 1.2.3, 12345-67-89"), QDateTime()},
        {QString(), QDateTime()},
    };
    for (const auto& [text, expected] : cases) {
        const QDateTime found = dateValue(text);
        // Validity is compared on its own, so rows that expect no date stop here. The == below
        // compares moments in time, not the zone each value is stored in.
        EXPECT_EQ(found.isValid(), expected.isValid()) << qPrintable(text);
        if (expected.isValid()) {
            EXPECT_EQ(found, expected) << qPrintable(text) << " gave " << qPrintable(found.toString(Qt::ISODate));
        }
    }
}
