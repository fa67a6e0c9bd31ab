/*
 * Tests the transfer work below the user interface: which formats a platform takes, how tags reach
 * a record, where a file is placed, how tasks follow one another and how an item ends. Row plays
 * the part of a list row and records what an item reports to it. A task is given its device, then
 * its rows, and works out a destination for each; the manager then runs one task at a time on a
 * worker, which converts where needed and writes. The devices write into temporary folders, so
 * results can be read back as plain files.
 */
#include "Foundation/DataLayer/TransferDataItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFun.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"

#include "support/FolderDevice.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include "Devorin/IPlayableMedia.h"
#include "Platform/AppPaths.h"
#include "Tagwell/ID3MetaData.h"
#include "Velmora/EncFormatMgr.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A row of the transfer list as far as the task sees it.
class Row : public TransferItemSource {
public:
    explicit Row(QString path) : m_path(std::move(path)) {}
    QString transferFilePath() const override { return m_path; }
    void setTransferItem(const std::shared_ptr<TransferFileItem>& item) override { m_item = item; }
    void transferItemProgress(TransferFileItem&, int32_t progress) override
    {
        std::lock_guard lock(m_mutex);
        m_progress.append(progress);
    }
    // Counts the calls instead of setting a flag, so that a second report of the same item shows.
    // Status and text are copied along with the count, under one lock, and so belong together.
    void transferItemFinished(TransferFileItem& item) override
    {
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_status = item.itemStatus();
        m_error = item.errorText();
    }

    std::shared_ptr<TransferFileItem> item() const { return m_item; }
    QList<int32_t> progress() const
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    int finished() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }
    uint64_t status() const
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    QString error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    QString m_path;
    std::shared_ptr<TransferFileItem> m_item;
    // Guards the four fields below, which the callbacks fill during a run while a test reads them.
    // It is mutable because the getters are const. m_item stays outside: it is set while the task
    // is being filled, before the run.
    mutable std::mutex m_mutex;
    QList<int32_t> m_progress;
    int m_finished = 0;
    uint64_t m_status = 0;
    QString m_error;
};

QList<std::shared_ptr<TransferItemSource>> asSources(const QList<std::shared_ptr<Row>>& rows)
{
    // A list of Row pointers does not convert to a list of base pointers, so a new list is built
    // and each pointer is converted on the way.
    return {rows.begin(), rows.end()};
}

// The file gets a length but holds nothing except zero bytes, so it carries no tags and is no real
// media. It serves where size and extension are what matters.
QString makeFile(const QString& path, qint64 size)
{
    TestHome::writeFile(path, QByteArray());
    QFile file(path);
    // Sparse: large sizes cost nothing.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(size));
    return path;
}

// Runs the task's worker through the manager and waits (pumping the GUI thread) for its end.
void runToEnd(const std::shared_ptr<TransferTaskManager>& manager, const std::shared_ptr<TransferMediaTask>& task,
              int timeoutMs = 60000)
{
    manager->addItem(task);
    manager->startTask(task);
    // A fatal failure here leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(TestWait::until([&] { return task->state() == TransferTaskFinished; }, timeoutMs));
}

std::shared_ptr<TransferMediaTask> taskFor(const std::shared_ptr<IMobileDevice>& device,
                                           const QList<std::shared_ptr<Row>>& rows)
{
    // The device has to be set before the rows are added: destination, storage and the need to
    // convert are worked out while adding, and tests read them without a run.
    auto task = std::make_shared<TransferMediaTask>();
    task->setDestDevice(device);
    task->addWithTransferItemArray(asSources(rows));
    return task;
}

// A record that hands out a second one as its playable part. The two are separate objects, so a
// test can see which of them received the tags.
class TagRecord : public MediaRecord, public IPlayableMedia {
public:
    TagRecord()
        : MediaRecord(1, QStringLiteral("/x"), MediaTags()),
          m_playable(std::make_shared<MediaRecord>(2, QStringLiteral("/p"), MediaTags()))
    {
    }
    std::shared_ptr<IMedia> getPlayableMedia() const override { return m_playable; }
    std::shared_ptr<MediaRecord> m_playable;
};

} // namespace

