/*
 * Runs real conversions through single tasks and through a task manager, and checks which messages
 * arrive, in what order and on which thread, the final state, and the files left behind. Work goes
 * on after start() returns, so the tests wait with TestWait::until on flags and states that change
 * as the work advances. Recorder logs the messages of one or more tasks, and ManagerRecorder
 * counts those of the queue. Each test writes to an output folder of its own, which is what lets a
 * folder listing prove that no temporary file is left.
 */
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ConvertTestSupport;

namespace {

struct Event {
    QString name;
    int32_t state;
    bool onGuiThread;
};

// Logs task messages in arrival order. The vector has no lock, so it depends on the messages
// coming in on one thread, which allOnGuiThread() checks. Several tasks may share one recorder;
// events do not say which task they came from.
class Recorder : public IM_ConvertTaskDelegate {
public:
    std::vector<Event> events;

    void mediaConvertStartTask(IM_ConvertTask& task) override { note("start", task); }
    void mediaConvertProgressTask(IM_ConvertTask& task) override { note("progress", task); }
    void mediaConvertWillPauseTask(IM_ConvertTask& task) override { note("willPause", task); }
    void mediaConvertEndTask(IM_ConvertTask& task) override { note("end", task); }
    void mediaConvertCanceledTask(IM_ConvertTask& task) override { note("canceled", task); }

    // Stays true from the first end message on, so a recorder shared by a later task cannot be
    // used to wait for that task's end.
    bool ended() const
    {
        return std::any_of(events.begin(), events.end(), [](const Event& e) { return e.name == "end"; });
    }
    // Collapses runs of equal neighbours: start, progress, progress, end gives start, progress,
    // end. Any repeated name folds, not just progress, so counts have to come from events.
    QStringList names() const
    {
        QStringList list;
        for (const Event& event : events) {
            if (list.isEmpty() || list.last() != event.name) { // progress runs fold into one
                list << event.name;
            }
        }
        return list;
    }
    // True for an empty log as well, so it means something only after a test has shown that
    // messages arrived.
    bool allOnGuiThread() const
    {
        return std::all_of(events.begin(), events.end(), [](const Event& e) { return e.onGuiThread; });
    }

private:
    // Takes the snapshot inside the callback itself, as the thread and state cannot be recovered
    // later. The GUI thread is the one the application object lives in, so that object must exist
    // first.
    void note(const char* name, IM_ConvertTask& task)
    {
        events.push_back({QString::fromLatin1(name), task.state(),
                          QThread::currentThread() == QCoreApplication::instance()->thread()});
    }
};

// Counts queue messages and keeps tasks as bare pointers, which are compared for identity and
// never followed, so the recorder keeps no task alive.
class ManagerRecorder : public IM_ConvertTaskManagerDelegate {
public:
    int startAll = 0;
    int endAll = 0;
    int running = 0;
    int mostRunning = 0;
    std::vector<IM_ConvertTask*> started;
    std::vector<IM_ConvertTask*> ended;

    void mediaConvertMgrStartAllTasks(IM_ConvertTaskManager&) override { ++startAll; }
    void mediaConvertMgrStartTask(IM_ConvertTaskManager&, IM_ConvertTask& task) override
    {
        // Only a task's first start raises the running count, since a resumed task may report
        // start again while it ends once. With a limit of two: A starts (1), B starts (2), A ends
        // (1), C starts (2), and mostRunning stays 2.
        if (std::find(started.begin(), started.end(), &task) == started.end()) {
            started.push_back(&task);
            mostRunning = std::max(mostRunning, ++running);
        }
    }
    void mediaConvertMgrEndTask(IM_ConvertTaskManager&, IM_ConvertTask& task) override
    {
        // No check for repeats here, so a task reported twice shows up in the size of the list.
        ended.push_back(&task);
        --running;
    }
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { ++endAll; }
};

// Makes a task from a file with the given record already on its item. The default 176 by 144
// differs from the 160 by 120 fixtures, so an output of that size shows the record was used.
std::shared_ptr<IM_ConvertTask> makeTask(const QString& source, const QString& output,
                                         const std::shared_ptr<IM_ConvertTaskDelegate>& delegate,
                                         const tagEncodeParamEx& param = mp4Record(176, 144))
{
    auto task = Velmora::createConvertTaskWithFile(source, output, delegate);
    if (task) {
        task->mediaItem()->setEncodeParam(&param);
    }
    return task;
}

} // namespace

