/*
 * Checks the one-click mode, in which a finished download is converted at once and its result
 * takes the download's place. A test writes the settings with setOneClick(), hands a record to the
 * list and polls until the record's state shows the outcome. The settings live in the shared user
 * defaults, so they must be written before the download is added. Outputs land beside their source
 * and their names depend on what is already there, so each test works in new folders. Names and
 * web titles are checked through static methods, without a conversion.
 */
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"
#include "Questrel/EncodeParamSerializer.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Upper limit for each wait on the list, in milliseconds: two minutes.
constexpr int kWaitMs = 120000;
constexpr int32_t kMP4 = 47;
constexpr int32_t kMKV = 65;

// The custom formats are kept under the test home, apart from the built-in ones in the resources.
EncFormatMgr& catalogue()
{
    return *EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                        TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
}

// Folders are numbered oneclick1, oneclick2 and so on. A reused folder could hold an old output,
// and the next target name would then get a number.
QString freshFolder()
{
    static int made = 0;
    const QString folder = TestHome::path() + QStringLiteral("/oneclick%1").arg(++made);
    QDir().mkpath(folder);
    return folder;
}

// Works on a copy because a successful conversion removes its source. The folder must not hold the
// name yet, as QFile::copy does not overwrite.
QString clipIn(const QString& folder, const QString& name = QStringLiteral("clip.mp4"))
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile::copy(MediaFixtures::videoWithAudio(), path);
    return path;
}

// The one-click settings as the download page writes them; `encParam` replaces the stored record.
void setOneClick(int32_t formatID, const QString& title, std::optional<QByteArray> encParam = std::nullopt)
{
    tagEncodeParamEx param;
    // An unknown format leaves `param` as it was constructed, and the settings are still written
    // with that ID. The last test needs this.
    if (const auto format = catalogue().formatItemForID(formatID)) {
        format->getDefaultSettings(&param);
    }
    UserDefaults::standard().setBool(true, kDownAndConvertOneModeKey);
    // The three entries are stored as one object under one key, so a later call replaces the
    // earlier settings as a whole.
    UserDefaults::standard().setObject(
        QVariantMap{{QStringLiteral("encParam"), encParam.value_or(EncodeParamSerializer::toBytes(param))},
                    {QStringLiteral("formatID"), formatID},
                    {QStringLiteral("FormatTitle"), title}},
        QStringLiteral("OneModeConvertSetingParam"));
}

std::shared_ptr<DownloadedItem> recordFor(const QString& path)
{
    auto record = std::make_shared<DownloadedItem>();
    record->setFilePath(path);
    record->setAddDate(QDateTime::currentDateTime());
    return record;
}

class OneClick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        ASSERT_NE(&catalogue(), nullptr);
        UserDefaults::standard().setBool(false, QStringLiteral("AutoDownloadMergeSubtitle"));
        list = std::make_unique<DownloadedViewCtrl>();
    }
    void TearDown() override
    {
        list->saveStausWhenWindowClose();
        list.reset();
        // The user defaults outlive the fixture, so the mode would otherwise stay on for later
        // tests.
        UserDefaults::standard().setBool(false, kDownAndConvertOneModeKey);
    }

    std::unique_ptr<DownloadedViewCtrl> list;
};

} // namespace