TEST(TransferFun, SupportAndKindTables)
{
    struct Support {
        uint64_t platform;
        const char* extension;
        bool video;
        bool audio;
    };
    // Letter case is ignored, as Mov on iOS shows, and an extension taken by one platform may be
    // refused by another, as MOV is on Android. DevicePlatformAnyFormat says yes to both questions
    // even for xyz, while platform 0 refuses mp4 and DevicePlatformIPod refuses mp3.
    const Support support[] = {
        {DevicePlatformAndroid, "mp4", true, false},  {DevicePlatformAndroid, "MOV", false, false},
        {DevicePlatformAndroid, "flac", false, true}, {DevicePlatformIOS, "Mov", true, false},
        {DevicePlatformIOS, "aiff", false, true},     {DevicePlatformCar, "mp4", true, false},
        {DevicePlatformCar, "aac", false, false},     {DevicePlatformCar, "wav", false, true},
        {DevicePlatformITunes, "mpg", true, false},   {DevicePlatformITunes, "mp2", false, true},
        {DevicePlatformAnyFormat, "xyz", true, true}, {0, "mp4", false, false},
        {DevicePlatformIPod, "mp3", false, false},
    };
    for (const Support& s : support) {
        EXPECT_EQ(TransferFun::isVideoSupportByDevice(s.platform, QString::fromLatin1(s.extension)), s.video)
            << s.platform << " " << s.extension;
        EXPECT_EQ(TransferFun::isAudioSupportByDevice(s.platform, QString::fromLatin1(s.extension)), s.audio)
            << s.platform << " " << s.extension;
    }
    // The two functions number the kinds differently: a video is 2 as a tag type and 1 as a media
    // type, audio is 1 and 2, a picture 4 and 3. No match gives 0 from both. The entry "a.mp3;"
    // makes sure that the separator of the extension list is not matched as part of an extension.
    struct Kind {
        const char* path;
        uint64_t tagType;
        int mediaType;
    };
    // Whole extensions only: "mpg" is not found in "mpga;", nor "4v" in "m4v;".
    const Kind kinds[] = {
        {"a.mpg", 2, 1}, {"a.mpga", 1, 2}, {"a.ts", 2, 1},  {"a.dts", 1, 2},  {"a.m4p", 1, 2},
        {"a.MP4", 2, 1}, {"a.4v", 0, 0},   {"a.png", 4, 3}, {"a.pdd", 4, 3},  {"a.jpeg 2000", 4, 3},
        {"a.xyz", 0, 0}, {"noext", 0, 0},  {"a.", 0, 0},    {"a.mp3;", 0, 0},
    };
    for (const Kind& k : kinds) {
        EXPECT_EQ(TransferFun::tagFileType(QString::fromLatin1(k.path)), k.tagType) << k.path;
        EXPECT_EQ(TransferMediaTask::filePathMediaType(QString::fromLatin1(k.path)), k.mediaType) << k.path;
    }
}