TEST(ConvertEngine, SuccessReportsInOrderOnTheGuiThreadAndWritesTheRecordsOutput)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 2.0);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("success"));
    const QString output = folder + QStringLiteral("/result.mp4");
    // An existing output is replaced only by the finished file.
    {
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(source, output, recorder);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->state(), ConvertTaskStateNotStarted);
    task->start();
    EXPECT_TRUE(task->isActive());
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 30000));

    const QStringList names = recorder->names();
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), "start");
    EXPECT_EQ(names.at(1), "progress");
    EXPECT_EQ(names.last(), "end");
    EXPECT_EQ(recorder->events.back().state, ConvertTaskStateSucceeded);
    EXPECT_TRUE(recorder->allOnGuiThread());
    EXPECT_EQ(task->progressPercent(), 100);
    EXPECT_TRUE(task->isStop());
    EXPECT_TRUE(task->errorText().isEmpty());
    // One entry means the old file was replaced under its own name and the temporary file is gone.
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("result.mp4")});

    const QJsonObject probe = ffprobe(output);
    const QJsonObject video = streamOfType(probe, QStringLiteral("video"));
    const QJsonObject audio = streamOfType(probe, QStringLiteral("audio"));
    EXPECT_EQ(probe.value(QStringLiteral("streams")).toArray().size(), 2);
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 176);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 144);
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    // ffprobe gives the duration as a JSON string, so it is converted by hand; a missing field
    // becomes 0 and fails the comparison.
    const double duration =
        probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_NEAR(duration, 2.0, 0.15);
}

TEST(ConvertEngine, UnreadableSourceFailsWithASentenceAndLeavesNoFile)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString folder = outputFolder(QStringLiteral("failure"));
    const QString source = folder + QStringLiteral("/noise.mp4");
    {
        QFile noise(source);
        ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
        noise.write(QByteArray(4096, '\x5a'));
    }
    // This factory looks at the source before making a task and answers noise with null.
    EXPECT_FALSE(Velmora::createConvertTaskWithFile(source, folder + QStringLiteral("/x.mp4"), {}));

    // An item made straight from the path skips that early refusal, so the same bad source now
    // fails inside a started task.
    auto item = std::make_shared<IM_MediaItem>(source);
    const tagEncodeParamEx param = mp4Record(176, 144);
    item->setEncodeParam(&param);
    auto recorder = std::make_shared<Recorder>();
    auto task = Velmora::createConvertTask(item, folder + QStringLiteral("/out.mp4"), recorder, true);
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 20000));
    EXPECT_EQ(recorder->names(), (QStringList{"start", "end"}));
    EXPECT_EQ(recorder->events.back().state, ConvertTaskStateFailed);
    EXPECT_TRUE(recorder->allOnGuiThread());
    EXPECT_FALSE(task->errorText().isEmpty());
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("noise.mp4")});

    // A record without a container fails at once instead of writing something.
    auto unset = std::make_shared<IM_MediaItem>(MediaFixtures::videoWithAudio());
    // The source here is a good fixture and setEncodeParam is never called on the item, so the
    // missing record is the only reason to fail.
    auto second = std::make_shared<Recorder>();
    auto noFormat = Velmora::createConvertTask(unset, folder + QStringLiteral("/none.mp4"), second, true);
    noFormat->start();
    ASSERT_TRUE(TestWait::until([&] { return second->ended(); }, 20000));
    EXPECT_EQ(noFormat->state(), ConvertTaskStateFailed);
    EXPECT_EQ(noFormat->errorText(), QStringLiteral("The output format is not set."));

    // The source is never the output, however the path is spelt.
    const QString fixture = MediaFixtures::videoWithAudio();
    const qint64 size = QFileInfo(fixture).size();
    auto third = std::make_shared<Recorder>();
    // For a fixture at /t/media/clip.mp4 this gives /t/media/../media/clip.mp4: the same file
    // under another string, which a plain comparison of the two paths would miss.
    const QString spelt = QFileInfo(fixture).absolutePath() + QStringLiteral("/../") +
                          QFileInfo(QFileInfo(fixture).absolutePath()).fileName() + QLatin1Char('/') +
                          QFileInfo(fixture).fileName();
    auto onItself = makeTask(fixture, spelt, third);
    ASSERT_TRUE(onItself);
    onItself->start();
    ASSERT_TRUE(TestWait::until([&] { return third->ended(); }, 20000));
    EXPECT_EQ(onItself->state(), ConvertTaskStateFailed);
    EXPECT_EQ(onItself->errorText(), QStringLiteral("The output file cannot be the source file."));
    // An unchanged size shows the source was not opened for writing and cut short before the
    // refusal.
    EXPECT_EQ(QFileInfo(fixture).size(), size);
}

