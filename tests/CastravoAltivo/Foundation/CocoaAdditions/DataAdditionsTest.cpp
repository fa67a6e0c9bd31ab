/*
 * Checks Base64 encoding and decoding and the comparison of leading and trailing bytes. Decoding
 * is tried on a table of irregular texts, encoding on sizes that fall on and just past a line end.
 * A round trip then joins the two over 200 sizes, with Qt's own encoder as the reference.
 */
#include "Foundation/CocoaAdditions/DataAdditions.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace DataAdditions;

TEST(DataAdditions, DecodingEdgeCases)
{
    const std::vector<std::pair<QString, QByteArray>> cases{
        {QStringLiteral("QUJD"), QByteArrayLiteral("ABC")},
        {QStringLiteral("QQ"), QByteArray()}, // incomplete group without padding
        {QStringLiteral("QQ=="), QByteArrayLiteral("A")},
        {QStringLiteral("QUI="), QByteArrayLiteral("AB")},
        {QStringLiteral("QUJDQQ"), QByteArrayLiteral("ABC")},            // the unpadded tail is dropped
        {QStringLiteral("Q=="), QByteArray()},                           // a lone character holds no byte
        {QStringLiteral("QU\nJD\r\n Q*Q=="), QByteArrayLiteral("ABCA")}, // non-alphabet bytes skipped
        {QStringLiteral("QQ==QUJD"), QByteArrayLiteral("A")},            // the first "=" ends decoding
        {QStringLiteral("QUJDé"), QByteArray()},                         // not ASCII
        {QString(), QByteArray()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(dataWithBase64EncodedString(text), expected) << qPrintable(text);
    }
}

TEST(DataAdditions, EncodingWithLineLength)
{
    // 57 bytes are 19 groups of three and give 19 * 4 = 76 characters, exactly one line. A full
    // line gets its line feed even at the end, hence 77.
    const QByteArray bytes57(57, '\x5A');
    const QString lines57 = base64EncodingWithLineLength(bytes57, 76);
    EXPECT_EQ(lines57.size(), 77);
    EXPECT_EQ(lines57.indexOf(QLatin1Char('\n')), 76);

    // 60 bytes give 80 characters: 76, a line feed and 4 more make 81. The short last line is not
    // closed by a line feed.
    const QString lines60 = base64EncodingWithLineLength(QByteArray(60, '\x01'), 76);
    EXPECT_EQ(lines60.size(), 81);
    EXPECT_EQ(lines60.indexOf(QLatin1Char('\n')), 76);
    EXPECT_EQ(lines60.count(QLatin1Char('\n')), 1);

    // Lines are the length rounded up to whole groups of four.
    const QStringList lines = base64EncodingWithLineLength(QByteArray(30, 'x'), 5).split(QLatin1Char('\n'));
    // 30 bytes encode to 40 characters, and a requested length of 5 is rounded up to 8.
    EXPECT_EQ(lines.size(), 6); // five lines of 8 and an empty tail after the closing line feed
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines.at(i).size(), 8);
    }

    EXPECT_EQ(base64Encoding(QByteArrayLiteral("A")), QStringLiteral("QQ=="));
    EXPECT_EQ(base64Encoding(QByteArrayLiteral("AB")), QStringLiteral("QUI="));
    EXPECT_EQ(base64Encoding(QByteArray()), QStringLiteral(""));
}

TEST(DataAdditions, RoundTripOfEveryTailLength)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    // Sizes 0 to 199 pass through the three remainders modulo 3, and so through no padding, "=="
    // and "=".
    for (int size = 0; size < 200; ++size) {
        QByteArray data(size, Qt::Uninitialized);
        for (char& c : data) {
            c = char(random.bounded(256));
        }
        const QString encoded = base64Encoding(data);
        ASSERT_EQ(encoded, QString::fromLatin1(data.toBase64())) << size;
        // The encoded text is broken into lines of 64, so the decoder must also skip the line
        // feeds to get the data back.
        ASSERT_EQ(dataWithBase64EncodedString(base64EncodingWithLineLength(data, 64)), data) << size;
    }
}

TEST(DataAdditions, PrefixAndSuffixBytes)
{
    // The literal macro takes the length from the array, so the leading zero byte does not end the
    // data.
    const QByteArray data = QByteArrayLiteral("\x00\x01RIFFdata");
    EXPECT_TRUE(hasPrefixBytes(data, "\x00\x01R", 3));
    EXPECT_FALSE(hasPrefixBytes(data, "\x01", 1));
    EXPECT_TRUE(hasSuffixBytes(data, "data", 4));
    // "dat" does occur near the end, but one byte too early to be the suffix.
    EXPECT_FALSE(hasSuffixBytes(data, "dat", 3));
    // A null pointer or a length of zero counts as no match, not as a trivially true one.
    EXPECT_FALSE(hasPrefixBytes(data, nullptr, 3));
    EXPECT_FALSE(hasPrefixBytes(data, "\x00", 0));
    // Data shorter than the suffix must be refused before any bytes are compared from its end.
    EXPECT_FALSE(hasSuffixBytes(QByteArrayLiteral("ta"), "data", 4));
}
