/*
 * Tests how values are shortened and escaped before they are logged. Text goes through capped,
 * which cuts it at a limit and appends the full length, and raw bytes go through escapedBytes,
 * which also turns invalid UTF-8 into visible \x escapes. Both tests use tables of input, limit
 * and expected text, then finish with a megabyte of input to check that the default limit holds.
 */
#include "Basterra/LoggedValue.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggedValue, LongValuesAreCutWithTheirLengthAndShortOnesKept)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xac"); // two UTF-16 units
    // Lengths count UTF-16 units. "ab" plus the emoji is 4 units, so a limit of 3 would split the
    // surrogate pair; the cut moves back to "ab" and the marker still reports 4.
    const struct {
        QString value;
        qsizetype max;
        QString logged;
    } cases[] = {
        {QStringLiteral("clip.mp4"), 300, QStringLiteral("clip.mp4")},
        {QString(300, QLatin1Char('a')), 300, QString(300, QLatin1Char('a'))},
        {QString(301, QLatin1Char('a')), 300,
         QString(300, QLatin1Char('a')) + QStringLiteral("…[cut, 301 characters]")},
        {QStringLiteral("ab") + emoji, 3, QStringLiteral("ab…[cut, 4 characters]")}, // never half a character
        {QString(), 300, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoggedValue::capped(c.value, c.max), c.logged) << c.value.left(20).toStdString();
    }
    const QString megabyte(1024 * 1024, QLatin1Char('t'));
    // The 40 extra characters leave room for the cut marker, which takes 26 for this length.
    EXPECT_LE(LoggedValue::capped(megabyte).size(), LoggedValue::kMaxCharacters + 40);
}

TEST(LoggedValue, BytesThatAreNoTextAreEscaped)
{
    // The row with a zero byte gives its length, since a plain literal would end there. Its
    // literal is in two pieces because "\x00b" would be read as a single escape.
    const struct {
        QByteArray bytes;
        // The limit counts characters written, not bytes read: at 8, two escapes of four
        // characters fit and the other three bytes are cut.
        qsizetype max;
        QString logged;
    } cases[] = {
        {"pageUrl=https://example.com", 300, QStringLiteral("pageUrl=https://example.com")},
        {"caf\xc3\xa9 \xf0\x9f\x8e\xac", 300, QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xac")},
        {QByteArray("a\xff\x00"
                    "b",
                    4),
         300, QStringLiteral("a\\xff") + QChar(0) + QStringLiteral("b")},
        {"\xc3", 300, QStringLiteral("\\xc3")},                            // a character cut short
        {"\xc0\xaf", 300, QStringLiteral("\\xc0\\xaf")},                   // an overlong slash
        {"\xed\xa0\x80", 300, QStringLiteral("\\xed\\xa0\\x80")},          // a lone surrogate
        {"\xf4\x90\x80\x80", 300, QStringLiteral("\\xf4\\x90\\x80\\x80")}, // beyond U+10FFFF
        {"\x80\x80\x80\x80\x80", 8, QStringLiteral("\\x80\\x80…[cut, 5 bytes]")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoggedValue::escapedBytes(c.bytes, c.max), c.logged) << c.bytes.toHex().constData();
    }
    // Only what fits is looked at: a megabyte of junk is cheap and short.
    EXPECT_LE(LoggedValue::escapedBytes(QByteArray(1024 * 1024, '\xfe')).size(), LoggedValue::kMaxCharacters + 40);
}

} // namespace