TEST(TransferFun, TagCopyOnTaggedAndUntaggedFiles)
{
    QTemporaryDir folder;
    const QString source = MediaFixtures::audioOnly(1.0, QStringLiteral("mp3"));
    ASSERT_FALSE(source.isEmpty());
    const QString tagged = folder.filePath(QStringLiteral("tagged.mp3"));
    QProcess ffmpeg;
    // Copies the sound without encoding it anew and sets just artist, title and album. The album
    // artist and the sort names checked below are not given here; they are expected to be filled
    // in from those three.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), source, QStringLiteral("-c"),
                  QStringLiteral("copy"), QStringLiteral("-metadata"), QStringLiteral("artist=A"),
                  QStringLiteral("-metadata"), QStringLiteral("title=Song"), QStringLiteral("-metadata"),
                  QStringLiteral("album=Disc"), tagged});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

    MediaRecord record(1, QStringLiteral("/x"), MediaTags());
    EXPECT_TRUE(TransferFun::loadMediaInfo(record, tagged));
    EXPECT_EQ(record.title(), QStringLiteral("Song"));
    EXPECT_EQ(record.artist(), QStringLiteral("A"));
    EXPECT_EQ(record.albumArtist(), QStringLiteral("A"));
    EXPECT_EQ(record.albumArtistSort(), QStringLiteral("A"));
    EXPECT_EQ(record.albumSort(), QStringLiteral("Disc"));
    EXPECT_EQ(record.titleSort(), QStringLiteral("Song"));
    EXPECT_EQ(record.mediaType(), 1u);

    // Untagged: the name and a kind from the extension, on the record itself.
    const QString m4p = makeFile(folder.filePath(QStringLiteral("plain.m4p")), 64);
    const QString mp4 = makeFile(folder.filePath(QStringLiteral("plain.mp4")), 64);
    MediaRecord untaggedAudio(1, QStringLiteral("/x"), MediaTags());
    EXPECT_TRUE(TransferFun::loadMediaInfo(untaggedAudio, m4p));
    EXPECT_EQ(untaggedAudio.title(), QStringLiteral("plain"));
    // In a record 1 stands for audio and 2 for video, as in tagFileType and not as in
    // filePathMediaType. The category of a video depends on the record: 4096 for a plain one, 2
    // for one with a playable part.
    EXPECT_EQ(untaggedAudio.mediaType(), 1u);
    EXPECT_EQ(untaggedAudio.category(), 1u);
    MediaRecord untaggedVideo(1, QStringLiteral("/x"), MediaTags());
    EXPECT_TRUE(TransferFun::loadMediaInfo(untaggedVideo, mp4));
    EXPECT_EQ(untaggedVideo.mediaType(), 2u);
    EXPECT_EQ(untaggedVideo.category(), 4096u);
    TagRecord withPlayable;
    EXPECT_TRUE(TransferFun::loadMediaInfo(withPlayable, mp4));
    EXPECT_EQ(withPlayable.category(), 2u);

    // Tags go to the playable record when there is one.
    auto metadata = std::make_shared<ID3MetaData>();
    metadata->fileType = 2;
    // The 9 must not come through: the record's media type is expected to be 2, in line with
    // fileType.
    metadata->mediaType = 9;
    metadata->title = QStringLiteral("Film");
    TagRecord target;
    EXPECT_TRUE(TransferFun::loadMediaInfo(target, metadata));
    EXPECT_EQ(target.m_playable->title(), QStringLiteral("Film"));
    EXPECT_EQ(target.m_playable->category(), 2u);
    EXPECT_EQ(target.m_playable->mediaType(), 2u);
    EXPECT_TRUE(target.title().isEmpty());
    EXPECT_FALSE(TransferFun::loadMediaInfo(target, folder.filePath(QStringLiteral("missing.mp3"))));
}

TEST(TransferMediaTask, PlacementKeepsFreeSpacePerStorage)
{
    QTemporaryDir phone;
    QTemporaryDir local;
    auto device =
        std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid, QStringLiteral("P1"), QStringLiteral("10"));
    device->setStorage(5000000000LL, 0, 1000000000LL, 0);
    // The first file takes 600,000,000 bytes plus a reserve of 10,240 from the card's
    // 1,000,000,000, which leaves too little for a second one. Internal storage starts at
    // 5,000,000,000 and has room for the other three.
    const qint64 big = 600000000;
    QList<std::shared_ptr<Row>> rows;
    for (const char* name : {"v1.mp4", "v2.mkv", "a1.mp3", "a2.ogg"}) {
        rows.append(std::make_shared<Row>(makeFile(local.filePath(QLatin1String(name)), big)));
    }
    const auto task = taskFor(device, rows);
    EXPECT_EQ(task->state(), TransferTaskReady);
    ASSERT_EQ(task->items().size(), 4);
    const auto items = task->items();
    EXPECT_EQ(items.at(0)->writeDestFilePath(), QStringLiteral("/storage/ABCD-1234/Video/v1.mp4"));
    EXPECT_EQ(items.at(0)->writeSDCardStyle(), 2u); // SD card on 10: later than 4.4.1
    // The card has 399,989,760 bytes left: the rest go to internal storage, audio too.
    EXPECT_EQ(items.at(1)->writeDestFilePath(), QStringLiteral("/storage/emulated/0/Video/v2.mp4"));
    EXPECT_TRUE(items.at(1)->isNeedConverter());
    EXPECT_EQ(items.at(1)->writeSDCardStyle(), 1u);
    EXPECT_EQ(items.at(2)->writeDestFilePath(), QStringLiteral("/storage/emulated/0/Music/a1.mp3"));
    EXPECT_EQ(items.at(3)->writeDestFilePath(), QStringLiteral("/storage/emulated/0/Music/a2.ogg"));
    // Each item notes the free space before its own share is taken. Item 1 is the first on
    // internal storage and sees the full 5,000,000,000; item 2 sees 600,010,240 less, which is
    // 4,399,989,760. The card's balance is charged for item 0 alone.
    EXPECT_EQ(items.at(0)->storageFreeSize(), 1000000000LL);
    EXPECT_EQ(items.at(1)->storageFreeSize(), 5000000000LL);
    EXPECT_EQ(items.at(2)->storageFreeSize(), 5000000000LL - (big + TransferMediaTask::kReserveBytes));
    EXPECT_EQ(task->sdCardFreeSize(), 1000000000LL - big - TransferMediaTask::kReserveBytes);
    EXPECT_EQ(rows.at(0)->item(), items.at(0));

    struct Style {
        const char* version;
        uint64_t style;
    };
    // Versions must be compared as numbers: as text, the 10 of the phone above would come before
    // 4.4.1 and get the wrong style. The limit itself belongs to the older side, so 4.4.1 gives 1
    // and 5.1 gives 2.
    for (const Style& s : {Style{"5.1", 2}, Style{"4.4.1", 1}, Style{"4.4", 1}, Style{"9", 2}}) {
        auto versioned = std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid, QStringLiteral("P2"),
                                                        QString::fromLatin1(s.version));
        versioned->setStorage(5000, 0, 1000000000LL, 0);
        const auto t = taskFor(versioned, {std::make_shared<Row>(local.filePath(QStringLiteral("a1.mp3")))});
        EXPECT_EQ(t->items().at(0)->writeSDCardStyle(), s.style) << s.version;
    }
    // No card reported: the default root.
    auto bare = std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid);
    // A free space of -1 does not keep the item from being placed.
    bare->setStorage(-1, 0);
    const auto t = taskFor(bare, {std::make_shared<Row>(local.filePath(QStringLiteral("a1.mp3")))});
    EXPECT_EQ(t->items().at(0)->writeDestFilePath(), QStringLiteral("/storage/emulated/0/Music/a1.mp3"));
}

