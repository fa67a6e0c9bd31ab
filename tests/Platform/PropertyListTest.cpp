/*
 * Checks the conversion between QVariant trees and property lists, in memory and through files.
 * One sample tree and one matching checker serve the round-trip and file tests, so a new entry in
 * the sample needs a check beside it. Other tests feed damaged or NUL-holding bytes to the reader,
 * which answers with an invalid QVariant, and unwritable values to the writer, which answers with
 * empty data or false. The binary writer is further compared with an outside tool and pushed over
 * the sizes where its field widths change.
 */
#include "Platform/PropertyList.h"

#include "support/PlistTestData.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Covers the value types with cases that are easy to lose: a number too big for 32 bits (1 << 40),
// text outside ASCII, and a blob that starts with NUL and therefore needs its length of 3 given.
// The date has whole seconds because the XML form has no place for a fraction.
QVariantMap sample()
{
    return QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Clip é ✓")},
        {QStringLiteral("count"), 42},
        {QStringLiteral("negative"), -7},
        {QStringLiteral("big"), qlonglong(1) << 40},
        {QStringLiteral("ratio"), 1.5},
        {QStringLiteral("on"), true},
        {QStringLiteral("off"), false},
        {QStringLiteral("when"), QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8), Qt::UTC)},
        {QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("x"), 3.25}}}},
        {QStringLiteral("empty"), QVariantMap()},
    };
}

// A failed ASSERT here leaves only this helper, not the calling test, which goes on with its next
// statement.
void expectSample(const QVariant& value)
{
    const QVariantMap read = value.toMap();
    ASSERT_EQ(read.size(), sample().size());
    EXPECT_EQ(read.value(QStringLiteral("name")).toString(), QStringLiteral("Clip é ✓"));
    EXPECT_EQ(read.value(QStringLiteral("count")).toLongLong(), 42);
    EXPECT_EQ(read.value(QStringLiteral("negative")).toLongLong(), -7);
    EXPECT_EQ(read.value(QStringLiteral("big")).toLongLong(), qlonglong(1) << 40);
    EXPECT_EQ(read.value(QStringLiteral("ratio")).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(read.value(QStringLiteral("ratio")).toDouble(), 1.5);
    EXPECT_EQ(read.value(QStringLiteral("on")).typeId(), QMetaType::Bool);
    EXPECT_TRUE(read.value(QStringLiteral("on")).toBool());
    EXPECT_FALSE(read.value(QStringLiteral("off")).toBool());
    EXPECT_EQ(read.value(QStringLiteral("when")).toDateTime(), sample().value(QStringLiteral("when")).toDateTime());
    EXPECT_EQ(read.value(QStringLiteral("blob")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    const QVariantList list = read.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(1).toString(), QStringLiteral("two"));
    EXPECT_DOUBLE_EQ(list.at(2).toMap().value(QStringLiteral("x")).toDouble(), 3.25);
    // toMap() gives an empty map for a missing key too, so only the type shows that the empty
    // dictionary survived.
    EXPECT_EQ(read.value(QStringLiteral("empty")).typeId(), QMetaType::QVariantMap);
}

TEST(PropertyList, RoundTripsEveryTypeInBothFormats)
{
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const QByteArray data = PropertyList::toData(sample(), format);
        ASSERT_FALSE(data.isEmpty());
        // Comparing the two conditions checks both formats at once: the binary data must carry the
        // header and the XML must not.
        EXPECT_EQ(data.startsWith("bplist00"), format == PropertyList::Format::Binary);
        expectSample(PropertyList::fromData(data));
    }
    // Binary dates are seconds from the start of 2001 held as a double, so 250 ms can survive
    // there, and the 1990 date tests a negative count.
    const QDateTime precise(QDate(2024, 3, 5), QTime(6, 7, 8, 250), Qt::UTC);
    const QVariantList dates{precise, QDateTime(QDate(1990, 12, 31), QTime(23, 59, 59), Qt::UTC)};
    EXPECT_EQ(PropertyList::fromData(PropertyList::toData(dates, PropertyList::Format::Binary)).toList(), dates);
}

TEST(PropertyList, BadInputGivesEmptyResult)
{
    const QByteArray binary = PropertyList::toData(sample(), PropertyList::Format::Binary);
    const QByteArray xml = PropertyList::toData(sample(), PropertyList::Format::Xml);
    // The inputs fail at different depths: nothing at all, no list, lists cut in half, a header
    // with a single byte after it, a header whose trailer is all 0xff and so gives impossible
    // sizes and offsets, and a key without a value.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("hello, not a plist"),
        binary.left(binary.size() / 2),
        binary.left(9),
        xml.left(xml.size() / 2),
        QByteArray("bplist00") + QByteArray(64, '\xff'),
        QByteArray("<plist><dict><key>a</key></plist>"),
    };
    for (const QByteArray& data : cases) {
        EXPECT_FALSE(PropertyList::fromData(data).isValid()) << data.left(40).toHex().constData();
    }
}

