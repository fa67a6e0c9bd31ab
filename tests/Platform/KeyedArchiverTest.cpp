/*
 * Checks that objects written by KeyedArchiver come back through KeyedUnarchiver, and that the
 * bytes follow the platform's keyed archive layout. Two sample classes write their fields under
 * string keys and read them back in a constructor that takes the unarchiver. The class name stored
 * with an object is looked up in KeyedClassRegistry, so the suite registers both classes before
 * its first test. Later tests leave the round trip: one reads the file with an outside tool, one
 * archives unregistered classes, and one feeds in damaged data.
 */
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedClassRegistry.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include "support/PlistTestData.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class Track : public KeyedCodable {
public:
    Track() = default;
    // Each key must match the one used in encodeWithCoder. A differing key raises no error here:
    // the field just reads as absent, which is what hasTitle is there to show.
    explicit Track(KeyedUnarchiver& coder)
        : title(coder.decodeStringForKey(QStringLiteral("title"))),
          seconds(coder.decodeInt32ForKey(QStringLiteral("seconds"))),
          bytes(coder.decodeInt64ForKey(QStringLiteral("bytes"))),
          rate(coder.decodeDoubleForKey(QStringLiteral("rate"))),
          favourite(coder.decodeBoolForKey(QStringLiteral("favourite"))),
          tags(coder.decodeValueForKey(QStringLiteral("tags"))),
          hasTitle(coder.containsValueForKey(QStringLiteral("title")))
    {
    }

    QString className() const override { return QStringLiteral("Track"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        // An empty title writes no key at all, which gives the round trip test a record with an
        // absent key.
        if (!title.isEmpty()) {
            coder.encodeString(title, QStringLiteral("title"));
        }
        coder.encodeInt32(seconds, QStringLiteral("seconds"));
        coder.encodeInt64(bytes, QStringLiteral("bytes"));
        coder.encodeDouble(rate, QStringLiteral("rate"));
        coder.encodeBool(favourite, QStringLiteral("favourite"));
        coder.encodeValue(tags, QStringLiteral("tags"));
    }

    QString title;
    int32_t seconds = 0;
    int64_t bytes = 0;
    double rate = 0;
    bool favourite = false;
    QVariant tags;
    // Not archived: it is set while decoding, and stays false on a Track built in a test.
    bool hasTitle = false;
};

class Album : public KeyedCodable {
public:
    Album() = default;
    explicit Album(KeyedUnarchiver& coder)
        : name(coder.decodeStringForKey(QStringLiteral("name"))),
          tracks(coder.decodeObjectsOfClassForKey<Track>(QStringLiteral("tracks"))),
          cover(std::dynamic_pointer_cast<Track>(coder.decodeObjectForKey(QStringLiteral("cover")))),
          byRole(coder.decodeObjectMapForKey(QStringLiteral("byRole")))
    {
    }

    QString className() const override { return QStringLiteral("Album"); }
    // Runs from the class itself to its root. The name "Collection" is not registered here;
    // reading still works because "Album" comes first and is.
    QStringList classHierarchy() const override
    {
        return {QStringLiteral("Album"), QStringLiteral("Collection"), QStringLiteral("NSObject")};
    }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeString(name, QStringLiteral("name"));
        coder.encodeObjects(tracks, QStringLiteral("tracks"));
        coder.encodeObject(cover.get(), QStringLiteral("cover"));
        // Built from tracks at each encoding, so a byRole set by hand is not written. The pointers
        // are borrowed and need to last only for this call. Two tracks with one title would share
        // a key, and the later would replace the earlier.
        QMap<QString, const KeyedCodable*> roles;
        for (const auto& track : tracks) {
            roles.insert(track->title, track.get());
        }
        coder.encodeObjectMap(roles, QStringLiteral("byRole"));
    }

    QString name;
    QList<std::shared_ptr<Track>> tracks;
    std::shared_ptr<Track> cover;
    // Filled by decoding only. The values keep the base type, so a reader has to cast them to get
    // at Track's fields.
    QMap<QString, std::shared_ptr<KeyedCodable>> byRole;
};

class KeyedArchiverTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The registry is shared by the process, so the
    // registrations outlast each single test.
    static void SetUpTestSuite()
    {
        KeyedClassRegistry::shared().registerClass<Track>(QStringLiteral("Track"));
        KeyedClassRegistry::shared().registerClass<Album>(QStringLiteral("Album"));
    }

    static std::shared_ptr<Track> track(const QString& title, int32_t seconds)
    {
        auto t = std::make_shared<Track>();
        t->title = title;
        t->seconds = seconds;
        // 2^35 is beyond 32 bits, so a size cut to 32 bits on the way would come back changed.
        t->bytes = (int64_t(1) << 35) + seconds;
        t->rate = 29.97;
        // Odd seconds give true, even ones false: 545 is a favourite and 10 is not, so both values
        // go through the archive.
        t->favourite = seconds % 2 == 1;
        // Mixes a string, a list of numbers and a date inside one map, to cover nested values as
        // well as plain ones.
        t->tags = QVariantMap{{QStringLiteral("genre"), QStringLiteral("jazz")},
                              {QStringLiteral("years"), QVariantList{1959, 1961}},
                              {QStringLiteral("added"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)}};
        return t;
    }
};

TEST_F(KeyedArchiverTest, RootArrayRoundTrip)
{
    // The second track has an empty title, so its "title" key is left out.
    QList<std::shared_ptr<Track>> tracks{track(QStringLiteral("So What"), 545), track(QString(), 10)};
    const QByteArray data = KeyedArchiver::archivedDataWithRootObjects(tracks);
    ASSERT_TRUE(data.startsWith("bplist00"));

    const auto read = KeyedUnarchiver::unarchiveObjectsOfClass<Track>(data);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0]->title, QStringLiteral("So What"));
    EXPECT_TRUE(read[0]->hasTitle);
    EXPECT_EQ(read[0]->seconds, 545);
    EXPECT_EQ(read[0]->bytes, (int64_t(1) << 35) + 545);
    EXPECT_DOUBLE_EQ(read[0]->rate, 29.97);
    EXPECT_TRUE(read[0]->favourite);
    const QVariantMap tags = read[0]->tags.toMap();
    EXPECT_EQ(tags.value(QStringLiteral("genre")).toString(), QStringLiteral("jazz"));
    // Integers come back as 64-bit values whatever their type was, hence qlonglong where track()
    // put plain ints.
    EXPECT_EQ(tags.value(QStringLiteral("years")).toList(), (QVariantList{qlonglong(1959), qlonglong(1961)}));
    EXPECT_EQ(tags.value(QStringLiteral("added")).toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // An absent key reads as empty, and is known to be absent.
    EXPECT_TRUE(read[1]->title.isEmpty());
    EXPECT_FALSE(read[1]->hasTitle);
    EXPECT_FALSE(read[1]->favourite);
}

TEST_F(KeyedArchiverTest, TenThousandRecordsComeBackAsArchived)
{
    // A long list, as a converted list grows to: every record back in order, each field intact.
    QList<std::shared_ptr<Track>> tracks;
    for (int i = 0; i < 10000; ++i) {
        auto t = track(QStringLiteral("Take %1").arg(i), i);
        // Ten of the records (0, 1000, ... 9000) carry a list instead of a map, so that the shape
        // of tags changes along the way.
        if (i % 1000 == 0) {
            t->tags = QVariantList{i, QStringLiteral("every thousandth")};
        }
        tracks.append(std::move(t));
    }
    const auto read =
        KeyedUnarchiver::unarchiveObjectsOfClass<Track>(KeyedArchiver::archivedDataWithRootObjects(tracks));
    ASSERT_EQ(read.size(), tracks.size());
    // ASSERT stops at the first difference. With EXPECT, one shifted record could print thousands
    // of failures.
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const Track& in = *tracks[i];
        const Track& out = *read[i];
        ASSERT_EQ(out.title, in.title) << i;
        ASSERT_EQ(out.seconds, in.seconds) << i;
        ASSERT_EQ(out.bytes, in.bytes) << i;
        ASSERT_DOUBLE_EQ(out.rate, in.rate) << i;
        ASSERT_EQ(out.favourite, in.favourite) << i;
        // Covers the records whose tags are a map. Where tags are a list, both sides give an
        // invalid value here, and the size check below does the work.
        ASSERT_EQ(out.tags.toMap().value(QStringLiteral("genre")), in.tags.toMap().value(QStringLiteral("genre"))) << i;
        ASSERT_EQ(out.tags.toList().size(), in.tags.toList().size()) << i;
    }
    // 3000 is a multiple of 1000 and so has the list; 9999 is not and keeps the map from track().
    EXPECT_EQ(read[3000]->tags.toList(), (QVariantList{qlonglong(3000), QStringLiteral("every thousandth")}));
    EXPECT_EQ(read[9999]->tags.toMap().value(QStringLiteral("years")).toList(),
              (QVariantList{qlonglong(1959), qlonglong(1961)}));
}