TEST(TransferMediaTask, TwoTasksRunInOrderAndNamesStayUnique)
{
    QTemporaryDir phone;
    QTemporaryDir local;
    auto device = std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid);
    device->connect();
    // The wanted name clip(3).mp4 is taken, and the number in it is replaced rather than followed
    // by another: clip(1) is taken too, so the file arrives as clip(2).mp4.
    TestHome::writeFile(device->localPathOf(QStringLiteral("/storage/emulated/0/Video/clip(3).mp4")), "old3");
    TestHome::writeFile(device->localPathOf(QStringLiteral("/storage/emulated/0/Video/clip(1).mp4")), "old1");
    const QString clip = makeFile(local.filePath(QStringLiteral("clip(3).mp4")), 1000);
    const QString song = makeFile(local.filePath(QStringLiteral("song.mp3")), 500);
    auto first = std::make_shared<Row>(clip);
    auto second = std::make_shared<Row>(song);
    auto manager = std::make_shared<TransferTaskManager>();
    const auto one = taskFor(device, {first});
    const auto two = taskFor(device, {second});
    manager->addItem(one);
    manager->startTask(one);
    manager->addItem(two);
    manager->startTask(two); // refused: the first has not finished
    // Nothing calls startTask for the second task again: the manager starts it when the first one
    // ends. Waiting for the second is thus enough for both.
    ASSERT_TRUE(TestWait::until([&] { return two->state() == TransferTaskFinished; }, 30000));
    EXPECT_EQ(one->state(), TransferTaskFinished);
    EXPECT_EQ(device->writtenPaths().join(QLatin1Char(' ')).toStdString(),
              "/storage/emulated/0/Video/clip(2).mp4 /storage/emulated/0/Music/song.mp3");
    EXPECT_EQ(first->finished(), 1);
    EXPECT_EQ(first->status(), uint64_t(TransferItemDone));
    // value() returns 0 for an index outside the list, so a row without progress fails the check
    // instead of reading past the end. On Android the last step is 100.
    EXPECT_EQ(second->progress().value(second->progress().size() - 1), 100);

    // An empty task still runs and lets the next one start.
    const auto empty = taskFor(device, {});
    runToEnd(manager, empty);
    // Takes finished tasks off the list as well, since the three added here have all ended by now.
    manager->stopAllItem();
    EXPECT_TRUE(manager->tasks().isEmpty());
}

