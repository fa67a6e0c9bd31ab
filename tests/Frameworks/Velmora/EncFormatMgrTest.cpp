/*
 * Exercises the format manager on the shipped catalogue together with a custom-format file below
 * the test home. Many tests build a manager in an inner scope, change something, let it go and
 * build a second one on the same paths, so that what the second one reports must have come from
 * storage. Others write a damaged, odd or newer file first, or put the file where saving fails,
 * and then check both the manager's answer and the bytes left on disk. The running theme is that a
 * failed or partial read must not cost the user any formats.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "Basterra/BasterraHelpers.h"
#include "support/FullFileSystem.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString kBuiltIn = QStringLiteral(CASTRAVO_FORMAT_PRO);

// A function and not a constant, so the test home is asked for its path at each use instead of
// during static initialisation.
QString customPath()
{
    return TestHome::path() + QStringLiteral("/support/Ostrelle/Castravo/") + kCustomFormatFileName;
}

// A file that cannot be opened reads as empty, the same as an empty file. A test that compares two
// results therefore has to make sure the first one holds something.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves a custom format made from the defaults of the base, changed to 1280x720 at 3 Mbit/s; the
// reload test looks for these values again. The base id must exist, since the item is used without
// a null check. The result is null when the manager refuses the title or cannot save, and the
// reason goes to `error` if one is passed.
std::shared_ptr<FormatItem> makeCustom(EncFormatMgr& manager, int baseId, const QString& title,
                                       EncFormatMgrError* error = nullptr)
{
    const auto base = manager.formatItemForID(baseId);
    tagEncodeParamEx param;
    base->getDefaultSettings(&param);
    param.video.width = 1280;
    param.video.height = 720;
    param.video.bitRate = 3000000;
    return manager.addCustomFormatFromItem(base, title, &param, QVariant(), error);
}

} // namespace

TEST(EncFormatMgr, LooksUpByIdAndTitleWithTheFirstMatch)
{
    EncFormatMgr manager(kBuiltIn, customPath());
    ASSERT_TRUE(manager.isLoaded()) << qPrintable(manager.loadError());
    EXPECT_EQ(manager.defaultFormatItem()->iD(), 47);
    EXPECT_EQ(manager.formatItemForID(0)->title(), "HTC Vive");
    EXPECT_FALSE(manager.formatItemForID(9999));
    EXPECT_FALSE(manager.formatItemForTitle("mp4")); // exact titles only
    // "HD 1080P" names many formats; the first in catalogue order wins.
    EXPECT_EQ(manager.formatItemForTitle("HD 1080P")->iD(), 49);
    const QStringList compressor = {"MP4", "AVI", "MKV", "WMV", "MOV", "M4V", "FLV", "WebM"};
    for (const QString& title : compressor) {
        const auto item = manager.formatItemForTitle(title);
        ASSERT_TRUE(item) << qPrintable(title);
        EXPECT_EQ(item->baseEstimateBitrate(), 0.0);
        EXPECT_TRUE(item->isVideoFormat());
    }
    EXPECT_EQ(manager.formatItemForTitle("MP4")->iD(), 47);
    // Without paths the shared manager is just looked up, not created, so this has to run before
    // the call that passes them.
    EXPECT_EQ(EncFormatMgr::sharedManager(), nullptr);
    EncFormatMgr* shared = EncFormatMgr::sharedManager(kBuiltIn, customPath());
    ASSERT_NE(shared, nullptr);
    // Once the shared manager exists, paths passed later are ignored, even empty ones.
    EXPECT_EQ(EncFormatMgr::sharedManager(QString(), QString()), shared);
    EXPECT_EQ(EncFormatMgr::sharedManager(), shared);
}

TEST(EncFormatMgr, RecentlyUsedKeepsOrderLimitAndSurvivesARestart)
{
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        // An id that names no format is refused and must not show up in the list read below.
        EXPECT_FALSE(manager.setRecentlyFormatForID(4242));
        // Eleven different ids and a repeat against a limit of ten. Adding 65 pushes out 47, the
        // oldest, and the second 49 moves that entry to the front instead of listing it twice.
        for (int id : {47, 49, 50, 51, 52, 60, 61, 62, 63, 64, 65, 49}) {
            ASSERT_TRUE(manager.setRecentlyFormatForID(id)) << id;
        }
        QList<int> ids;
        for (const auto& item : manager.recently()) {
            ids.append(item->iD());
        }
        EXPECT_EQ(ids, (QList<int>{49, 65, 64, 63, 62, 61, 60, 52, 51, 50}));
        // Nine entries are left after this; 47, which fell out earlier, does not come back to fill
        // the gap.
        manager.deleteRecentlyFormatWithId(65);
    }
    // The first manager is gone by now, so the order has to come from what it stored.
    EncFormatMgr restarted(kBuiltIn, customPath());
    QList<int> ids;
    for (const auto& item : restarted.recently()) {
        ids.append(item->iD());
    }
    EXPECT_EQ(ids, (QList<int>{49, 64, 63, 62, 61, 60, 52, 51, 50}));
    // The user's custom formats are never touched by these writes.
    EXPECT_FALSE(QFile::exists(customPath()));
}

TEST(EncFormatMgr, CustomFormatsAreCreatedReloadedUpdatedAndDeleted)
{
    int32_t id = 0;
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        const auto custom = makeCustom(manager, 49, "MP4-custom0");
        ASSERT_TRUE(custom);
        id = custom->iD();
        // Custom ids begin at 10000, well clear of the catalogue ids used in these tests.
        EXPECT_GE(id, 10000);
        EXPECT_TRUE(custom->isCustomFormat());
        EXPECT_EQ(custom->baseId(), 49);
        EXPECT_EQ(custom->formatExt(), ".mp4");
        EXPECT_EQ(custom->category()->title(), "MP4");
        // The new item joins the category of its base, so code that walks the category tree finds
        // it as well.
        EXPECT_TRUE(custom->category()->formatItems().contains(custom));
        // Creating a format also counts as using it, which puts it first in the recent list.
        EXPECT_EQ(manager.recently().first(), custom);
        EXPECT_EQ(manager.formatItemForTitle("MP4-custom0"), custom);
        // Built-in titles and duplicate custom titles are refused.
        EncFormatMgrError error;
        EXPECT_FALSE(makeCustom(manager, 49, "MP4", &error));
        EXPECT_FALSE(makeCustom(manager, 50, "MP4-custom0", &error));
        // A slash in a title is refused too, although neither of the other two reasons applies.
        EXPECT_FALSE(makeCustom(manager, 50, "a/b", &error));
        // The mask is hexadecimal because Qt gives each class of user its own hex digit: 0x0070
        // covers the group and 0x0007 all others. The owner's bits lie above it and are left out
        // of the check.
        EXPECT_EQ(QFile::permissions(customPath()) & 0x0077, 0) << "the file is private";
    }
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        const auto custom = manager.formatItemForID(id);
        ASSERT_TRUE(custom);
        tagEncodeParamEx param;
        custom->getDefaultSettings(&param);
        EXPECT_EQ(param.video.width, 1280);
        EXPECT_EQ(param.video.bitRate, 3000000);
        EXPECT_EQ(FourCCToString(param.containerFourCC), "MMP4");
        // Saving under its own title updates it in place.
        param.video.bitRate = 4000000;
        // The title is already taken, but by the very item passed in, so this counts as an update
        // and not as a duplicate. The id stays the same and the list does not grow.
        const auto saved = manager.addCustomFormatFromItem(custom, "MP4-custom0", &param, QVariant(), nullptr);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->iD(), id);
        EXPECT_EQ(manager.customFormats().size(), 1);
        // Rewriting an existing file leaves a backup next to it.
        EXPECT_TRUE(QFile::exists(customPath() + kCustomFormatBackupSuffix));
        // One made from a custom one points at the same base.
        const auto second = manager.addCustomFormatFromItem(saved, "MP4-custom1", &param, QVariant(), nullptr);
        ASSERT_TRUE(second);
        // The base is 49 and not the id of the custom format it was copied from. That is why the
        // second one outlives the deletion of the first a few lines on.
        EXPECT_EQ(second->baseId(), 49);
        EXPECT_GT(second->iD(), id);
        EXPECT_TRUE(manager.deleteCustomFormatWithId(id));
        EXPECT_FALSE(manager.formatItemForID(id));
        // A second deletion finds nothing and reports false.
        EXPECT_FALSE(manager.deleteCustomFormatWithId(id));
    }
    EncFormatMgr manager(kBuiltIn, customPath());
    EXPECT_FALSE(manager.formatItemForID(id));
    ASSERT_EQ(manager.customFormats().size(), 1);
    tagEncodeParamEx param;
    manager.customFormats().first()->getDefaultSettings(&param);
    // The remaining format was saved from the record already changed to 4 Mbit/s, so 3000000 here
    // would mean stale settings.
    EXPECT_EQ(param.video.bitRate, 4000000);
    // Ids are never reused.
    EXPECT_GT(makeCustom(manager, 50, "MP4-custom2")->iD(), manager.customFormats().first()->iD());
}

TEST(EncFormatMgr, DamagedAndBadEntriesAreKeptAsideNeverLost)
{
    int32_t firstId = 0;
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        firstId = makeCustom(manager, 49, "MP4-custom0")->iD();
        // The second save also leaves a backup behind, which the damaged main file below does not
        // touch.
        makeCustom(manager, 50, "MP4-custom1");
    }
    // The text stops inside the list, as after an interrupted write, so it does not parse as JSON.
    TestHome::writeFile(customPath(), "{\"format\":\"velmora-custom-formats\",\"version\":1,\"formats\":[");
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        EXPECT_TRUE(manager.customFormats().isEmpty());
        const QStringList aside =
            QDir(QFileInfo(customPath()).absolutePath()).entryList({kCustomFormatFileName + ".broken-*"});
        ASSERT_EQ(aside.size(), 1);
        // The damaged file is moved and not copied, which leaves the name free for the next save.
        EXPECT_FALSE(QFile::exists(customPath()));
        // New ids start above what the backup still holds.
        EXPECT_GT(makeCustom(manager, 49, "MP4-custom0")->iD(), firstId + 1);
    }

    // Entries with bad fields take their base's values; unusable entries are kept on rewrite.
    QJsonObject root = QJsonDocument::fromJson(readAll(customPath())).object();
    // Qt hands out JSON objects and arrays as copies, so each changed level has to be put back
    // into its parent, from the innermost outwards. Leaving out one step would drop the edit
    // without any error.
    QJsonArray formats = root["formats"].toArray();
    QJsonObject entry = formats.first().toObject();
    QJsonObject settings = entry["settings"].toObject();
    QJsonObject v = settings["v"].toObject();
    v["w"] = 99999;
    v["enc"] = "WMV2";
    settings["v"] = v;
    QJsonObject a = settings["a"].toObject();
    a["sr"] = 44100;
    settings["a"] = a;
    entry["settings"] = settings;
    formats[0] = entry;
    // No format has the id 4242, so this entry has no base to take values from and cannot become
    // an item.
    formats.append(QJsonObject{{"id", 20000}, {"title", "Orphan"}, {"baseId", 4242}, {"settings", QJsonObject()}});
    root["formats"] = formats;
    TestHome::writeFile(customPath(), QJsonDocument(root).toJson());
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        ASSERT_EQ(manager.customFormats().size(), 1);
        tagEncodeParamEx param;
        manager.customFormats().first()->getDefaultSettings(&param);
        EXPECT_EQ(param.video.width, 1920); // the base's default
        EXPECT_EQ(FourCCToString(param.video.fourCC), "H264");
        // Fields are judged one at a time: the height from the file stays although the width
        // beside it was replaced, which gives 1920x720.
        EXPECT_EQ(param.video.height, 720);
        EXPECT_EQ(param.audio.sampleRate, 44100) << "a valid field is kept";
        EXPECT_FALSE(manager.formatItemForID(20000));
        // This save rewrites the whole file. It must succeed, or the check for the orphan below
        // would merely see the text written by the test.
        ASSERT_TRUE(makeCustom(manager, 50, "Another"));
    }
    EXPECT_TRUE(readAll(customPath()).contains("\"Orphan\""));
}

TEST(EncFormatMgr, UnreadableEntriesSurviveLaterSaves)
{
    // A good header over a "formats" that is no list, and a list holding entries that are no objects.
    const QByteArray header = R"({"format":"velmora-custom-formats","version":1,"formats":)";
    const QByteArray cases[] = {header + R"({"id":20000,"title":"UserEntryA"}})",
                                header + R"(["UserEntryB",{"id":20001,"title":"x","baseId":4242}]})"};
    for (const QByteArray& text : cases) {
        const QByteArray kept = text.contains("UserEntryA") ? "UserEntryA" : "UserEntryB";
        const QString folder = QFileInfo(customPath()).absolutePath();
        // Files set aside in the round before would otherwise still lie here when the folder is
        // searched.
        QDir(folder).removeRecursively();
        TestHome::writeFile(customPath(), text);
        {
            EncFormatMgr manager(kBuiltIn, customPath());
            ASSERT_TRUE(makeCustom(manager, 49, "MP4-custom0"));
            // Two saves on purpose: after one, the user's text could still sit in the backup, and
            // the second save replaces that backup.
            ASSERT_TRUE(makeCustom(manager, 50, "MP4-custom1"));
        }
        bool found = false;
        // The text may survive under the main name, as the backup or in a file set aside, so every
        // name with this prefix is searched.
        for (const QString& name : QDir(folder).entryList({kCustomFormatFileName + "*"}, QDir::Files)) {
            found = found || readAll(folder + "/" + name).contains(kept);
        }
        EXPECT_TRUE(found) << kept.constData() << " is lost";
    }
}

TEST(EncFormatMgr, WritesFailWithTheirCodeAndLeaveTheFileAlone)
{
    // A file of a newer version is locked.
    const QByteArray newer = R"({"format":"velmora-custom-formats","version":7,"formats":[]})";
    TestHome::writeFile(customPath(), newer);
    {
        EncFormatMgr manager(kBuiltIn, customPath());
        EncFormatMgrError error;
        EXPECT_FALSE(makeCustom(manager, 49, "MP4-custom0", &error));
        EXPECT_EQ(error.code, kEncFormatMgrErrorReadOnly);
        EXPECT_EQ(error.domain, "EncFormatMgr");
        // Compared byte for byte: the refused save must not even reformat the file.
        EXPECT_EQ(readAll(customPath()), newer);
    }
    // A folder the user may not write into (sysfs refuses every new entry, even for root).
    const QString denied = QStringLiteral("/sys/castravo-velmora-test/") + kCustomFormatFileName;
    EncFormatMgr manager(kBuiltIn, denied);
    EncFormatMgrError error;
    EXPECT_FALSE(makeCustom(manager, 49, "MP4-custom0", &error));
    EXPECT_EQ(error.code, kEncFormatMgrErrorNoPermission);
    EXPECT_TRUE(error.message.contains("/sys/castravo-velmora-test")) << qPrintable(error.message);
    // A save that fails must not leave the format in memory either, or the user would see one that
    // is gone after a restart.
    EXPECT_TRUE(manager.customFormats().isEmpty());
    EXPECT_FALSE(manager.formatItemForTitle("MP4-custom0"));
}

TEST(EncFormatMgr, AFullDiskFailsTheSaveAndKeepsTheFileAndItsBackup)
{
    FullFileSystem disk;
    // Without the small file system there is nothing to fill, so the test is skipped and does not
    // count as failed.
    if (!disk.isMounted()) {
        GTEST_SKIP() << "no small file system to fill: " << qPrintable(disk.reason());
    }
    const QString custom = disk.path() + QLatin1Char('/') + kCustomFormatFileName;
    EncFormatMgr manager(kBuiltIn, custom);
    ASSERT_TRUE(makeCustom(manager, 49, "MP4-custom0"));
    ASSERT_TRUE(makeCustom(manager, 49, "MP4-custom1")); // the second save leaves a backup
    const QByteArray file = readAll(custom);
    const QByteArray backup = readAll(custom + kCustomFormatBackupSuffix);
    // An unreadable backup would read as empty both times, and the comparison at the end would
    // then pass without proving anything.
    ASSERT_FALSE(backup.isEmpty());
    // Filled only after both saves, so that the failing one has a good file and a good backup to
    // lose.
    ASSERT_TRUE(disk.fill());

    EncFormatMgrError error;
    EXPECT_FALSE(makeCustom(manager, 49, "MP4-custom2", &error));
    EXPECT_EQ(error.code, kEncFormatMgrErrorDiskFull) << qPrintable(error.message);
    EXPECT_EQ(readAll(custom), file);
    EXPECT_EQ(readAll(custom + kCustomFormatBackupSuffix), backup);
    // The next start still has both formats.
    EncFormatMgr restarted(kBuiltIn, custom);
    EXPECT_EQ(restarted.customFormats().size(), 2);
}

TEST(EncFormatMgr, LegalRiskAndExport)
{
    EncFormatMgr shipped(kBuiltIn, customPath());
    EXPECT_FALSE(shipped.exitLegalRisk("H264"));

    QJsonObject root = VelmoraTestSupport::shippedCatalogue();
    // The list is replaced in a copy of the shipped catalogue, which makes the answer depend on
    // the file and not on a name built into the code.
    root["legalRiskVideoEncoders"] = QJsonArray{"HEVC"};
    const QString fixture = TestHome::path() + "/Risk.pro";
    TestHome::writeFile(fixture, QJsonDocument(root).toJson());
    EncFormatMgr manager(fixture, customPath());
    ASSERT_TRUE(manager.isLoaded());
    // The encoder name comes from the format's own dictionary, so the lookup is tested with the
    // spelling that callers get from there.
    EXPECT_TRUE(manager.exitLegalRisk(manager.formatItemForID(54)->dic().value("defaultVideoEncoders").toString()));
    EXPECT_FALSE(manager.exitLegalRisk("H264"));

    // An export leaves the modes of the folder the user chose alone.
    const QString shared = TestHome::path() + "/Shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    const QFileDevice::Permissions open755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(shared, open755));
    const QString exported = shared + "/export.json";
    ASSERT_TRUE(manager.exportCategorys(exported));
    // Qt also reports what the current user may do, in separate bits that were not part of the
    // mode set above; they are removed before comparing.
    EXPECT_EQ(QFileInfo(shared).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              open755);
    const QJsonObject tree = QJsonDocument::fromJson(readAll(exported)).object();
    EXPECT_EQ(tree["format"].toString(), "velmora-catalogue-export");
    // The path goes from the first category to its first child and on to that child's first entry,
    // which must be the MP4 format 47.
    const QJsonObject first = tree["categories"].toArray().first().toObject()["children"].toArray().first().toObject();
    EXPECT_EQ(first["children"].toArray().first().toObject()["id"].toInt(), 47);
    EXPECT_EQ(first["children"].toArray().first().toObject()["ext"].toString(), ".mp4");
}