TEST_F(OneClick, OutputNamesAndWebMp4Titles)
{
    const QString folder = freshFolder();
    const QString source = folder + QStringLiteral("/clip.mp4");
    const QSizeF hd(1280, 720);
    // The name is built from the source's base name, the size, the format's title and its
    // extension, in the source's own folder.
    const QString first = DownloadedViewCtrl::targetFilePathWith(source, hd, kMP4);
    EXPECT_EQ(first, folder + QStringLiteral("/clip_1280x720_MP4.mp4"));
    // Creates an empty file, closed again when the temporary goes at the end of the statement.
    // That the name is now taken is enough: the next call must put (1) after the size.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(source, hd, kMP4),
              folder + QStringLiteral("/clip_1280x720(1)_MP4.mp4"));
    // An audio format has no size part.
    const auto mp3 = catalogue().formatItemForID(200);
    ASSERT_NE(mp3, nullptr);
    const QString audio = DownloadedViewCtrl::targetFilePathWith(source, hd, 200);
    // The extension is stripped of dots, because the pattern already supplies the one before it.
    EXPECT_EQ(audio, folder + QStringLiteral("/clip_%1.%2").arg(mp3->title(), mp3->formatExt().remove(u'.')));
    QFile(audio).open(QIODevice::WriteOnly);
    // With no size part, the number follows the base name directly: clip(1), then the title.
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(source, hd, 200),
              folder + QStringLiteral("/clip(1)_%1.%2").arg(mp3->title(), mp3->formatExt().remove(u'.')));
    // No format: mp4 and no title; no source: nothing.
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(source, QSizeF(2, 2), 987654),
              folder + QStringLiteral("/clip_2x2_.mp4"));
    EXPECT_TRUE(DownloadedViewCtrl::targetFilePathWith(QString(), hd, kMP4).isNull());

    // A custom title is made a valid part of a file name.
    tagEncodeParamEx param;
    catalogue().formatItemForID(kMP4)->getDefaultSettings(&param);
    EncFormatMgrError error;
    // The new format starts from MP4 and its default settings but has an ID of its own, which is
    // used for the lookup below.
    const auto custom = catalogue().addCustomFormatFromItem(catalogue().formatItemForID(kMP4),
                                                            QStringLiteral("Web:Clip"), &param, {}, &error);
    ASSERT_NE(custom, nullptr) << qPrintable(error.message);
    // The colon in "Web:Clip" becomes an underscore in the file name.
    EXPECT_EQ(DownloadedViewCtrl::targetFilePathWith(source, hd, custom->iD()),
              folder + QStringLiteral("/clip_1280x720_Web_Clip.mp4"));

    for (const char* title : {"YouTube", "Facebook", "Vimeo", "HD MP4", "MP4"}) {
        EXPECT_TRUE(DownloadedViewCtrl::currentFormatIsHttpMP4(QString::fromLatin1(title))) << title;
    }
    // The match is exact and case matters: "MP4" counts as a web title, but "mp4" and an empty
    // title do not.
    EXPECT_FALSE(DownloadedViewCtrl::currentFormatIsHttpMP4(QStringLiteral("mp4")));
    EXPECT_FALSE(DownloadedViewCtrl::currentFormatIsHttpMP4(QString()));
}

TEST_F(OneClick, TwoDownloadsAreConvertedOneAfterTheOtherAndReplaceTheirDownloads)
{
    setOneClick(kMP4, QStringLiteral("MP4"));
    const QString folderA = freshFolder();
    const QString folderB = freshFolder();
    const QString a = clipIn(folderA);
    const QString b = clipIn(folderB);
    list->addFinishedDownload(recordFor(a));
    // The second download is added without waiting for the first, so the list itself has to queue
    // it.
    list->addFinishedDownload(recordFor(b));
    int mostAtOnce = 0;
    const bool done = TestWait::until(
        [&] {
            int running = 0;
            int finished = 0;
            for (const auto& node : list->downloadedNodeArr()) {
                const uint64_t state = node->downloadItem()->taskStatus();
                running += state == DownloadedItemTaskStatusRunning ? 1 : 0;
                // Status 5 marks a download whose conversion has finished.
                finished += node->downloadItem()->status() == 5 ? 1 : 0;
            }
            // Keeps the highest number of running tasks seen by any poll. The expected 1 says two
            // things: a task was caught running, and no poll saw both at once.
            mostAtOnce = std::max(mostAtOnce, running);
            return list->downloadedNodeArr().size() == 2 && finished == 2;
        },
        kWaitMs);
    ASSERT_TRUE(done);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(list->isHasConvertingTask());
    for (const QString& folder : {folderA, folderB}) {
        // The target has the source's extension, and clip.mp4 is still there when the name is
        // chosen, so the output becomes clip(1).mp4. Finding the node by that path shows that its
        // record has moved on to the new file.
        const auto node = list->findDownloadedNodebyVideoPath(folder + QStringLiteral("/clip(1).mp4"));
        ASSERT_NE(node, nullptr) << qPrintable(folder);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/clip.mp4")));
        EXPECT_GE(MediaFixtures::probeStreams(node->filePath()), 1);
        // The record must carry the size of the converted file, not that of the download it
        // replaced.
        EXPECT_EQ(node->downloadItem()->videoSize(), QFileInfo(node->filePath()).size());
    }
    // A failed query becomes an empty list, so the check on the stored path fails instead of
    // reading a missing value.
    const auto rows =
        DataBaseManager::defaultManager().getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>());
    QStringList storedPaths;
    for (const auto& row : rows) {
        storedPaths << row->filePath();
    }
    // Looks for the path among all stored rows, since the table may also hold rows of other tests.
    EXPECT_TRUE(storedPaths.contains(folderA + QStringLiteral("/clip(1).mp4"))) << qPrintable(storedPaths.join(u','));
}