TEST(TransferMediaTask, ThirteenIOSItemsCommitInBatchesOfSix)
{
    QTemporaryDir phone;
    QTemporaryDir local;
    auto device = std::make_shared<FolderDevice>(phone.path(), DevicePlatformIOS);
    device->setSupportsTransactions(true);
    device->connect();
    device->videoManager()->load({}, {})->waitDone(); // as the connection flow does
    QList<std::shared_ptr<Row>> rows;
    for (int i = 0; i < 13; ++i) {
        rows.append(std::make_shared<Row>(makeFile(local.filePath(QStringLiteral("v%1.mp4").arg(i)), 100)));
    }
    const auto task = taskFor(device, rows);
    runToEnd(std::make_shared<TransferTaskManager>(), task);
    // 13 items fill two batches of six, and the one left over is committed by itself when the run
    // ends, so no batch stays open.
    EXPECT_EQ(device->transactions().join(QLatin1Char(' ')).toStdString(),
              "begin commit:6 begin commit:6 begin commit:1");
    for (const auto& row : rows) {
        EXPECT_EQ(row->finished(), 1);
        EXPECT_EQ(row->status(), uint64_t(TransferItemDone)) << row->error().toStdString();
        // Here progress stops at 99; that an item is done is told by the finished call and its
        // status, not by a value of 100.
        EXPECT_EQ(row->progress().value(row->progress().size() - 1), 99);
    }

    // Stopped mid-batch: the open batch is committed and each of its items reported once.
    auto stopping = std::make_shared<FolderDevice>(phone.path(), DevicePlatformIOS, QStringLiteral("IOS2"));
    stopping->setSupportsTransactions(true);
    stopping->connect();
    stopping->videoManager()->load({}, {})->waitDone();
    QList<std::shared_ptr<Row>> more;
    for (int i = 0; i < 5; ++i) {
        more.append(std::make_shared<Row>(local.filePath(QStringLiteral("v%1.mp4").arg(i))));
    }
    const auto stopped = taskFor(stopping, more);
    // A plain int is enough, because the hook is the only code that touches it and the items are
    // written one at a time.
    int added = 0;
    // On the worker, while the third item is being written.
    stopping->setOnAdd([&](const QString&) {
        if (++added == 3) {
            stopped->stop();
        }
    });
    runToEnd(std::make_shared<TransferTaskManager>(), stopped);
    // The stop comes during the third write, which still counts for the batch, so three items are
    // committed. Items 3 and 4 were never begun and get no report. The status of item 2, the one
    // interrupted, is left unchecked.
    EXPECT_EQ(stopping->transactions().join(QLatin1Char(' ')).toStdString(), "begin commit:3");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(more.at(i)->finished(), i < 3 ? 1 : 0) << i;
    }
    // The items written before the stop were kept by the device and are reported so.
    EXPECT_EQ(more.at(0)->status(), uint64_t(TransferItemDone));
    EXPECT_EQ(more.at(1)->status(), uint64_t(TransferItemDone));
}

