/*
 * Takes DownloadedItem through conversion runs and checks what it reports, what happens to the
 * files on disk and what the database row holds afterwards. A fake task attached with
 * setConverterItem sends start, progress and end to the record, which updates itself and then
 * informs its listeners; some tests send these messages by hand without attaching a task. File
 * tests work on real files and look into the Trash of the test's home. Where a worker thread plays
 * the engine, joins, latches and processEvents fix the order of the steps, because messages for
 * the GUI thread wait in its queue.
 */
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadNodeRow.h"
#include "DataModule/Download/Model/DownloadedItemListener.h"
#include "DataModule/Download/Model/MediaTypeResource.h"

#include "ModelTestSupport.h"

#include "Basterra/IM_Logger.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

namespace {

// Stores the percent it is given next to the percent the record answers at that moment, so a test
// can tell whether the record was updated before it sent the message. Its members are plain, so it
// belongs in tests that stay on one thread.
class RecordingListener : public DownloadedItemListener {
public:
    void taskDidChangeState(DownloadedItem& item) override
    {
        ++states;
        // Runs after the count, so a listener that removes itself in this hook has still counted
        // the current call.
        if (onState) {
            onState(item);
        }
    }
    void taskDidChangeProgress(DownloadedItem& item, int32_t percent) override
    {
        progress.push_back(percent);
        shownPercent.push_back(item.percent());
    }