TEST(ConvertEngine, CancelWhileConvertingReportsEndThenCanceledAndLeavesNoFile)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    MediaFixtures::Request request;
    request.size = {640, 480};
    // Thirty seconds scaled up to 1280 by 720 keep the task busy long enough for the cancel to
    // land in the middle of the work.
    request.seconds = 30.0;
    const QString source = MediaFixtures::make(request);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("cancel"));
    const QString output = folder + QStringLiteral("/big.mp4");
    {
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(source, output, recorder, mp4Record(1280, 720));
    ASSERT_TRUE(task);
    task->start();
    // Waits for a message as well as the state, so the start message is surely in the log before
    // the cancel.
    ASSERT_TRUE(TestWait::until(
        [&] { return task->state() == ConvertTaskStateConverting && !recorder->events.empty(); }, 20000));
    // The old big.mp4 plus the temporary file make two. Cancelling earlier would leave the
    // clean-up check below with nothing to prove.
    ASSERT_TRUE(TestWait::until([&] { return folderEntries(folder).size() == 2; }, 20000)); // the temporary file
    task->cancel();
    const size_t atReturn = recorder->events.size();
    ASSERT_TRUE(TestWait::until([&] { return recorder->names().endsWith("canceled"); }, 20000));
    // Nothing of the cancel is reported inside cancel() itself.
    for (size_t i = 0; i < atReturn; ++i) {
        EXPECT_NE(recorder->events[i].name, "end");
    }
    const QStringList names = recorder->names();
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.first(), "start");
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"end", "canceled"}));
    // The last two raw events are end and canceled, so this is the end message: the state is
    // already cancelled when it goes out.
    EXPECT_EQ(recorder->events[recorder->events.size() - 2].state, ConvertTaskStateCancelled);
    EXPECT_TRUE(recorder->allOnGuiThread());
    // The earlier file is untouched and no temporary file is left.
    EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("big.mp4")});
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();
    // Removed so that the folder is empty again for the last check of this test.
    QFile::remove(output);

    // syncCancel: the state is final on return.
    auto again = makeTask(source, folder + QStringLiteral("/big2.mp4"), recorder, mp4Record(1280, 720));
    // The shared recorder has already seen an end, so this part waits on the task's state instead.
    again->start();
    ASSERT_TRUE(TestWait::until([&] { return again->state() == ConvertTaskStateConverting; }, 20000));
    // No wait follows: besides the state, the temporary file has to be gone by the time this
    // returns.
    again->syncCancel();
    EXPECT_EQ(again->state(), ConvertTaskStateCancelled);
    EXPECT_TRUE(folderEntries(folder).isEmpty());
}