TEST(TransferFileItem, EveryEndingIsReportedOnce)
{
    QTemporaryDir phone;
    QTemporaryDir local;
    const QString good = makeFile(local.filePath(QStringLiteral("good.mp4")), 100);
    const QString broken = local.filePath(QStringLiteral("broken.avi"));
    TestHome::writeFile(broken, QByteArray(4000, 'z'));
    struct Case {
        const char* name;
        QString path;
        int64_t writeResult;
        bool removed;
        bool online;
        int64_t freeBytes;
        uint64_t status;
        QString error;
    };
    // The good file is 100 bytes long, so 99 free bytes fail and 100 are enough: no reserve is
    // asked for at this point. Of the write results 1 means done, 3 and 4 have endings of their
    // own, and 2, 5 and the unknown 77 count as failed. The broken file gets ample space so that
    // it is the conversion that fails. A null error text means that the text is not checked.
    const Case cases[] = {
        {"no space", good, 1, false, true, 99, TransferItemFailed, TransferFileItem::kErrorNoSpace},
        {"exactly fits", good, 1, false, true, 100, TransferItemDone, QString()},
        {"unsupported", makeFile(local.filePath(QStringLiteral("notes.txt")), 10), 1, false, true, 1000,
         TransferItemFailed, TransferFileItem::kErrorUnsupported},
        {"empty", makeFile(local.filePath(QStringLiteral("empty.mp3")), 0), 1, false, true, 1000, TransferItemEmpty,
         TransferFileItem::kErrorEmpty},
        {"removed", good, 1, true, true, 1000, TransferItemFailed, TransferFileItem::kErrorRemoved},
        {"offline", good, 1, false, false, 1000, TransferItemFailed, TransferFileItem::kErrorOffline},
        {"write failed", good, 3, false, true, 1000, TransferItemWriteFailed, QString()},
        {"cancelled", good, 4, false, true, 1000, TransferItemCancelled, QString()},
        {"pending result", good, 5, false, true, 1000, TransferItemFailed, QString()},
        {"unknown result", good, 77, false, true, 1000, TransferItemFailed, QString()},
        {"failed result", good, 2, false, true, 1000, TransferItemFailed, QString()},
        {"convert failed", broken, 1, false, true, 100000, TransferItemConvertFailed,
         TransferFileItem::kErrorConvertFailed},
    };
    for (const Case& c : cases) {
        auto device = std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid);
        device->setWriteResult(c.writeResult);
        if (c.online) {
            device->connect();
        }
        // Done after connecting, so that this case differs from the offline one.
        if (c.removed) {
            device->remove();
        }
        auto row = std::make_shared<Row>(c.path);
        auto task = std::make_shared<TransferMediaTask>();
        task->setDestDevice(device);
        const auto item = task->addTransferItem(row);
        ASSERT_TRUE(item);
        // The item is started without the manager, so the free space is the argument given here
        // and not what the device reports. The ending may come later and is waited for.
        item->startTransfer(c.freeBytes);
        ASSERT_TRUE(TestWait::until([&] { return row->finished() > 0; }, 30000)) << c.name;
        EXPECT_EQ(row->status(), c.status) << c.name;
        if (!c.error.isNull()) {
            EXPECT_EQ(row->error(), c.error) << c.name;
        }
        // The item has already reported, so asking it to report again must leave the count at 1.
        item->sendItemFinished();
        EXPECT_EQ(row->finished(), 1) << c.name;
    }
}

TEST(TransferFileItem, AnAviArrivesAsMp4AndAnMp3Untouched)
{
    // The conversion takes its muxer and encoders from the shared catalogue, made as at start.
    ASSERT_TRUE(EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                            TestHome::path() + QLatin1Char('/') + kCustomFormatFileName));
    QTemporaryDir phone;
    MediaFixtures::Request request;
    request.extension = QStringLiteral("avi");
    const QString avi = MediaFixtures::make(request);
    const QString mp3 = MediaFixtures::audioOnly(1.0, QStringLiteral("mp3"));
    ASSERT_FALSE(avi.isEmpty());
    ASSERT_FALSE(mp3.isEmpty());
    auto device = std::make_shared<FolderDevice>(phone.path(), DevicePlatformAndroid);
    device->connect();
    auto video = std::make_shared<Row>(avi);
    auto audio = std::make_shared<Row>(mp3);
    const auto task = taskFor(device, {video, audio});
    EXPECT_TRUE(task->items().at(0)->isNeedConverter());
    EXPECT_FALSE(task->items().at(1)->isNeedConverter());
    runToEnd(std::make_shared<TransferTaskManager>(), task, 120000);

    EXPECT_EQ(video->status(), uint64_t(TransferItemDone)) << video->error().toStdString();
    const QString written = device->localPathOf(QStringLiteral("/storage/emulated/0/Video/") +
                                                QFileInfo(avi).completeBaseName() + QStringLiteral(".mp4"));
    QProcess probe;
    // ffprobe tells the container from the data, so an avi that was merely renamed would not pass.
    // It gives several names for this family of formats, which is why the check looks for mp4
    // within the text.
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                            QStringLiteral("json"), QStringLiteral("-show_format"), written});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitCode(), 0);
    const QJsonObject format =
        QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("format")).toObject();
    EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mp4")));
    // 0 to 50 converting, 50 to 100 writing, never back.
    const QList<int32_t> progress = video->progress();
    ASSERT_FALSE(progress.isEmpty());
    // The value 50 itself must be there, as the point where converting is complete and writing
    // begins. The sorted check below allows repeated values but no step back.
    EXPECT_TRUE(progress.contains(50));
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The converted copy went with its private folder.
    EXPECT_FALSE(QFileInfo::exists(task->items().at(0)->filePath()));

    QFile original(mp3);
    // A format the phone takes is sent under its own name and byte for byte, so the tags inside
    // stay as they were.
    QFile copy(device->localPathOf(QStringLiteral("/storage/emulated/0/Music/") + QFileInfo(mp3).fileName()));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
    EXPECT_EQ(audio->progress().value(audio->progress().size() - 1), 100);
}