// Strings holding NUL abort the process inside libplist's getters; they are refused instead.
TEST(PropertyList, StringsHoldingNulAreRefusedWithoutAborting)
{
    // "#" stands for the NUL.
    const QByteArray xml = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"
                                      "<string>x#y</string></dict></plist>")
                               .replace('#', '\0');
    // The NUL is put in afterwards because a QByteArray built from a plain C string would end at
    // it. The replacement hits each "#", so the text may hold no other one.
    const QByteArray xmlKey = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a#b</key>"
                                         "<string>xy</string></dict></plist>")
                                  .replace('#', '\0');
    // In the binary objects the high half of the marker is the type, 5 for ASCII and 6 for
    // big-endian UTF-16, and the low half is the count of characters. So 0x53 is followed by 3
    // bytes and 0x62 by 2 units, or 4 bytes. Literals such as "\x51" "a" are split because the hex
    // escape would otherwise take in the letter.
    const QByteArray cases[] = {
        xml,
        xmlKey,
        QByteArray("<plist><string>x&#0;y</string></plist>"),
        PlistTest::binaryDict(QByteArray("\x51" "a", 2), QByteArray("\x53" "x\0y", 4)),         // ASCII value
        PlistTest::binaryDict(QByteArray("\x51" "a", 2), QByteArray("\x62\0x\0\0", 5)),       // UTF-16 value
        PlistTest::binaryDict(QByteArray("\x62\0a\0\0", 5), QByteArray("\x52" "xy", 3)),      // UTF-16 key
        PlistTest::binaryDict(QByteArray("\x52" "a\0", 3), QByteArray("\x52" "xy", 3)),         // ASCII key
        PlistTest::headerOffsetKey(),                                                       // key inside the header
    };
    for (const QByteArray& data : cases) {
        EXPECT_FALSE(PropertyList::fromData(data).isValid()) << data.toHex().constData();
    }
    // The same lists without the NUL read as they should, so the fixtures are real property lists.
    EXPECT_EQ(PropertyList::fromData(PlistTest::binaryDict(QByteArray("\x51" "a", 2), QByteArray("\x62\0x\0y", 5))),
              QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("xy")}}));
    // The copy is needed because replace() changes the array in place and xml is const.
    EXPECT_EQ(PropertyList::fromData(QByteArray(xml).replace('\0', 'z')),
              QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("xzy")}}));
}

TEST(PropertyList, FileWriteIsAtomicAndKeepsOldFileOnFailure)
{
    const QString path = TestHome::path() + QStringLiteral("/nested/folder/list.plist");
    // The folders "nested/folder" are not made by the test, so the write has to create them.
    ASSERT_TRUE(PropertyList::writeFile(path, sample()));
    expectSample(PropertyList::readFile(path));

    // A value with no property-list form: nothing is written, the old file stays.
    QObject object;
    // A QObject pointer fits in a QVariant but has no counterpart in a property list, which makes
    // the conversion fail after a good file is already in place.
    const QVariantMap unwritable{{QStringLiteral("object"), QVariant::fromValue(&object)}};
    EXPECT_FALSE(PropertyList::writeFile(path, unwritable));
    expectSample(PropertyList::readFile(path));

    // A target whose folder is a plain file cannot be written.
    EXPECT_FALSE(PropertyList::writeFile(path + QStringLiteral("/inside"), sample()));
    EXPECT_FALSE(PropertyList::readFile(TestHome::path() + QStringLiteral("/missing.plist")).isValid());
}