TEST(ConvertTaskManager, RunsFourTasksTwoAtATimeInOrderAndEndsOnce)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("limit"));
    auto managerRecorder = std::make_shared<ManagerRecorder>();
    auto manager = Velmora::createConvertTaskManager(managerRecorder);
    // The limit is clamped to 1 through 8: 0 becomes 1 and 9 becomes 8.
    manager->setMaxNumOfConvTasks(0);
    EXPECT_EQ(manager->maxNumOfConvTasks(), 1);
    manager->setMaxNumOfConvTasks(9);
    EXPECT_EQ(manager->maxNumOfConvTasks(), 8);
    manager->setMaxNumOfConvTasks(2);

    auto recorder = std::make_shared<Recorder>();
    std::vector<IM_ConvertTask*> order;
    for (int i = 0; i < 4; ++i) {
        auto task = makeTask(source, folder + QStringLiteral("/out%1.mp4").arg(i), recorder);
        ASSERT_TRUE(task);
        order.push_back(task.get());
        manager->addTask(task);
    }
    manager->start();
    ASSERT_TRUE(TestWait::until([&] { return managerRecorder->endAll > 0; }, 60000));
    QCoreApplication::processEvents();
    TestWait::until([] { return false; }, 300); // a second end would arrive here

    EXPECT_EQ(managerRecorder->startAll, 1);
    EXPECT_EQ(managerRecorder->endAll, 1);
    EXPECT_EQ(managerRecorder->mostRunning, 2);
    EXPECT_EQ(managerRecorder->started, order);
    for (const auto& task : manager->tasks()) {
        EXPECT_EQ(task->state(), ConvertTaskStateSucceeded);
    }
    EXPECT_EQ(folderEntries(folder).size(), 4);
    // A start that finds nothing queued still ends.
    manager->start();
    EXPECT_TRUE(TestWait::until([&] { return managerRecorder->endAll == 2; }, 5000));
}

TEST(ConvertTaskManager, CancelEndsTheQueueOnce)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    MediaFixtures::Request request;
    request.size = {640, 480};
    request.seconds = 30.0;
    const QString source = MediaFixtures::make(request);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("manager-cancel"));
    auto managerRecorder = std::make_shared<ManagerRecorder>();
    auto manager = Velmora::createConvertTaskManager(managerRecorder);
    auto recorder = std::make_shared<Recorder>();
    for (int i = 0; i < 3; ++i) {
        manager->addTask(makeTask(source, folder + QStringLiteral("/c%1.mp4").arg(i), recorder, mp4Record(1280, 720)));
    }
    manager->start();
    ASSERT_TRUE(
        TestWait::until([&] { return manager->tasks().front()->state() == ConvertTaskStateConverting; }, 20000));
    manager->cancel();
    EXPECT_EQ(managerRecorder->endAll, 0); // reported later, after the tasks' own messages
    ASSERT_TRUE(TestWait::until([&] { return managerRecorder->endAll > 0; }, 20000));
    TestWait::until([] { return false; }, 300);
    EXPECT_EQ(managerRecorder->endAll, 1);
    EXPECT_EQ(managerRecorder->ended.size(), 3u);
    for (const auto& task : manager->tasks()) {
        EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
    }
    EXPECT_TRUE(folderEntries(folder).isEmpty());
}

TEST(ConvertEngine, PauseHoldsTheWorkAndResumeStartsAgain)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    MediaFixtures::Request request;
    request.size = {640, 480};
    request.seconds = 30.0;
    const QString source = MediaFixtures::make(request);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("pause"));
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(source, folder + QStringLiteral("/p.mp4"), recorder, mp4Record(1280, 720));
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return task->state() == ConvertTaskStateConverting; }, 20000));
    task->pause();
    EXPECT_EQ(task->state(), ConvertTaskStatePaused);
    EXPECT_TRUE(task->isPaused());
    EXPECT_FALSE(task->isActive());
    // Writes already queued when the pause came may still reach the file: wait until it rests.
    auto outputSize = [&] { return QFileInfo(QDir(folder).filePath(folderEntries(folder).value(0))).size(); };
    // On a loaded machine those writes come late: the size must hold for three looks in a row.
    qint64 heldSize = -1;
    // Stops once the size has matched the previous look three times running. The first look meets
    // -1 and sets steady to 0, so at least four looks are needed, about 1.2 seconds; a size that
    // never rests ends the loop after 60 looks, about 18 seconds.
    for (int i = 0, steady = 0; i < 60 && steady < 3; ++i) {
        TestWait::until([] { return false; }, 300);
        // Reads the folder's first entry, as the temporary file's name is not known here; the
        // folder holds nothing else.
        const qint64 size = outputSize();
        steady = size == heldSize ? steady + 1 : 0;
        heldSize = size;
    }
    // Counted after the file has settled, so late messages from before the pause are already in
    // and any growth from here on would be new work.
    const size_t heldEvents = recorder->events.size();
    TestWait::until([] { return false; }, 400);
    EXPECT_EQ(outputSize(), heldSize);
    EXPECT_EQ(recorder->events.size(), heldEvents);
    EXPECT_TRUE(recorder->names().contains("willPause"));

    task->resume();
    EXPECT_EQ(task->state(), ConvertTaskStateConverting);
    ASSERT_TRUE(TestWait::until([&] { return recorder->events.size() > heldEvents; }, 30000));
    // heldEvents was the log's length before the resume, so it is now the index of the first
    // message after it.
    EXPECT_EQ(recorder->events[heldEvents].name, "start"); // one start per running stretch
    task->syncCancel();
    EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
}

