/*
 * Checks helpers for lists, maps, bytes and integers against small literal inputs. Maps are
 * written as binary and XML property lists and read back through the data helpers, so writer and
 * readers are tested as a pair. The old-style strings format is parsed on its own, with escapes,
 * comments and broken input. Integers go through an in-memory buffer, which shows both the stored
 * byte order and what a read past the end answers.
 */
#include "Foundation/CocoaAdditions/ArrayEnhance.h"
#include "Foundation/CocoaAdditions/DataEnhance.h"
#include "Foundation/CocoaAdditions/DictionaryEnhance.h"
#include "Foundation/CocoaAdditions/FileHandleIntReaderWriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(ArrayEnhance, FirstFindAndTrim)
{
    // An empty variant list answers with an invalid QVariant, an empty string list with a null
    // QString.
    EXPECT_FALSE(ArrayEnhance::firstObject(QVariantList{}).isValid());
    EXPECT_TRUE(ArrayEnhance::firstObject(QStringList{}).isNull());
    EXPECT_EQ(ArrayEnhance::firstObject(QVariantList{3, 4}), QVariant(3));

    // A three-way comparison: a negative result puts a before b, zero makes them equal. The
    // lengths here are 3, 1 and 1, so "a" and "b" tie.
    const auto byLength = [](const QString& a, const QString& b) { return int(a.size() - b.size()); };
    EXPECT_EQ(
        ArrayEnhance::find(QStringList{QStringLiteral("ccc"), QStringLiteral("a"), QStringLiteral("b")}, byLength),
        QStringLiteral("a")); // the first of equal smallest
    EXPECT_TRUE(ArrayEnhance::find(QStringList{}, byLength).isNull());
    EXPECT_EQ(ArrayEnhance::find(QVariantList{5, 2, 9},
                                 [](const QVariant& a, const QVariant& b) { return a.toInt() - b.toInt(); }),
              QVariant(2));

    // " \n" holds only white space and QString() is null, so both leave nothing after trimming and
    // are dropped; four entries become two.
    EXPECT_EQ(ArrayEnhance::trimObject({QStringLiteral(" a "), QStringLiteral(" \n"), QString(), QStringLiteral("b")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(DictionaryEnhance, MissingArgumentsAndPropertyLists)
{
    QVariantMap map;
    // A null key or an invalid value leaves the map untouched, so both calls together still give
    // an empty map.
    DictionaryEnhance::setKey(map, QString(), 1);
    DictionaryEnhance::setKey(map, QStringLiteral("k"), QVariant());
    EXPECT_TRUE(map.isEmpty());
    DictionaryEnhance::setKey(map, QStringLiteral("k"), 1);
    DictionaryEnhance::setKey(map, QStringLiteral("name"), QStringLiteral("clip"));
    EXPECT_TRUE(DictionaryEnhance::containsKey(map, QStringLiteral("k")));
    EXPECT_FALSE(DictionaryEnhance::containsKey(map, QString()));

    const QByteArray binary = DictionaryEnhance::toBinData(map);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    // The binary form must be readable both by its own reader and by fromData, which also takes
    // the XML form below.
    EXPECT_EQ(DataEnhance::fromBinData(binary).toMap(), map);
    EXPECT_EQ(DataEnhance::fromData(binary).toMap(), map);

    const QByteArray xml = DictionaryEnhance::toXmlData(map);
    ASSERT_TRUE(xml.contains("<plist"));
    EXPECT_EQ(DataEnhance::fromData(xml).toMap(), map); // not a strings file: read as a property list
    EXPECT_FALSE(DataEnhance::fromXmlData(xml).isValid());
}

TEST(DataEnhance, StringsFileFormat)
{
    // The doubled backslashes leave escapes for the parser to resolve: it sees \U00e9, \" and
    // \101. The last is octal for 65, the letter A.
    const QByteArray text = "/* header */\n"
                            "\"Title\" = \"Caf\\U00e9 \\\"Noir\\\"\";\n"
                            "bare_key = value.with:chars; // trailing comment\n"
                            "\"alone\";\n"
                            "\"Title\" = \"second\\n\\101\";\n";
    const QVariant parsed = DataEnhance::fromXmlData(text);
    ASSERT_TRUE(parsed.isValid());
    // "Title" occurs twice and the later entry wins. An entry without "=" takes its key as its
    // value.
    const QVariantMap expected{{QStringLiteral("Title"), QStringLiteral("second\nA")},
                               {QStringLiteral("bare_key"), QStringLiteral("value.with:chars")},
                               {QStringLiteral("alone"), QStringLiteral("alone")}};
    EXPECT_EQ(parsed.toMap(), expected);
    // The first "Title" is overwritten in the map above, so the \U escape is checked separately
    // here.
    EXPECT_EQ(DataEnhance::fromXmlData("\"a\" = \"Caf\\U00e9\";").toMap().value(QStringLiteral("a")),
              QVariant(QStringLiteral("Café")));

    EXPECT_EQ(DataEnhance::fromXmlData(QByteArray()).toMap(), QVariantMap());
    // In order: no closing semicolon, no value, an unclosed quote, an unclosed comment, and the
    // byte 0xff, which cannot occur in UTF-8. fromData must refuse them as well.
    for (const QByteArray& bad : {QByteArray("\"a\" = \"b\""), QByteArray("\"a\" = ;"), QByteArray("\"open = 1;"),
                                  QByteArray("a = b; /* never closed"), QByteArray("\"a\" = \"\xff\";")}) {
        EXPECT_FALSE(DataEnhance::fromXmlData(bad).isValid()) << bad.constData();
        EXPECT_FALSE(DataEnhance::fromData(bad).isValid()) << bad.constData();
    }
}

TEST(FileHandleIntReaderWriter, LittleEndianAndShortReads)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    EXPECT_TRUE(FileHandleIntReaderWriter::writeInt(buffer, 0x01020304));
    EXPECT_TRUE(FileHandleIntReaderWriter::writeInt(buffer, -2));
    // The lowest byte comes first: 0x01020304 is stored as 04 03 02 01, and -2 in two's complement
    // as fe ff ff ff.
    EXPECT_EQ(buffer.data(), QByteArray("\x04\x03\x02\x01\xfe\xff\xff\xff", 8));

    // With only two bytes left for the third read, the missing high bytes count as zero: 34 12
    // gives 0x1234. The fourth read finds nothing and answers 0.
    buffer.write("\x34\x12", 2);
    buffer.seek(0);
    EXPECT_EQ(FileHandleIntReaderWriter::readInt32(buffer), 0x01020304);
    EXPECT_EQ(FileHandleIntReaderWriter::readInt32(buffer), -2);
    EXPECT_EQ(FileHandleIntReaderWriter::readInt32(buffer), 0x1234);
    EXPECT_EQ(FileHandleIntReaderWriter::readInt32(buffer), 0);

    QBuffer readOnly;
    // The data is set before opening, because QBuffer ignores setData while it is open.
    readOnly.setData("abcd");
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_FALSE(FileHandleIntReaderWriter::writeInt(readOnly, 1));
}