// A round trip cannot show a mistake that reader and writer share, so an independent program reads
// the file here. It has to be installed and on the search path: if it cannot start,
// waitForFinished() returns false and the test fails.
TEST(PropertyList, BinaryOutputIsReadByPlistutil)
{
    const QString path = TestHome::path() + QStringLiteral("/outside.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, sample(), PropertyList::Format::Binary));
    QProcess tool;
    tool.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    const QByteArray xml = tool.readAllStandardOutput();
    EXPECT_TRUE(xml.contains("<key>name</key>"));
    EXPECT_TRUE(xml.contains("<integer>42</integer>"));
    EXPECT_TRUE(xml.contains("<date>2024-03-05T06:07:08Z</date>"));
}

// The binary writer's widths change with size: counts past 14, references past 255 and 65,535
// objects, offsets past 64 KiB, and numbers at the edges of each integer width.
TEST(PropertyList, BinaryKeepsLargeTreesAndEdgeValues)
{
    // Each record adds a dictionary, a number and a text of its own, so 70,000 records make over
    // 210,000 objects and references need more than two bytes.
    QVariantList many;
    for (int i = 0; i < 70000; ++i) {
        many.append(QVariantMap{{QStringLiteral("n"), i}, {QStringLiteral("name"), QStringLiteral("item %1").arg(i)}});
    }
    // These 303 characters include some outside ASCII, so the text is stored as UTF-16, and its
    // count no longer fits in one byte.
    const QString longText = QString(300, QChar(u'é')) + QStringLiteral("end");
    // The checks below address these entries by position, with the integers at 0 to 7, so a new
    // entry belongs at the end unless the indexes move with it.
    const QVariantList edges{qlonglong(255),
                             qlonglong(256),
                             qlonglong(65535),
                             qlonglong(65536),
                             qlonglong(0xFFFFFFFFll),
                             qlonglong(0x100000000ll),
                             std::numeric_limits<qlonglong>::min(),
                             std::numeric_limits<qlonglong>::max(),
                             QString(20, QChar(u'a')),
                             longText,
                             QByteArray(40000, 'x'),
                             QVariant::fromValue(PlistUid{70000}),
                             QVariantList(),
                             QStringList{QStringLiteral("a"), QStringLiteral("a")}};
    const QVariantMap tree{{QStringLiteral("many"), many}, {QStringLiteral("edges"), edges}};
    const QByteArray data = PropertyList::toData(tree, PropertyList::Format::Binary);
    const QVariantMap read = PropertyList::fromData(data).toMap();
    ASSERT_EQ(read.size(), 2);
    const QVariantList readMany = read.value(QStringLiteral("many")).toList();
    ASSERT_EQ(readMany.size(), many.size());
    EXPECT_EQ(readMany.at(69999).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("item 69999"));
    EXPECT_EQ(readMany.at(300).toMap().value(QStringLiteral("n")).toLongLong(), 300);
    const QVariantList readEdges = read.value(QStringLiteral("edges")).toList();
    ASSERT_EQ(readEdges.size(), edges.size());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(readEdges.at(i).toLongLong(), edges.at(i).toLongLong()) << i;
    }
    EXPECT_EQ(readEdges.at(8).toString(), edges.at(8).toString());
    EXPECT_EQ(readEdges.at(9).toString(), longText);
    EXPECT_EQ(readEdges.at(10).toByteArray(), edges.at(10).toByteArray());
    // 70000 is past 65,535, so the UID needs more than two bytes; a narrower field would return
    // another number.
    EXPECT_EQ(readEdges.at(11).value<PlistUid>().value, 70000u);
    EXPECT_TRUE(readEdges.at(12).toList().isEmpty());
    // Both equal texts must come back as separate entries even though they can share one stored
    // object.
    EXPECT_EQ(readEdges.at(13).toStringList(), edges.at(13).toStringList());
    // Equal texts are stored once: 70,000 records repeat two keys.
    EXPECT_LT(data.size(), 70000 * 52);
}

// A NUL in a text is where the text ends, as before: written whole it would make the list unreadable.
TEST(PropertyList, BinaryWriterEndsTextsAtNulAndRefusesAbsurdNesting)
{
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(PropertyList::fromData(PropertyList::toData(QVariantList{withNul}, PropertyList::Format::Binary)),
              QVariant(QVariantList{QStringLiteral("ab")}));
    // Each pass wraps the previous value in another list, giving 600 levels around the number 1.
    // Empty data is the writer's sign of refusal.
    QVariant deep = 1;
    for (int i = 0; i < 600; ++i) {
        deep = QVariantList{deep};
    }
    EXPECT_TRUE(PropertyList::toData(deep, PropertyList::Format::Binary).isEmpty());
}


} // namespace