TEST_F(KeyedArchiverTest, NestedObjectsAndSharedReferences)
{
    auto album = std::make_shared<Album>();
    album->name = QStringLiteral("Kind");
    album->tracks = {track(QStringLiteral("Blue"), 3), track(QStringLiteral("Green"), 4)};
    // The same pointer, not a copy: the archive meets this track in tracks, as the cover and again
    // in byRole.
    album->cover = album->tracks.first();

    const auto read = std::dynamic_pointer_cast<Album>(
        KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(album.get())));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Kind"));
    ASSERT_EQ(read->tracks.size(), 2);
    EXPECT_EQ(read->tracks[1]->title, QStringLiteral("Green"));
    // One object archived twice comes back as one object.
    EXPECT_EQ(read->cover, read->tracks[0]);
    // QMap sorts its keys, so the order is alphabetical and not that of the tracks.
    EXPECT_EQ(read->byRole.keys(), (QStringList{QStringLiteral("Blue"), QStringLiteral("Green")}));
    // Compares pointers: the map entry has to be the very object in the list, not an equal one.
    EXPECT_EQ(read->byRole.value(QStringLiteral("Green")), read->tracks[1]);
}

TEST_F(KeyedArchiverTest, LayoutIsThePlatformKeyedArchiveAsReadByPlistutil)
{
    const QString path = TestHome::path() + QStringLiteral("/tracks.plist");
    QList<std::shared_ptr<Track>> tracks{track(QStringLiteral("A"), 1), track(QStringLiteral("B"), 2)};
    ASSERT_TRUE(KeyedArchiver::writeArchive(KeyedArchiver::archivedDataWithRootObjects(tracks), path));

    QProcess tool;
    tool.start(QStringLiteral("plistutil"), {QStringLiteral("-i"), path});
    // This fails when plistutil is not installed, because a process that never started can't
    // finish. The test needs the tool and does not skip without it.
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    // plistutil reads the binary file and writes it as XML; the XML is read back as our tree.
    const QVariantMap archive = PropertyList::fromData(tool.readAllStandardOutput()).toMap();
    EXPECT_EQ(archive.value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(archive.value(QStringLiteral("$version")).toLongLong(), 100000);
    const QVariant root = archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"));
    // Checked before use, since value<PlistUid>() on another type would quietly give a default
    // value. It also shows that the reference survived the trip through XML.
    ASSERT_EQ(root.typeId(), qMetaTypeId<PlistUid>());

    // The archive is flat: objects lie side by side in this list, and a PlistUid holds the index
    // of the one it refers to. Index 0 is the "$null" string.
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    ASSERT_GT(objects.size(), 3);
    EXPECT_EQ(objects.first().toString(), QStringLiteral("$null"));
    const QVariantMap rootArray = objects.at(qsizetype(root.value<PlistUid>().value)).toMap();
    const QVariantList refs = rootArray.value(QStringLiteral("NS.objects")).toList();
    ASSERT_EQ(refs.size(), 2);

    // Follows the object's "$class" reference to the dictionary that describes its class, which
    // lies in the same list.
    auto classOf = [&](const QVariantMap& object) {
        return objects.at(qsizetype(object.value(QStringLiteral("$class")).value<PlistUid>().value)).toMap();
    };
    EXPECT_EQ(classOf(rootArray).value(QStringLiteral("$classname")).toString(), QStringLiteral("NSArray"));
    const QVariantMap first = objects.at(qsizetype(refs.first().value<PlistUid>().value)).toMap();
    const QVariantMap trackClass = classOf(first);
    EXPECT_EQ(trackClass.value(QStringLiteral("$classname")).toString(), QStringLiteral("Track"));
    // Track does not override classHierarchy, so this is what the base class supplies: the class's
    // own name, then NSObject.
    EXPECT_EQ(trackClass.value(QStringLiteral("$classes")).toStringList(),
              (QStringList{QStringLiteral("Track"), QStringLiteral("NSObject")}));
    // Scalars inline, strings by reference.
    EXPECT_EQ(first.value(QStringLiteral("seconds")).toLongLong(), 1);
    const QVariant titleRef = first.value(QStringLiteral("title"));
    ASSERT_EQ(titleRef.typeId(), qMetaTypeId<PlistUid>());
    EXPECT_EQ(objects.at(qsizetype(titleRef.value<PlistUid>().value)).toString(), QStringLiteral("A"));
}

TEST_F(KeyedArchiverTest, UnknownClassFallsBackToAncestorOrIsSkipped)
{
    // An archived subclass nobody registered reads as its registered ancestor.
    class Remix : public Track {
    public:
        QString className() const override { return QStringLiteral("Remix"); }
        // Needed for the fallback. The inherited list would hold just "Remix" and "NSObject", and
        // the reader would find no registered name in it.
        QStringList classHierarchy() const override
        {
            return {QStringLiteral("Remix"), QStringLiteral("Track"), QStringLiteral("NSObject")};
        }
    };
    // Has its own name but no hierarchy that mentions Track, so the C++ base class is of no help
    // when reading.
    class Stranger : public Track {
    public:
        QString className() const override { return QStringLiteral("Stranger"); }
    };
    Remix remix;
    remix.title = QStringLiteral("Mix");
    Stranger stranger;
    const QByteArray data =
        KeyedArchiver::archivedDataWithRootObjects(std::vector<const KeyedCodable*>{&remix, &stranger});
    const auto read = KeyedUnarchiver::unarchiveObjectsOfClass<Track>(data);
    // Two objects went in. The one of unknown class is left out of the list; it does not leave a
    // null entry.
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->title, QStringLiteral("Mix"));
}