TEST(ConvertEngine, FileFactoriesWriteMp4AndMp3)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString folder = outputFolder(QStringLiteral("factories"));
    // One row for each factory: source, output, which factory to call, and the audio codec and
    // stream count expected. The MP3 row starts from a file with a picture, so a count of 1 shows
    // the video was dropped.
    struct Case {
        QString source;
        QString output;
        bool mp3;
        QString audioCodec;
        int streams;
    };
    const std::vector<Case> cases = {
        {MediaFixtures::videoWithAudio({160, 120}, 1.0, QStringLiteral("mkv")), folder + QStringLiteral("/v.mp4"),
         false, QStringLiteral("aac"), 2},
        {MediaFixtures::videoWithAudio({160, 120}, 1.0), folder + QStringLiteral("/a.mp3"), true, QStringLiteral("mp3"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        ASSERT_FALSE(c.source.isEmpty());
        auto recorder = std::make_shared<Recorder>();
        // These two factories get no encode record from the test; they have to bring their own
        // settings.
        auto task = c.mp3 ? Velmora::createConvertTaskToMP3(c.source, c.output, recorder)
                          : Velmora::createConvertTaskToMP4(c.source, c.output, recorder);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 30000));
        EXPECT_EQ(task->state(), ConvertTaskStateSucceeded) << task->errorText().toStdString();
        const QJsonObject probe = ffprobe(c.output);
        EXPECT_EQ(probe.value(QStringLiteral("streams")).toArray().size(), c.streams);
        EXPECT_EQ(streamOfType(probe, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
                  c.audioCodec);
        if (!c.mp3) {
            const QJsonObject video = streamOfType(probe, QStringLiteral("video"));
            EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
            EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 160);
        }
        const double duration =
            probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        EXPECT_NEAR(duration, 1.0, 0.15);
    }
}

TEST(ConvertTaskManager, AQueuedTaskPausedHoldsTheQueueUntilResumed)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("queued-pause"));
    auto managerRecorder = std::make_shared<ManagerRecorder>();
    auto manager = Velmora::createConvertTaskManager(managerRecorder);
    auto recorder = std::make_shared<Recorder>();
    auto first = makeTask(source, folder + QStringLiteral("/1.mp4"), recorder);
    auto second = makeTask(source, folder + QStringLiteral("/2.mp4"), recorder);
    manager->addTask(first);
    manager->addTask(second);
    manager->start();
    // The pause comes right after the manager's start, before this task has begun, so it lands in
    // PausedWaiting rather than Paused.
    second->pause();
    EXPECT_EQ(second->state(), ConvertTaskStatePausedWaiting);
    EXPECT_FALSE(manager->removeTask(second)); // paused tasks stay
    ASSERT_TRUE(TestWait::until([&] { return first->isStop(); }, 30000));
    // Time for the queue to end by mistake once the first task is done; the waiting task must keep
    // it open.
    TestWait::until([] { return false; }, 300);
    EXPECT_EQ(managerRecorder->endAll, 0);
    EXPECT_EQ(second->state(), ConvertTaskStatePausedWaiting);

    second->resume();
    // Resuming puts it back in the queue as not started; the manager then picks it up without a
    // second start().
    EXPECT_EQ(second->state(), ConvertTaskStateNotStarted);
    ASSERT_TRUE(TestWait::until([&] { return managerRecorder->endAll > 0; }, 30000));
    EXPECT_EQ(second->state(), ConvertTaskStateSucceeded);
    EXPECT_EQ(managerRecorder->endAll, 1);
    // Removal is refused for a paused task but works for a finished one, which leaves just the
    // first in the list.
    EXPECT_TRUE(manager->removeTask(second));
    EXPECT_EQ(manager->tasks().size(), 1u);
}