    int states = 0;
    std::vector<int32_t> progress;
    std::vector<int32_t> shownPercent;
    std::function<void(DownloadedItem&)> onState;
};

// A row that notes on which thread it goes away.
class WatchedRow : public DownloadNodeRow {
public:
    // The flags belong to the test and are held by reference, so they must outlive the row, whose
    // destructor writes them.
    WatchedRow(std::atomic<bool>& gone, std::atomic<bool>& goneOnGuiThread) : m_gone(gone), m_onGui(goneOnGuiThread) {}
    ~WatchedRow() override
    {
        // Written before m_gone, so whoever sees the row as gone also reads the final answer about
        // the thread.
        m_onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        m_gone = true;
    }
    void displayViewCtroller(const std::shared_ptr<DownloadedItem>& /*item*/) override {}
    void taskProgressChanged(const std::shared_ptr<DownloadedItem>& /*item*/) override {}

private:
    std::atomic<bool>& m_gone;
    std::atomic<bool>& m_onGui;
};

// Holds the engine inside the record's state message until the test lets it go on.
class BlockingListener : public DownloadedItemListener {
public:
    // Both latches are used up after one pass, and counting one down below zero is undefined, so
    // this listener may receive only a single state message.
    BlockingListener(std::latch& inside, std::latch& goOn) : m_inside(inside), m_goOn(goOn) {}
    void taskDidChangeState(DownloadedItem& /*item*/) override
    {
        m_inside.count_down();
        m_goOn.wait();
    }

private:
    std::latch& m_inside;
    std::latch& m_goOn;
};

// Whether the freedesktop Trash of the test's home holds the file that was at `original`.
bool inTrash(const QString& original)
{
    // Each trashed file has an info file that holds its old path in percent encoding. The info
    // file's name without ".trashinfo" is the name of the file in the Trash, which can differ from
    // the old name. An entry counts only when its path matches and the trashed file is there too.
    QDirIterator info(TestHome::path() + QStringLiteral("/.local/share/Trash/info"), {QStringLiteral("*.trashinfo")});
    while (info.hasNext()) {
        const QSettings entry(info.next(), QSettings::IniFormat);
        const QString path = QUrl::fromPercentEncoding(entry.value(QStringLiteral("Trash Info/Path")).toByteArray());
        if (path == original && QFile::exists(ModelTest::trashed(QFileInfo(entry.fileName()).completeBaseName()))) {
            return true;
        }
    }
    return false;
}

QString logText()
{
    // Flushing first brings buffered lines into the file before it is read. A log that cannot be
    // opened gives a null string, so a search for a message fails instead of passing by accident.
    IM_Logger::share().flush();
    QFile file(IM_Logger::share().logFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::shared_ptr<IM_MediaItem> mediaItemOfHeight(int32_t height)
{
    auto item = std::make_shared<IM_MediaItem>();
    // A 16:9 width in whole numbers: for a height of 720 it is 11520 / 9 = 1280.
    item->mediaInfo()->dstWidth = height * 16 / 9;
    item->mediaInfo()->dstHeight = height;
    return item;
}

} // namespace

TEST(DownloadedItem, ProgressNeverGoesBackwards)
{
    auto item = std::make_shared<DownloadedItem>();
    auto listener = std::make_shared<RecordingListener>();
    item->addDelegate(listener);
    auto task = std::make_shared<FakeConvertTask>();
    item->setConverterItem(task);
    // Attaching a task already makes the record wait, before the task has sent anything.
    EXPECT_EQ(item->taskStatus(), DownloadedItemTaskStatusWaiting);
    task->start();
    EXPECT_EQ(listener->states, 1);

    task->progress(40, 120);
    EXPECT_EQ(item->percent(), 40);
    EXPECT_EQ(item->percentString(), QStringLiteral("40%"));
    EXPECT_EQ(item->taskStatus(), DownloadedItemTaskStatusRunning);
    // A report below the current percent is dropped as a whole. The text still comes from the 120
    // seconds of the first report, as 100 seconds would read 1.7 minutes, and the listener never
    // hears of the 35.
    task->progress(35, 100);
    EXPECT_EQ(item->percent(), 40);
    EXPECT_EQ(item->taskStateStr(), QStringLiteral("2.0 minutes remaining"));
    task->progress(50, 90);
    EXPECT_EQ(item->percent(), 50);
    EXPECT_EQ(listener->progress, (std::vector<int32_t>{40, 50}));
    // Equal to the list above, so the record had already taken the new percent when it called the
    // listener.
    EXPECT_EQ(listener->shownPercent, (std::vector<int32_t>{40, 50}));

    // A new run starts from 0 again.
    task->start();
    task->progress(10, 5);
    EXPECT_EQ(item->percent(), 10);
}

TEST(DownloadedItem, RemainingTimeTextAtItsBorders)
{
    // The larger unit starts just above a full hour or minute, and exactly 3600 and 60 have a text
    // of their own. 3599 still counts in minutes: 3599 / 60 = 59.98, which rounds to 60.0. 0
    // shares the text of 1.
    const struct {
        uint64_t seconds;
        const char* text;
    } cases[] = {
        {7200, "2.0 hours remaining"},    {3601, "1.0 hours remaining"}, {3600, "1 hour remaining"},
        {3599, "60.0 minutes remaining"}, {90, "1.5 minutes remaining"}, {61, "1.0 minutes remaining"},
        {60, "1 minute remaining"},       {59, "59 seconds remaining"},  {2, "2 seconds remaining"},
        {1, "1 second remaining"},        {0, "1 second remaining"},
    };
    DownloadedItem item;
    FakeConvertTask task;
    for (const auto& c : cases) {
        // The percent stays at 10 for all cases, so a report that repeats the percent must still
        // renew the text, unlike one that lowers it.
        task.progress(10, c.seconds);
        item.mediaConvertProgressTask(task);
        EXPECT_EQ(item.taskStateStr(), QString::fromLatin1(c.text)) << c.seconds;
    }
    // Outside the converting state there is no text.
    task.progress(10, 30, ConvertTaskState(1));
    item.mediaConvertProgressTask(task);
    EXPECT_TRUE(item.taskStateStr().isEmpty());
    // Empty and null are different answers: this one is empty, while a cancelled run leaves a null
    // text.
    EXPECT_FALSE(item.taskStateStr().isNull());
}

TEST(DownloadedItem, FreeFileNames)
{
    const QString dir = ModelTest::folder(QStringLiteral("names"));
    const auto at = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    // The numbers 1 and 7 are taken for "b", with a gap between them, and "(3)" and "(a)" are
    // brackets that must not be read as a counter.
    for (const char* name : {"b.mp4", "b(1).mp4", "b(7).mp4", "(3).mp4", "clip(a).mkv", "noext"}) {
        ModelTest::makeFile(at(name));
    }
    // A counter at the end is removed before counting starts at 1, so both b.mp4 and b(7).mp4 lead
    // past b(1) to b(2). "(3)" has nothing in front of it and "(a)" is no number, so both stay
    // part of the name and get a counter behind them. Without an extension the counter goes at the
    // very end.
    const struct {
        const char* asked;
        const char* answer;
    } cases[] = {
        {"free.mp4", "free.mp4"},          {"b.mp4", "b(2).mp4"}, {"b(7).mp4", "b(2).mp4"}, {"(3).mp4", "(3)(1).mp4"},
        {"clip(a).mkv", "clip(a)(1).mkv"}, {"noext", "noext(1)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadedItem::getUnUsedLocalFileName(at(c.asked)), at(c.answer)) << c.asked;
    }
    // With b(1) gone, the lowest free number is 1, so counting does not go on from the 7 in the
    // name asked for.
    QFile::remove(at("b(1).mp4"));
    EXPECT_EQ(DownloadedItem::getUnUsedLocalFileName(at("b(7).mp4")), at("b(1).mp4"));
}

TEST(DownloadedItem, DownloadThenConvertReplacesTheDownload)
{
    // In one mode the output takes the download's base name and keeps its own extension, so
    // job-17.mp4 ends as clip.mp4. With equal extensions clip.webm counts as taken, which gives
    // clip(1).webm. An output already called clip.mp4 stays where it is. Without one mode the
    // record stays at the download.
    const struct {
        const char* name;
        const char* output;
        bool oneMode;
        const char* endsAt;
    } cases[] = {
        {"other-extension", "job-17.mp4", true, "clip.mp4"},
        {"same-extension", "job-17.webm", true, "clip(1).webm"},
        {"already-named", "clip.mp4", true, "clip.mp4"},
        {"plain-conversion", "job-17.mp4", false, "clip.webm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = ModelTest::folder(QLatin1String(c.name));
        // The sizes of 100 and 300 bytes tell later which of the two files the record describes.
        const QString download = ModelTest::makeFile(dir + QStringLiteral("/clip.webm"), 100);
        const QString output = ModelTest::makeFile(dir + QLatin1Char('/') + QLatin1String(c.output), 300);

        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(download);
        item->setIsDownAndConvertOneMode(c.oneMode);
        // The row must exist before the run, because the end of the run updates it and the lookup
        // below goes by its ID.
        ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
        auto task = std::make_shared<FakeConvertTask>();
        task->setOutputFile(output);
        // Source of the resolution of 720 that the record and its row must show after the run.
        task->setMediaItem(mediaItemOfHeight(720));
        item->setStatus(1);
        item->setCovertedFilePath(output);
        item->setConverterItem(task);
        task->start();
        task->progress(60, 4);
        task->end(ConvertTaskStateSucceeded);

        const QString finalPath = dir + QLatin1Char('/') + QLatin1String(c.endsAt);
        EXPECT_EQ(item->filePath(), finalPath);
        EXPECT_TRUE(QFile::exists(finalPath));
        // After one mode both paths name the same file; a plain conversion keeps the download and
        // the output apart.
        EXPECT_EQ(item->covertedFilePath(), c.oneMode ? finalPath : output);
        EXPECT_TRUE(QFile::exists(item->covertedFilePath()));
        // The download leaves its place only in one mode, and then it goes to the Trash instead of
        // being deleted.
        EXPECT_EQ(QFile::exists(download), !c.oneMode);
        EXPECT_EQ(inTrash(download), c.oneMode);
        // Skipped when the output already had its final name, since that file must still exist.
        if (c.oneMode && finalPath != output) {
            EXPECT_FALSE(QFile::exists(output));
        }
        EXPECT_EQ(item->resolution(), 720);
        EXPECT_EQ(item->videoSize(), c.oneMode ? 300 : 100);
        EXPECT_EQ(item->status(), 5);
        EXPECT_EQ(item->taskStatus(), DownloadedItemTaskStatusFinished);
        EXPECT_EQ(item->percent(), 100);
        EXPECT_TRUE(item->convertParam().isEmpty());
        // The end separates both sides: the record lets go of the task, and the task no longer
        // lists the record.
        EXPECT_EQ(item->converterItem(), nullptr);
        EXPECT_TRUE(task->delegates().empty());

        // The store follows the record.
        const auto rows = DataBaseManager::defaultManager().getAllDownloadedItems();
        ASSERT_TRUE(rows.has_value());
        // Matched by ID, since the other rounds of this loop insert rows as well.
        const auto row = std::find_if(rows->cbegin(), rows->cend(),
                                      [&](const auto& r) { return r->downloadID() == item->downloadID(); });
        // Stops the test here, as the iterator is dereferenced below.
        ASSERT_NE(row, rows->cend());
        EXPECT_EQ((*row)->filePath(), finalPath);
        EXPECT_EQ((*row)->covertedFilePath(), item->covertedFilePath());
        EXPECT_EQ((*row)->status(), 5);
        EXPECT_EQ((*row)->resolution(), 720);
    }
}

TEST(DownloadedItem, FailedMoveKeepsTheDownload)
{
    const QString dir = ModelTest::folder(QStringLiteral("failed-move"));
    // The output's longer extension makes the download's name too long for the file system.
    const QString download = ModelTest::makeFile(dir + QLatin1Char('/') + QString(250, QLatin1Char('a')) + ".ts", 100);
    const QString output = ModelTest::makeFile(dir + QStringLiteral("/out.matroska"), 300);

    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(download);
    item->setIsDownAndConvertOneMode(true);
    ASSERT_GT(DataBaseManager::defaultManager().insertDownloadedItem(*item), 0);
    auto task = std::make_shared<FakeConvertTask>();
    task->setOutputFile(output);
    item->setStatus(1);
    item->setConverterItem(task);
    task->end(ConvertTaskStateSucceeded);

    // When the move fails, the download must not go to the Trash, or the record would point to
    // nothing. Both files stay, and the record keeps its path and its size of 100.
    EXPECT_EQ(item->filePath(), download);
    EXPECT_TRUE(QFile::exists(download));
    EXPECT_FALSE(inTrash(download));
    EXPECT_TRUE(QFile::exists(output));
    // The conversion itself succeeded, so the record still names the output where the engine left
    // it, and the status becomes 5 as after a completed move.
    EXPECT_EQ(item->covertedFilePath(), output);
    EXPECT_EQ(item->videoSize(), 100);
    EXPECT_EQ(item->status(), 5);
    EXPECT_TRUE(logText().contains(QStringLiteral("sDownAndConvertOneMode : ") + dir + QLatin1Char('/') +
                                   QString(250, QLatin1Char('a')) + QStringLiteral(".matroska error:")));

    // The store is still updated: the old path, the converted status.
    const auto rows = DataBaseManager::defaultManager().getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    // The checks below use front(), which is this record only if the store holds a single row.
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->front()->downloadID(), item->downloadID());
    EXPECT_EQ(rows->front()->filePath(), download);
    EXPECT_EQ(rows->front()->status(), 5);
    EXPECT_EQ(rows->front()->covertedFilePath(), output);
}

TEST(DownloadedItem, CancelledOrFailedRunLeavesTheFileAtTheOutputPath)
{
    const struct {
        ConvertTaskState state;
        uint64_t taskStatus;
    } cases[] = {{ConvertTaskStateCancelled, DownloadedItemTaskStatusNone},
                 {ConvertTaskStateFailed, DownloadedItemTaskStatusFailed}};
    const QString dir = ModelTest::folder(QStringLiteral("partial"));
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        // The state is part of the name, so the two rounds, which share a folder, do not use the
        // same output file.
        const QString partial = ModelTest::makeFile(dir + QStringLiteral("/part-%1.mp4").arg(int(c.state)));
        const QString source = ModelTest::makeFile(dir + QStringLiteral("/source.webm"));
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(source);
        item->setCovertedFilePath(partial);
        // Gives the cancelled run something to clear.
        item->setConvertParam({{QStringLiteral("format"), 7}});
        // Requested: a run that does not succeed must not leave it converting.
        item->setStatus(1);
        auto listener = std::make_shared<RecordingListener>();
        item->addDelegate(listener);
        auto task = std::make_shared<FakeConvertTask>();
        item->setConverterItem(task);
        task->start();
        task->progress(30, 10);
        task->end(c.state);

        EXPECT_EQ(item->taskStatus(), c.taskStatus);
        // The engine wrote nothing there: the file is the user's, and neither trashed nor deleted.
        EXPECT_TRUE(QFile::exists(partial));
        EXPECT_FALSE(inTrash(partial));
        // The record forgets the path although the file stays on disk.
        EXPECT_TRUE(item->covertedFilePath().isNull());
        EXPECT_TRUE(QFile::exists(source));
        EXPECT_EQ(item->status(), 0);
        EXPECT_EQ(item->converterItem(), nullptr);
        // One message for the start and one for the end; the progress report in between is not a
        // state change.
        EXPECT_EQ(listener->states, 2);
        if (c.state == ConvertTaskStateCancelled) {
            EXPECT_TRUE(item->taskStateStr().isNull());
            EXPECT_TRUE(item->convertParam().isEmpty());
        }
    }

    // Nor is the record's own file.
    const QString own = ModelTest::makeFile(dir + QStringLiteral("/own.mp4"));
    DownloadedItem item;
    item.setFilePath(own);
    // Here the converted path is the record's own file, so clearing away the output would destroy
    // the source.
    item.setCovertedFilePath(own);
    FakeConvertTask task;
    // Used only to put the task into the failed state; the end message is then sent by hand, with
    // no task attached.
    task.progress(10, 1, ConvertTaskStateFailed);
    item.mediaConvertEndTask(task);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_TRUE(item.covertedFilePath().isNull());
}

TEST(DownloadedItem, ScheduledTaskNoticeReachesObserversOnTheGuiThread)
{
    std::atomic<int> calls{0};
    std::atomic<bool> onGuiThread{false};
    int marker = 0;
    // The address of marker identifies this observer. The lambda refers to local variables, so the
    // observer has to be removed under the same address before the test returns.
    NotificationCenter::defaultCenter().addObserver(&marker, kTimeForScheduledTask, [&](const Notification& note) {
        ++calls;
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        EXPECT_FALSE(note.object.isValid());
        EXPECT_TRUE(note.userInfo.isEmpty());
    });

    auto item = std::make_shared<DownloadedItem>();
    auto task = std::make_shared<FakeConvertTask>();
    item->setConverterItem(task);
    std::thread engine([&] { task->end(ConvertTaskStateSucceeded); });
    engine.join();
    // The worker has ended and still nothing has arrived: the notice waits for the GUI thread's
    // event loop.
    EXPECT_EQ(calls.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(onGuiThread.load());

    // Failed and cancelled runs post nothing.
    item->setConverterItem(task);
    task->end(ConvertTaskStateFailed);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.load(), 1);
    NotificationCenter::defaultCenter().removeObserver(&marker);
}

TEST(DownloadedItem, ListenersAreKeptOnceAndMayLeaveWhileCalled)
{
    auto item = std::make_shared<DownloadedItem>();
    auto leaving = std::make_shared<RecordingListener>();
    // Captures the pointer by reference, so the listener does not own itself and can still be
    // freed.
    leaving->onState = [&](DownloadedItem& record) { record.removeDelegate(leaving.get()); };
    auto staying = std::make_shared<RecordingListener>();
    auto dropped = std::make_shared<RecordingListener>();
    item->addDelegate(leaving);
    item->addDelegate(staying);
    // Adding the same listener twice must not double its calls.
    item->addDelegate(staying);
    item->addDelegate(dropped);
    // The record does not keep its listeners alive, so this one is gone before the first message
    // and has to be skipped.
    dropped.reset();

    FakeConvertTask task;
    // In the first round one listener leaves while the list is being called, and the one behind it
    // must still be reached. The second round shows that the first has really left, hence 1 and 2
    // calls; a doubled entry would give 4.
    item->mediaConvertStartTask(task);
    item->mediaConvertStartTask(task);
    EXPECT_EQ(leaving->states, 1);
    EXPECT_EQ(staying->states, 2);
}

TEST(DownloadedItem, TaskKnowsTheRecordOnlyWhileItIsAttached)
{
    auto task = std::make_shared<FakeConvertTask>();
    {
        auto item = std::make_shared<DownloadedItem>();
        item->setConverterItem(task);
        // The shared pointers in these two vectors end with the statement, so the closing brace
        // really destroys the record.
        EXPECT_EQ(task->delegates(), (std::vector<std::shared_ptr<IM_ConvertTaskDelegate>>{item}));
        EXPECT_EQ(item->converterItem(), task);
    }
    // A record that goes away first unregisters itself.
    EXPECT_TRUE(task->delegates().empty());

    auto item = std::make_shared<DownloadedItem>();
    item->setConverterItem(task);
    auto next = std::make_shared<FakeConvertTask>();
    // A second task replaces the first, which must drop the record so that its later messages do
    // not reach it.
    item->setConverterItem(next);
    EXPECT_TRUE(task->delegates().empty());
    EXPECT_EQ(next->delegates().size(), 1u);
}

TEST(DownloadedItem, ListDropsNodeAndRecordWhileTheEngineEndsTheTask)
{
    std::atomic<bool> rowGone{false};
    std::atomic<bool> rowGoneOnGuiThread{false};
    std::latch inside(1);
    std::latch dropped(1);

    auto item = std::make_shared<DownloadedItem>();
    auto node = std::make_shared<DownloadNode>(item);
    // The node is the only owner of the row, so the moment the row goes away shows when and where
    // the node does.
    node->setDownloadViewCtrl(std::make_shared<WatchedRow>(rowGone, rowGoneOnGuiThread));
    item->addDelegate(node);
    auto blocker = std::make_shared<BlockingListener>(inside, dropped);
    item->addDelegate(blocker);
    auto task = std::make_shared<FakeConvertTask>();
    item->setConverterItem(task);
    // A weak pointer, so the test can watch the record without keeping it alive.
    const std::weak_ptr<DownloadedItem> record = item;

    std::thread engine([&] { task->end(ConvertTaskStateFailed); });
    // Waits until the engine is inside the state message, so the resets below happen in the middle
    // of the call and not before or after it.
    inside.wait();
    // The list lets go of its node, the record's only owner, while the engine is inside the end
    // message.
    node.reset();
    item.reset();
    // Only now may the engine continue, with the test holding neither the node nor the record.
    dropped.count_down();
    engine.join();

    // The engine has finished, yet the row still lives: the last hold on the node was passed to
    // the GUI thread's queue. It ends when processEvents runs, so no row is destroyed on a worker
    // thread.
    EXPECT_FALSE(rowGone.load());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowGone.load());
    EXPECT_TRUE(rowGoneOnGuiThread.load());
    EXPECT_TRUE(record.expired());
    EXPECT_TRUE(task->delegates().empty());
}

TEST(DownloadedItem, AudioFilesByTheMediaTypeList)
{
    // Checked first, because the FLAC case below rests on this entry of the list.
    ASSERT_TRUE(g_AudioTypeArray().contains(QStringLiteral("flac")));
    // Upper case does not matter, so Song.FLAC counts as audio. "/m/.mp3" does not: the leading
    // dot makes it a hidden file with no name before the extension.
    const struct {
        const char* path;
        bool audio;
    } cases[] = {{"/m/song.mp3", true},  {"/m/Song.FLAC", true}, {"/m/tone.mp2", true},
                 {"/m/clip.mp4", false}, {"/m/noext", false},    {"/m/.mp3", false}};
    DownloadedItem item;
    for (const auto& c : cases) {
        item.setFilePath(QLatin1String(c.path));
        EXPECT_EQ(item.isAudioFile(), c.audio) << c.path;
    }
}

TEST(DownloadedItem, TrashOrElseDelete)
{
    const QString dir = ModelTest::folder(QStringLiteral("trash"));
    const QString first = ModelTest::makeFile(dir + QStringLiteral("/first.mp4"));
    DownloadedItem::deleteFileToTrash(first);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(inTrash(first));
    // A path where nothing exists must be accepted quietly, as must the null string further down.
    DownloadedItem::deleteFileToTrash(dir + QStringLiteral("/missing.mp4"));

    // A name too long for the Trash's own records is deleted, not left to hang the call.
    const QString longName = ModelTest::makeFile(dir + QLatin1Char('/') + QString(80, QChar(0x6F22)) + ".mp4");
    DownloadedItem::deleteFileToTrash(longName);
    EXPECT_FALSE(QFile::exists(longName));
    EXPECT_FALSE(inTrash(longName));
    DownloadedItem::deleteFileToTrash(QString());

    // With a Trash that cannot take files (its "files" folder is a plain file), the file is deleted.
    const QString second = ModelTest::makeFile(dir + QStringLiteral("/second.mp4"));
    const QString brokenHome = ModelTest::folder(QStringLiteral("broken-data"));
    QDir().mkpath(brokenHome + QStringLiteral("/Trash/info"));
    ModelTest::makeFile(brokenHome + QStringLiteral("/Trash/files"), 0);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The variable holds for the whole process, so the old value is put back right after the call.
    qputenv("XDG_DATA_HOME", brokenHome.toUtf8());
    DownloadedItem::deleteFileToTrash(second);
    qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_FALSE(QFile::exists(second));
    // This looks in the Trash of the test's home, not in the broken one, so it shows that the file
    // did not end up there instead.
    EXPECT_FALSE(inTrash(second));
}