TEST_F(OneClick, AnMkvFormatEndsAsClipMkvAndARawRecordIsRebuiltFromTheDefaults)
{
    // Bytes that are no stored record: the format's own defaults are used.
    setOneClick(kMKV, QStringLiteral("MKV"), QByteArray(70576, '\x7f'));
    const QString folder = freshFolder();
    list->addFinishedDownload(recordFor(clipIn(folder)));
    ASSERT_TRUE(TestWait::until(
        [&] {
            // The test for an empty list comes first because first() must not be called on one;
            // the row may not exist at the first poll.
            return !list->downloadedNodeArr().isEmpty() &&
                   list->downloadedNodeArr().first()->downloadItem()->status() == 5;
        },
        kWaitMs));
    // The extension differs from the source's, so the name is free and gets no number, unlike
    // clip(1).mp4 in the MP4 case.
    const QString output = folder + QStringLiteral("/clip.mkv");
    EXPECT_EQ(list->downloadedNodeArr().first()->filePath(), output);
    EXPECT_GE(MediaFixtures::probeStreams(output), 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/clip.mp4")));
}

TEST_F(OneClick, AnUnknownFormatStartsNothingAndAFailedRunIsNoLongerConverting)
{
    // No format has this ID. The download must still get its row, but no converter, and its file
    // must stay.
    setOneClick(987654, QStringLiteral("Gone"));
    const QString folder = freshFolder();
    list->addFinishedDownload(recordFor(clipIn(folder)));
    ASSERT_TRUE(TestWait::until([&] { return !list->downloadedNodeArr().isEmpty(); }, kWaitMs));
    // The same record is followed through both halves of the test: first refused, then started and
    // cancelled.
    const auto record = list->downloadedNodeArr().first()->downloadItem();
    EXPECT_EQ(record->taskStatus(), DownloadedItemTaskStatusFailed);
    // Status 0 means no conversion, as opposed to 1 while one is under way and 5 once it has
    // finished.
    EXPECT_EQ(record->status(), 0);
    EXPECT_EQ(record->converterItem(), nullptr);
    EXPECT_FALSE(list->isHasConvertingTask());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/clip.mp4")));

    // A run cancelled from its row gives the item back.
    setOneClick(kMP4, QStringLiteral("MP4"));
    // Starts the existing row directly, with the settings just rewritten. The earlier failure must
    // not keep the item from being converted.
    ASSERT_TRUE(list->DownloadedItemToConvertForOneMode(list->downloadedNodeArr().first()));
    EXPECT_EQ(record->status(), 1);
    EXPECT_TRUE(list->isHasConvertingTask());
    list->taskItemWillDelete(list->downloadedNodeArr().first());
    // The cancelled run ends some time after the call, so the test waits for the converter to be
    // released before it reads the status.
    ASSERT_TRUE(TestWait::until([&] { return record->converterItem() == nullptr; }, kWaitMs));
    EXPECT_EQ(record->status(), 0);
    EXPECT_FALSE(list->isHasConvertingTask());
    // Only a finished conversion replaces the download, so after a cancel the source is still
    // there.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/clip.mp4")));
}