TEST_F(KeyedArchiverTest, BadArchivesGiveEmptyResults)
{
    QList<std::shared_ptr<Track>> tracks{track(QStringLiteral("A"), 1)};
    const QByteArray good = KeyedArchiver::archivedDataWithRootObjects(tracks);

    // Builds an archive with a correct frame around the given objects, so that a case is bad only
    // in its object list or its root reference.
    auto withObjects = [](const QVariantList& objects, const QVariant& root) {
        return PropertyList::toData(QVariantMap{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                                                {QStringLiteral("$version"), 100000},
                                                {QStringLiteral("$top"), QVariantMap{{QStringLiteral("root"), root}}},
                                                {QStringLiteral("$objects"), objects}},
                                    PropertyList::Format::Binary);
    };
    const QVariant uid1 = QVariant::fromValue(PlistUid{1});
    // Stands at index 1 and lists index 1 as its sole element, with its class at index 2. A reader
    // that follows references without keeping track would never finish.
    const QVariantMap selfArray{{QStringLiteral("NS.objects"), QVariantList{uid1}},
                                {QStringLiteral("$class"), QVariant::fromValue(PlistUid{2})}};
    const QVariantMap arrayClass{{QStringLiteral("$classname"), QStringLiteral("NSArray")}};

    // In order: no data, a cut-off end, a root that is not a dictionary, "$objects" that is not a
    // list, a reference to index 99 in a list of one, and a root that is a plain number. The
    // commented cases follow. The position counts, as the loop further down picks cases by index.
    const QByteArray cases[] = {
        QByteArray(),
        good.left(good.size() - 10),
        PropertyList::toData(QVariantList{1, 2}, PropertyList::Format::Binary),
        PropertyList::toData(QVariantMap{{QStringLiteral("$objects"), 3}}, PropertyList::Format::Binary),
        withObjects({QStringLiteral("$null")}, QVariant::fromValue(PlistUid{99})),
        withObjects({QStringLiteral("$null"), 5}, uid1),
        // An array that holds itself.
        withObjects({QStringLiteral("$null"), selfArray, arrayClass}, uid1),
        // A string holding NUL, which libplist would abort on.
        PlistTest::binaryDict(QByteArray("\x58"
                                         "$objects",
                                         9),
                              QByteArray("\x62\0x\0\0", 5)),
        // A key that libplist finds inside the header, holding NUL.
        PlistTest::headerOffsetKey(),
    };
    for (const QByteArray& data : cases) {
        EXPECT_TRUE(KeyedUnarchiver::unarchiveObjectsWithData(data).isEmpty());
        // The single-object call has to answer null for the same data.
        EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithData(data));
    }
    // Damage is told apart from a list that is merely empty.
    for (const QByteArray& data : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[7], cases[8]}) {
        // Starts at the opposite of the expected answer, so a flag that was left untouched fails
        // the check. The array that holds itself, cases[6], is not part of this loop: for it, only
        // the empty result is checked.
        bool readable = true;
        KeyedUnarchiver::unarchiveObjectsWithData(data, &readable);
        EXPECT_FALSE(readable);
    }
    // The second archive holds no objects but is well formed, so an empty result alone does not
    // mean damage.
    for (const QByteArray& data : {good, KeyedArchiver::archivedDataWithRootObjects(QList<std::shared_ptr<Track>>())}) {
        bool readable = false;
        KeyedUnarchiver::unarchiveObjectsWithData(data, &readable);
        EXPECT_TRUE(readable);
    }
}

} // namespace
