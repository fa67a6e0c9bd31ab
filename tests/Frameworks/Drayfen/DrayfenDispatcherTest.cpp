// The engine against servers on 127.0.0.1: direct files through libcurl, pages through the
// Debian download tool (or a small stand-in script where the test needs a behaviour), the
// "Downloading" table across restarts, limits, secrets and failures.

#include "DrayfenTestSupport.h"
#include "support/MediaRangeServer.h"

#include "Drayfen/DirectTransfers.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"

#include "support/FullFileSystem.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <future>

using namespace DrayfenConstants;
using TaskPtr = std::shared_ptr<QVMediaDownloadTask>;

namespace {

// Upper limit for one wait. A wait ends as soon as its condition holds, so a large value costs
// time only in a test that is about to fail.
constexpr int kWaitMs = 60000;

// A few seconds of video at a bit rate that makes the file large enough for a pause to land
// in its middle at the served rate.
QString mediaPath()
{
    // At 1500 kbit/s, four seconds aim at 6000000 bits, or roughly 750000 bytes, well above the
    // 100000 that SetUp insists on.
    MediaFixtures::Request request;
    request.size = {320, 240};
    request.seconds = 4;
    request.outputArguments = {QStringLiteral("-b:v"), QStringLiteral("1500k")};
    return MediaFixtures::make(request);
}

// Waits for a condition while this thread's event loop keeps running. The test server answers from
// that loop, so a plain sleep in its place would stall the very transfer being waited for.
bool waitFor(const std::function<bool()>& done, int ms = kWaitMs)
{
    return TestWait::until(done, ms);
}

// Shared ground for the tests: a local server, a recorder that notes what the engine reports, and
// the bytes of one real video to compare results with. Tests hold their dispatchers in local
// variables, which are destroyed before these members, so the recorder and the server outlive the
// engine that uses them.
class DrayfenDispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No keyring here (the keyring tests start their own): cookies must never reach the
        // desktop's real one from a test.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + TestHome::path() + "/no-bus"));
        // Read once per test and used both as the served body and as the expected result. If it is
        // too small, the assertion below fails and the test body does not run.
        media = DrayfenTest::readFile(mediaPath());
        ASSERT_GT(media.size(), 100000);
        // About three seconds for the whole file.
        slow = int(media.size() / 3);
        // Tests compare target paths with this folder and look in it for partial folders.
        downloads = DrayfenTest::folder(QStringLiteral("Downloads"));
    }

    // Serves the fixture video under a path; a later call for the same path puts the new behaviour
    // in place. The rate is in bytes per second, and the last two flags decide whether the server
    // honours range requests and states a length. The ETag is the same in every call, so a file
    // served again after a restart still counts as the same version.
    void serveMedia(const QByteArray& path, int rate = 0, bool ranges = true, bool length = true)
    {
        MediaRangeServer::Resource resource;
        resource.body = media;
        resource.contentType = "video/mp4";
        resource.bytesPerSecond = rate;
        resource.ranges = ranges;
        resource.length = length;
        resource.etag = "\"v1\"";
        server.serve(path, resource);
    }

    // Makes a new engine that reports to the shared recorder. A second call in the same test,
    // after the first engine has been reset, plays the part of the program starting again.
    std::shared_ptr<QVMediaDownloadTaskDispatcher> make(QVariantMap preferences = {})
    {
        return DrayfenTest::dispatcher(recorder, preferences);
    }

    // Goes by the recorder's list and not by the task's status, so it stays true once the task has
    // finished. Replacing the recorder clears the list.
    bool finishes(const TaskPtr& task, int ms = kWaitMs)
    {
        return waitFor([&] { return recorder.finished.contains(task); }, ms);
    }

    // Looks at the status from time to time, so a state the task merely passes through can be
    // missed. Use it for states in which the task stays long enough to be seen.
    bool reaches(const TaskPtr& task, MediaDownloadTaskStatus status, int ms = kWaitMs)
    {
        return waitFor([&] { return task->downloadStatus() == status; }, ms);
    }

    // Both conditions matter: a task may be downloading before its first byte is there, and a
    // pause at that point would prove nothing about resuming. The file must be served slowly, or
    // the tool made to hang, or the moment can pass unseen.
    bool midway(const TaskPtr& task)
    {
        return waitFor(
            [&] { return task->downloadStatus() == MediaDownloadTaskDownloading && task->downloadedSize() > 0; });
    }

    // A stand-in download tool whose behaviour follows the link: "anahang" never ends an analysis,
    // "anafail" fails it, "dlhang" never ends a download, "dlfail" fails it, "nofile" ends
    // without a file; anything else gives a one-format page and the fixture file.
    QString standIn(const QString& recordFile = QString())
    {
        // The script takes a -J argument to mean an analysis and prints JSON; otherwise it
        // downloads into the folder that follows -P. It reads $url without setting it, so fakeTool
        // has to provide it. The modes of arguments under a drayfen folder go to a file beside the
        // download folder, where the test of secrets reads them.
        const QString fixture = mediaPath();
        const QString size = QString::number(QFileInfo(fixture).size());
        QString body = QStringLiteral(R"(
if printf '%s\n' "$@" | grep -qx -- -J; then
  case "$url" in
    *anafail*) echo "ERROR: [generic] Unable to extract the video" >&2; exit 1 ;;
    *anahang*) exec sleep 60 ;;
  esac
  echo '{"title":"Fake clip","duration":4,"ext":"mp4","thumbnail":"","formats":[{"vcodec":"avc1","ext":"mp4","height":240,"filesize":SIZE}],"subtitles":{"en":[]}}'
  exit 0
fi
folder=""; prev=""; for a in "$@"; do [ "$prev" = "-P" ] && folder="$a"; prev="$a"; done
for a in "$@"; do
  case "$a" in */drayfen/*) stat -c '%a' "$a" >> "$folder/../secret-modes" ;; esac
done
echo "Cookie: sid=topsecretcookie and topsecretcookie again" >&2
case "$url" in
  *dlhang*) echo "DRAYFEN-PROGRESS 10 SIZE NA 5 downloading"; echo partial > "$folder/media.mp4.part"
            trap 'exit 143' TERM; while true; do sleep 0.05; done ;;
  *dlfail*) echo "ERROR: boom happened" >&2; exit 1 ;;
  *dlboiler*) echo "WARNING: slow site" >&2
              echo "ERROR: [generic] Unable to download webpage: HTTP Error 404; please report this issue on  https://example.invalid/issues?q= , filling out the appropriate issue template. Confirm you are on the latest version using  NimbrelCmd -U" >&2
              echo "ERROR: Giving up after 10 retries" >&2; exit 1 ;;
  *nofile*) exit 0 ;;
esac
echo "DRAYFEN-PROGRESS 0 SIZE NA 100 downloading"
cp 'FIXTURE' "$folder/media.mp4"
echo "DRAYFEN-PROGRESS SIZE SIZE NA 100 finished"
echo "DRAYFEN-FILE $folder/media.mp4"
)");
        // SIZE is replaced before FIXTURE so that a fixture path containing that word stays whole.
        // With a file of 750000 bytes the first progress line reads 0 750000 NA 100 downloading.
        // The script must not use either word for anything else.
        body.replace(QStringLiteral("SIZE"), size).replace(QStringLiteral("FIXTURE"), fixture);
        return DrayfenTest::fakeTool(body, recordFile);
    }

    MediaRangeServer server;
    EngineRecorder recorder;
    QByteArray media;
    // Bytes per second that spread the transfer over about three seconds; set in SetUp once the
    // size is known.
    int slow = 0;
    QString downloads;
};

} // namespace

// Follows a direct link through its whole life with one pause, and checks the result from three
// sides: the bytes on disk, the reports to the observer and the requests the server saw.
TEST_F(DrayfenDispatcher, DirectFileDownloadsWithProgressPauseAndResume)
{
    serveMedia("/clip.mp4", slow);
    auto dispatcher = make();
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {});
    ASSERT_TRUE(task);
    ASSERT_TRUE(midway(task));
    task->pause();
    ASSERT_TRUE(reaches(task, MediaDownloadTaskPaused));
    // Strictly between nothing and the whole file, which shows that the pause really interrupted a
    // transfer.
    const int64_t pausedAt = task->downloadedSize();
    EXPECT_GT(pausedAt, 0);
    EXPECT_LT(pausedAt, media.size());
    task->resume();
    // Checked before the event loop runs again: resuming puts the task back in the queue and does
    // not start it on the spot.
    EXPECT_EQ(task->downloadStatus(), MediaDownloadTaskWaitingForDownload);
    ASSERT_TRUE(finishes(task));

    EXPECT_EQ(DrayfenTest::readFile(task->targetFileName()), media);
    EXPECT_EQ(QFileInfo(task->targetFileName()).absolutePath(), downloads);
    EXPECT_EQ(task->downloadStatus(), MediaDownloadTaskFinished);
    // The order is exact. Analysis appears once, so resuming goes straight back to the download.
    // Progress reports are not in this list and are counted separately below.
    EXPECT_EQ(recorder.names(task.get()),
              (QStringList{"didAdded", "sniffingStarted", "sniffingCompleted", "started", "willPause", "paused",
                           "reset", "started", "completed", "finished", "didFinished"}));
    EXPECT_GT(recorder.count("downloading", task.get()), 1);
    EXPECT_TRUE(recorder.allOnGuiThread());
    EXPECT_FALSE(DrayfenTest::hasPartialFolder(downloads));
    // A finished task leaves the dispatcher, while the shared pointer held here keeps it readable.
    EXPECT_TRUE(dispatcher->tasks().isEmpty());
    // The second GET asks for the rest only, from no further than where the pause left it.
    qint64 resumedFrom = 0;
    // Keeps the start of the last ranged GET. In bytes=250000- the dash is at index 12, so six
    // characters are taken after the six of the prefix, giving 250000.
    for (const auto& request : server.requests()) {
        const QByteArray range = request.headers.value("range");
        if (request.method == "GET" && range.startsWith("bytes=")) {
            resumedFrom = range.mid(6, range.indexOf('-') - 6).toLongLong();
        }
    }
    EXPECT_GT(resumedFrom, 0);
    // Starting a little earlier than the pause merely fetches some bytes twice; starting later
    // would leave a hole in the file.
    EXPECT_LE(resumedFrom, pausedAt);
}

// With the speed-up preference one file arrives in four pieces. Comparing the whole content shows
// that each piece was written at its own offset.
TEST_F(DrayfenDispatcher, SpeedupFetchesFourRangesIntoTheSameFile)
{
    serveMedia("/clip.mp4");
    auto dispatcher = make({{kPrefSpeedup, true}});
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {});
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(DrayfenTest::readFile(task->targetFileName()), media);
    int rangeRequests = 0;
    for (const auto& request : server.requests()) {
        // Adds one for each GET that carries a range, so a plain GET made beside the four pieces
        // would not be noticed by this count.
        rangeRequests += request.method == "GET" && request.headers.contains("range") ? 1 : 0;
    }
    EXPECT_EQ(rangeRequests, 4);
}

// The speed-up is switched on although the server ignores ranges, so neither splitting nor
// continuing is possible. The resumed download must begin again without keeping the old bytes in
// front of the new ones, which the comparison of content would show.
TEST_F(DrayfenDispatcher, ServerWithoutRangesStartsOverAndTheLogSaysSo)
{
    serveMedia("/clip.mp4", slow, false);
    auto dispatcher = make({{kPrefSpeedup, true}});
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {});
    ASSERT_TRUE(midway(task));
    task->pause();
    ASSERT_TRUE(reaches(task, MediaDownloadTaskPaused));
    task->resume();
    ASSERT_TRUE(finishes(task));
    EXPECT_EQ(DrayfenTest::readFile(task->targetFileName()), media);
    EXPECT_TRUE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("from 0")));
}

// The same pause and resume as for a direct link, but the bytes come through the external tool.
// The tool's log is printed when a wait fails, since the reason is likely to be there.
TEST_F(DrayfenDispatcher, PageVideoThroughTheToolWithPauseAndResume)
{
    serveMedia("/video.mp4", slow);
    server.serve("/page.html", MediaRangeServer::page(
                                   "<html><head><title>Loopback clip</title></head><body><video src=\"/video.mp4\">"
                                   "</video></body></html>"));
    auto dispatcher = make();
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/page.html"), {});
    ASSERT_TRUE(midway(task)) << qPrintable(DrayfenTest::coreLogText(*task));
    task->pause();
    ASSERT_TRUE(reaches(task, MediaDownloadTaskPaused, 15000));
    // Shows that the tool was stopped before it had everything; otherwise the resume below would
    // have nothing left to do.
    EXPECT_LT(task->downloadedSize(), media.size());
    task->resume();
    ASSERT_TRUE(finishes(task)) << qPrintable(DrayfenTest::coreLogText(*task));
    EXPECT_GE(DrayfenTest::probeStreams(task->targetFileName()), 1);
    // Equality of bytes also shows that the video was passed on as served, without being converted
    // or repacked.
    EXPECT_EQ(DrayfenTest::readFile(task->targetFileName()), media);
    // Compares just the beginning, which leaves room for something after the page's own title.
    EXPECT_TRUE(task->mediaTitle().startsWith(QStringLiteral("Loopback clip")));
    EXPECT_TRUE(recorder.allOnGuiThread());
    EXPECT_FALSE(DrayfenTest::hasPartialFolder(downloads));
}

// A page with two videos first becomes one task. Its analysis finds the two entries, the observer
// is asked about the playlist, and two new tasks take the place of the first, which is removed.
TEST_F(DrayfenDispatcher, TwoVideoPageBecomesAPlaylistOfTwoTasks)
{
    serveMedia("/a.mp4");
    serveMedia("/b.mp4");
    server.serve("/two.html", MediaRangeServer::page(
                                  "<html><head><title>Two clips</title></head><body><video src=\"/a.mp4\"></video>"
                                  "<video src=\"/b.mp4\"></video></body></html>"));
    auto dispatcher = make();
    const QString url = server.url("/two.html?list=both");
    ASSERT_EQ(QVMediaDownloadTaskDispatcher::userSelectedContentOfURL(url), kContentPlaylist);
    const TaskPtr list = dispatcher->addMediaDownloadTask(url, {{kParamContents, kContentPlaylist}});
    // Three additions in total: the task for the page itself and one for each video.
    ASSERT_TRUE(waitFor([&] { return recorder.added.size() == 3; }));
    EXPECT_EQ(recorder.count("askPlaylist"), 1);
    EXPECT_EQ(recorder.removed, QList<TaskPtr>{list});
    // Index 0 is the page's own task, so the videos are at 1 and 2, in the order in which they
    // stand on the page.
    const TaskPtr first = recorder.added[1];
    const TaskPtr second = recorder.added[2];
    EXPECT_EQ(first->playlistName(), QStringLiteral("Two clips"));
    EXPECT_EQ(first->playlistUUID(), second->playlistUUID());
    EXPECT_FALSE(first->playlistUUID().isEmpty());
    EXPECT_EQ(first->indexInPlaylist(), 1);
    EXPECT_EQ(second->indexInPlaylist(), 2);
    ASSERT_TRUE(finishes(first) && finishes(second));
    EXPECT_EQ(DrayfenTest::readFile(first->targetFileName()), media);
    // Both entries belong to the same list and have the same content, yet neither may overwrite
    // the file of the other.
    EXPECT_NE(first->targetFileName(), second->targetFileName());
}

// Stops an engine in the middle of a download and lets a new one continue from the database. Both
// settings of automatic resume are tried: one queues the loaded task at once, the other leaves it
// paused until it is asked to go on.
TEST_F(DrayfenDispatcher, ADownloadSurvivesARestartFromTheTable)
{
    for (const bool autoResume : {true, false}) {
        SCOPED_TRACE(autoResume);
        // Clears what the previous round recorded. The object stays at the same address, so
        // dispatchers made afterwards report to it as before.
        recorder = EngineRecorder();
        serveMedia("/clip.mp4", slow);
        const QString store = DrayfenTest::databasePath();
        // Without this the second round could load rows left by the first, and the count of loaded
        // tasks would be wrong.
        QFile::remove(store);
        auto first = make();
        ASSERT_TRUE(first->loadMediaDownloadTasksCompatibleDatabase(store));
        const TaskPtr task = first->addMediaDownloadTask(server.url("/clip.mp4"), {});
        ASSERT_TRUE(midway(task));
        // Destroying the dispatcher stands for quitting the program. The old task object is still
        // held here, so its link and log identifier can be compared with those of the loaded one.
        first.reset();

        recorder = EngineRecorder();
        auto second = make({{kPrefAutoResume, autoResume}});
        ASSERT_TRUE(second->loadMediaDownloadTasksCompatibleDatabase(store));
        ASSERT_EQ(recorder.loaded.size(), 1);
        const TaskPtr again = recorder.loaded.first();
        EXPECT_EQ(again->pageUrl(), task->pageUrl());
        EXPECT_EQ(again->logFileID(), task->logFileID());
        // The progress must come from the stored row, because no transfer has run since the load.
        EXPECT_GT(again->downloadedSize(), 0);
        if (autoResume) {
            EXPECT_EQ(again->downloadStatus(), MediaDownloadTaskWaitingForDownload);
        } else {
            EXPECT_EQ(again->downloadStatus(), MediaDownloadTaskPaused);
            again->resume();
        }
        ASSERT_TRUE(finishes(again));
        EXPECT_EQ(DrayfenTest::readFile(again->targetFileName()), media);
        // Frees the name for the next round, which downloads the same link into the same folder.
        QFile::remove(again->targetFileName());
    }
}

// Without a stated length the total is not known when the task is saved, and the saved state must
// still be readable after the restart. The server with ranges allows the rest to be fetched; the
// one without forces a new start, and both must end with the full file.
TEST_F(DrayfenDispatcher, ADownloadOfUnknownLengthComesBackAfterARestartWithOrWithoutRanges)
{
    for (const bool ranges : {true, false}) {
        SCOPED_TRACE(ranges);
        recorder = EngineRecorder();
        serveMedia("/open.mp4", slow, ranges, false);
        const QString store = DrayfenTest::databasePath();
        QFile::remove(store);
        auto first = make();
        ASSERT_TRUE(first->loadMediaDownloadTasksCompatibleDatabase(store));
        const TaskPtr task = first->addMediaDownloadTask(server.url("/open.mp4"), {});
        ASSERT_TRUE(midway(task));
        first.reset();
        // Marks where the requests of the second engine begin, so that those of the first are not
        // taken for a resumed transfer.
        const int before = int(server.requests().size());

        recorder = EngineRecorder();
        auto second = make();
        ASSERT_TRUE(second->loadMediaDownloadTasksCompatibleDatabase(store));
        ASSERT_EQ(recorder.loaded.size(), 1);
        const TaskPtr again = recorder.loaded.first();
        EXPECT_EQ(again->downloadStatus(), MediaDownloadTaskWaitingForDownload);
        EXPECT_FALSE(DrayfenTest::coreLogText(*again).contains(QStringLiteral("could not be read")));
        ASSERT_TRUE(finishes(again)) << qPrintable(DrayfenTest::coreLogText(*again));
        EXPECT_EQ(DrayfenTest::readFile(again->targetFileName()), media);
        // With ranges the rest is asked for; without, the file starts over and says so.
        bool resumed = false;
        // A range that starts at byte 0 is a fresh start in disguise, so it does not count as
        // resumed.
        for (const MediaRangeServer::Request& request : server.requests().mid(before)) {
            resumed = resumed || (request.method == "GET" && request.headers.value("range").startsWith("bytes=") &&
                                  !request.headers.value("range").startsWith("bytes=0-"));
        }
        // Resuming must happen exactly when the server can do it, and the log line about starting
        // from 0 appears in the opposite case.
        EXPECT_EQ(resumed, ranges);
        EXPECT_EQ(DrayfenTest::coreLogText(*again).contains(QStringLiteral("from 0")), !ranges);
        QFile::remove(again->targetFileName());
    }
}

// Four tasks share two places. The test samples how many are busy at once, then compares the order
// of the first starts with the rearranged order.
TEST_F(DrayfenDispatcher, AtMostMaxTasksRunAndRearrangeSetsTheOrder)
{
    // Three times the usual rate, so that each file takes about one second: long enough for tasks
    // to overlap and short enough to run four of them.
    serveMedia("/clip.mp4", slow * 3);
    auto dispatcher = make({{kPrefMaxTasks, 2}});
    QList<TaskPtr> tasks;
    for (int i = 0; i < 4; ++i) {
        // The query makes four different links, while the path stays the one the server knows.
        tasks.append(dispatcher->addMediaDownloadTask(server.url(QStringLiteral("/clip.mp4?n=%1").arg(i)), {}));
    }
    // The last one goes second: it starts as soon as one of the two first ends.
    dispatcher->rearrange({tasks[0], tasks[1], tasks[3], tasks[2]});
    int most = 0;
    // The condition also takes a measurement each time it is evaluated. A task under analysis
    // occupies a place just as a downloading one does.
    ASSERT_TRUE(waitFor([&] {
        int running = 0;
        for (const TaskPtr& task : tasks) {
            const auto status = task->downloadStatus();
            running += status == MediaDownloadTaskAnalysing || status == MediaDownloadTaskDownloading ? 1 : 0;
        }
        most = std::max(most, running);
        return recorder.finished.size() == 4;
    }));
    // Equality checks both sides: more than two would break the limit, and fewer would mean that a
    // place was left unused.
    EXPECT_EQ(most, 2);
    QList<QVMediaDownloadTask*> startOrder;
    for (const auto& event : recorder.events) {
        if (event.name == QLatin1String("sniffingStarted")) {
            startOrder.append(event.task);
        }
    }
    // The fourth task has to start before the third, which shows that the new order is used and
    // not the order of addition.
    EXPECT_EQ(startOrder,
              (QList<QVMediaDownloadTask*>{tasks[0].get(), tasks[1].get(), tasks[3].get(), tasks[2].get()}));
}

// Removes a running task and checks each trace it could leave: the dispatcher's list, the folder
// with partial data and the row that a later start would load.
TEST_F(DrayfenDispatcher, RemovedTasksLeaveNoPartialFolderAndNoRow)
{
    serveMedia("/clip.mp4", slow);
    const QString store = DrayfenTest::databasePath();
    auto dispatcher = make();
    ASSERT_TRUE(dispatcher->loadMediaDownloadTasksCompatibleDatabase(store));
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {});
    ASSERT_TRUE(midway(task));
    EXPECT_TRUE(DrayfenTest::hasPartialFolder(downloads));
    dispatcher->removeTasks({{task}});
    EXPECT_EQ(recorder.removed, QList<TaskPtr>{task});
    EXPECT_TRUE(dispatcher->tasks().isEmpty());
    // The list and the notification are checked at once, but the folder is given up to five
    // seconds, since it may still be in use by the transfer that is being stopped.
    EXPECT_TRUE(waitFor([&] { return !DrayfenTest::hasPartialFolder(downloads); }, 5000));
    dispatcher.reset();
    recorder = EngineRecorder();
    auto again = make();
    ASSERT_TRUE(again->loadMediaDownloadTasksCompatibleDatabase(store));
    EXPECT_TRUE(recorder.loaded.isEmpty());
}

// Walks a table of commands given in particular states. For each case it brings a fresh task into
// the state, calls the command through a member pointer and checks the status that came with the
// expected message. A case with a null message expects the command to change nothing.
TEST_F(DrayfenDispatcher, StatusMoves)
{
    const QString tool = standIn();
    server.serve("/ok", MediaRangeServer::page("page"));
    enum class Reach { Waiting, Analysing, AnalysisFailed, WaitingDownload, Downloading, DownloadFailed };
    const struct {
        const char* name;
        Reach reach;
        void (QVMediaDownloadTask::*command)();
        MediaDownloadTaskStatus expected;
        const char* message;
    } cases[] = {
        {"pause waiting", Reach::Waiting, &QVMediaDownloadTask::pause, MediaDownloadTaskAnalysisCancelled,
         "sniffingCanceled"},
        {"pause analysing", Reach::Analysing, &QVMediaDownloadTask::pause, MediaDownloadTaskAnalysisCancelled,
         "sniffingCanceled"},
        {"cancel analysing", Reach::Analysing, &QVMediaDownloadTask::cancel, MediaDownloadTaskAnalysisCancelled,
         "sniffingCanceled"},
        {"retry analysis", Reach::AnalysisFailed, &QVMediaDownloadTask::retry, MediaDownloadTaskWaitingForAnalysis,
         "reset"},
        {"cancel failed analysis", Reach::AnalysisFailed, &QVMediaDownloadTask::cancel,
         MediaDownloadTaskAnalysisCancelled, "sniffingCanceled"},
        {"pause waiting download", Reach::WaitingDownload, &QVMediaDownloadTask::pause, MediaDownloadTaskPaused,
         "paused"},
        {"pause downloading", Reach::Downloading, &QVMediaDownloadTask::pause, MediaDownloadTaskPaused, "paused"},
        {"cancel downloading", Reach::Downloading, &QVMediaDownloadTask::cancel, MediaDownloadTaskPaused, "canceled"},
        {"retry download", Reach::DownloadFailed, &QVMediaDownloadTask::retry, MediaDownloadTaskWaitingForDownload,
         "reset"},
        {"cancel failed download", Reach::DownloadFailed, &QVMediaDownloadTask::cancel, MediaDownloadTaskPaused,
         "canceled"},
        {"resume a running download", Reach::Downloading, &QVMediaDownloadTask::resume, MediaDownloadTaskDownloading,
         nullptr},
        {"retry a running analysis", Reach::Analysing, &QVMediaDownloadTask::retry, MediaDownloadTaskAnalysing,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = EngineRecorder();
        // One place in the queue is what keeps a second task waiting behind a first that hangs.
        auto dispatcher = make({{kPrefNimbrel, tool}, {kPrefMaxTasks, 1}});
        TaskPtr task;
        switch (c.reach) {
        case Reach::Waiting:
            // This task occupies the single place and its analysis does not end, so the next one
            // stays in the queue.
            dispatcher->addMediaDownloadTask(server.url("/x/anahang"), {});
            task = dispatcher->addMediaDownloadTask(server.url("/ok"), {});
            break;
        case Reach::Analysing:
            task = dispatcher->addMediaDownloadTask(server.url("/x/anahang"), {});
            ASSERT_TRUE(waitFor([&] { return recorder.count("sniffingStarted", task.get()) == 1; }));
            break;
        case Reach::AnalysisFailed:
            task = dispatcher->addMediaDownloadTask(server.url("/x/anafail"), {});
            ASSERT_TRUE(reaches(task, MediaDownloadTaskAnalysisFailed));
            break;
        case Reach::WaitingDownload:
            // Resumed, and not yet started again.
            task = dispatcher->addMediaDownloadTask(server.url("/x/dlhang"), {});
            ASSERT_TRUE(midway(task)) << task->downloadStatus() << qPrintable(DrayfenTest::coreLogText(*task));
            task->pause();
            ASSERT_TRUE(reaches(task, MediaDownloadTaskPaused));
            task->resume();
            ASSERT_EQ(task->downloadStatus(), MediaDownloadTaskWaitingForDownload);
            // Reaching this state already produced a paused message. Clearing the events lets the
            // count of one below refer to the command under test.
            recorder.events.clear();
            break;
        case Reach::Downloading:
            task = dispatcher->addMediaDownloadTask(server.url("/x/dlhang"), {});
            ASSERT_TRUE(midway(task));
            break;
        case Reach::DownloadFailed:
            task = dispatcher->addMediaDownloadTask(server.url("/x/dlfail"), {});
            ASSERT_TRUE(reaches(task, MediaDownloadTaskDownloadFailed));
            break;
        }
        ((*task).*c.command)();
        if (c.message == nullptr) {
            // The condition is false by design: the call just lets events run for 300 ms, so that
            // an unwanted change of status has time to show.
            TestWait::until([] { return false; }, 300);
            EXPECT_EQ(task->downloadStatus(), c.expected);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return recorder.count(QString::fromLatin1(c.message), task.get()) == 1; }, 15000));
        // The status the message came with: a task put back in the queue moves on at once.
        for (const auto& event : recorder.events) {
            // Each event keeps the status at the time it was delivered. Asking the task now could
            // give a later one: a retried task may have left the queue already.
            if (event.task == task.get() && event.name == QLatin1String(c.message)) {
                EXPECT_EQ(event.status, c.expected);
            }
        }
        // Cancelling a download discards what has arrived, while a pause keeps it. Cancelling an
        // analysis sends sniffingCanceled and does not come here.
        if (QByteArray(c.message) == "canceled") {
            EXPECT_EQ(task->downloadedSize(), 0);
            EXPECT_FALSE(DrayfenTest::hasPartialFolder(downloads));
        }
        // Called without a list to clear the dispatcher, including the task that blocked the queue
        // in the waiting case, before the next round starts.
        dispatcher->removeTasks();
    }
}

// Analyses a link outside the queue, as a dialog would that shows the choices first, and then
// hands the same task over for download. The dispatcher's own observer must hear nothing of it
// until that moment.
TEST_F(DrayfenDispatcher, AnalysisOnlyTaskJoinsTheQueueWhenAsked)
{
    server.serve("/ok", MediaRangeServer::page("page"));
    auto dispatcher = make({{kPrefNimbrel, standIn()}});
    EngineRecorder dialog;
    const TaskPtr task = dispatcher->addMediaSnifferTask(server.url("/ok"), QString(), {&dialog});
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitFor([&] { return dialog.count("sniffingCompleted") == 1; }));
    EXPECT_TRUE(dispatcher->tasks().isEmpty());
    EXPECT_TRUE(recorder.added.isEmpty());
    ASSERT_TRUE(task->sniffingResult());
    EXPECT_EQ(task->sniffingResult()->mediaTitle(), QStringLiteral("Fake clip"));
    EXPECT_EQ(task->sniffingResult()->candidateMedias().value(0).mediaQuality(), 240);
    EXPECT_EQ(task->sniffingResult()->candidateSubtitles(), QStringList{"en"});
    // The dialog's observer is removed before the handover, so the count of zero at the end shows
    // that it hears nothing of the download.
    task->removeObserver(&dialog);
    dispatcher->snifferTaskStartDownload(
        task, {{kParamContents, kContentVideo | kContentSubtitle}, {kParamQuality, 240}, {kParamSubtitleCode, "en"}});
    EXPECT_EQ(recorder.added, QList<TaskPtr>{task});
    ASSERT_TRUE(finishes(task));
    EXPECT_TRUE(task->matchSubtitle());
    EXPECT_EQ(task->expectMediaQuality(), 240);
    EXPECT_EQ(dialog.count("finished"), 0);
}

TEST_F(DrayfenDispatcher, SecretsStayOutOfArgumentsLogsAndTheTable)
{
    server.serve("/ok", MediaRangeServer::page("page"));
    const QString record = DrayfenTest::folder(QStringLiteral("record")) + QStringLiteral("/arguments");
    auto dispatcher = make({{kPrefNimbrel, standIn(record)}});
    const QString store = DrayfenTest::databasePath();
    ASSERT_TRUE(dispatcher->loadMediaDownloadTasksCompatibleDatabase(store));
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/ok"), {{kParamCookies, "sid=topsecretcookie"}});
    // Waits for this state and not for the task to be finished, because the query below needs the
    // row to be in the table still.
    ASSERT_TRUE(reaches(task, MediaDownloadTaskCompleted));
    // The row as it stands while the task runs.
    dispatcher->synchronize();

    // The option for a cookie file must be there and the value must not, because other processes
    // can usually read the arguments of a running program.
    const QByteArray arguments = DrayfenTest::readFile(record);
    EXPECT_TRUE(arguments.contains("--cookies"));
    EXPECT_FALSE(arguments.contains("topsecretcookie"));
    EXPECT_FALSE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("topsecretcookie")));
    EXPECT_TRUE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("Cookie: [REDACTED]")));
    // The cookie file was private and is gone.
    EXPECT_TRUE(DrayfenTest::readFile(downloads + QStringLiteral("/secret-modes")).startsWith("600"));
    EXPECT_TRUE(QDir(TestHome::path() + QStringLiteral("/.runtime/drayfen")).entryList(QDir::Files).isEmpty());

    sqlite3* raw = nullptr;
    // Opens a connection of its own beside the dispatcher's, so the check sees what is stored and
    // not what the engine would report.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    // The cast lets the resume data be searched as text, whatever type the column holds.
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT Cookie IS NULL, CAST(ResumeData AS TEXT) FROM Downloading", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
    EXPECT_FALSE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))).contains("topsecret"));
    // The statement has to be finalized before the owner above closes the connection, since
    // sqlite3_close refuses while a statement is open.
    sqlite3_finalize(statement);
}

// A direct link has no tool and no cookie file: the server must see the cookie as a request
// header, while the log must not contain it.
TEST_F(DrayfenDispatcher, DirectLinksGetTheirCookiesInTheRequestOnly)
{
    serveMedia("/clip.mp4");
    auto dispatcher = make();
    const TaskPtr task =
        dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {{kParamCookies, "sid=directsecret"}});
    ASSERT_TRUE(finishes(task));
    bool sent = false;
    for (const auto& request : server.requests()) {
        sent = sent || (request.method == "GET" && request.headers.value("cookie") == "sid=directsecret");
    }
    EXPECT_TRUE(sent);
    EXPECT_FALSE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("directsecret")));
}

TEST_F(DrayfenDispatcher, ADamagedRowLoadsAsFailedAndIsKept)
{
    const QString store = DrayfenTest::databasePath();
    {
        // Loading once creates the table, and the end of the block closes the engine before the
        // row is planted by hand.
        auto dispatcher = make();
        ASSERT_TRUE(dispatcher->loadMediaDownloadTasksCompatibleDatabase(store));
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db.get(),
                           "INSERT INTO Downloading (DownloadID, PageURL, Title, ResumeData, Status, URLType, GUID) "
                           "VALUES (7, 'http://127.0.0.1:1/clip.mp4', 'Kept', x'00ff7b', 5, 2, 'g-7')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closes this connection first, so the engine opens the database with the inserted row
    // complete and nothing else holding it.
    db.reset();
    auto dispatcher = make();
    ASSERT_TRUE(dispatcher->loadMediaDownloadTasksCompatibleDatabase(store));
    ASSERT_EQ(recorder.loaded.size(), 1);
    const TaskPtr task = recorder.loaded.first();
    // The damaged row is not skipped: it appears as a failed task that keeps its title and log
    // identifier, so the user can see it and decide.
    EXPECT_EQ(task->downloadStatus(), MediaDownloadTaskDownloadFailed);
    EXPECT_EQ(task->mediaTitle(), QStringLiteral("Kept"));
    EXPECT_EQ(task->logFileID(), QStringLiteral("g-7"));
    EXPECT_TRUE(DrayfenTest::coreLogText(*task).contains(QStringLiteral("could not be read")));
    // What could not be read is written back as it was, never blanked.
    dispatcher.reset();
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &raw), SQLITE_OK);
    db.reset(raw);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT hex(ResumeData) FROM Downloading WHERE GUID = 'g-7'", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // hex() writes upper-case digits, so the three bytes inserted as 00ff7b must read 00FF7B.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "00FF7B");
    sqlite3_finalize(statement);
}

// Both transfers succeed as far as HTTP is concerned, so the refusal must come from looking at the
// result: one file is too short to be media and the other holds random bytes.
TEST_F(DrayfenDispatcher, TinyOrUnreadableFilesFailInsteadOfFinishing)
{
    server.serve("/tiny.mp4", MediaRangeServer::page(media.left(500), "video/mp4"));
    server.serve("/junk.mp4", MediaRangeServer::page(DrayfenTest::randomBytes(50000), "video/mp4"));
    auto dispatcher = make();
    const struct {
        const char* path;
        const char* sentence;
    } cases[] = {{"/tiny.mp4", "only 500 bytes"}, {"/junk.mp4", "not a video or audio file"}};
    for (const auto& c : cases) {
        const TaskPtr task = dispatcher->addMediaDownloadTask(server.url(QString::fromLatin1(c.path)), {});
        ASSERT_TRUE(reaches(task, MediaDownloadTaskDownloadFailed)) << c.path;
        ASSERT_EQ(recorder.count("failed", task.get()), 1);
        // The failure is the last thing reported, so the last event carries the sentence shown to
        // the user.
        EXPECT_TRUE(recorder.events.last().text.contains(QLatin1String(c.sentence)))
            << qPrintable(recorder.events.last().text);
        EXPECT_EQ(recorder.count("finished", task.get()), 0);
    }
    // Lists the files directly in the folder, so a refused result must not have been moved there,
    // while the partial folder checked next is allowed.
    EXPECT_TRUE(QDir(downloads).entryList(QDir::Files).isEmpty());
    // What arrived is kept for Retry.
    EXPECT_TRUE(DrayfenTest::hasPartialFolder(downloads));
}

// After a file has been refused as too small, a retry must fetch it anew. Continuing after the 500
// bytes, or judging them a second time, would fail for ever even when the server has the proper
// file by then.
TEST_F(DrayfenDispatcher, RetryAfterARefusedFileFetchesItAgain)
{
    server.serve("/swap.mp4", MediaRangeServer::page(media.left(500), "video/mp4"));
    auto dispatcher = make();
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/swap.mp4"), {});
    ASSERT_TRUE(reaches(task, MediaDownloadTaskDownloadFailed));
    ASSERT_TRUE(recorder.events.last().text.contains(QLatin1String("only 500 bytes")));
    // Counts the GET requests for this path alone; other methods the engine may use to ask about
    // the file do not count.
    const auto gets = [&] {
        int count = 0;
        for (const MediaRangeServer::Request& request : server.requests()) {
            count += request.method == "GET" && request.path == "/swap.mp4" ? 1 : 0;
        }
        return count;
    };
    const int before = gets();
    serveMedia("/swap.mp4");
    task->retry();
    ASSERT_TRUE(finishes(task)) << qPrintable(DrayfenTest::coreLogText(*task));
    // Exactly one further GET: the retry goes to the server, and a single transfer is enough.
    EXPECT_EQ(gets(), before + 1);
    EXPECT_EQ(DrayfenTest::readFile(task->targetFileName()), media);
}

// Checks the helper for small files in two settings: a normal folder, and a file system without
// space, where a failure must leave neither the target nor a temporary file.
TEST_F(DrayfenDispatcher, ASmallFileIsWrittenWholeOrNotAtAll)
{
    const QByteArray image = DrayfenTest::randomBytes(64 * 1024);
    server.serve("/icon.png", MediaRangeServer::page(image, "image/png"));
    const auto fetch = [&](const QString& path) {
        // The fetch runs on another thread because it blocks, and blocking this one would keep the
        // server from answering. The lambda captures by reference, which holds since the result is
        // collected before this function returns.
        auto answer = std::async(std::launch::async, [&] {
            return DirectTransfers::fetchSmallFile(server.url(QStringLiteral("/icon.png")), path, 10000, 1 << 20);
        });
        // The server answers from this thread's event loop.
        waitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return answer.get();
    };
    const QString fine = downloads + QStringLiteral("/icon.png");
    ASSERT_TRUE(fetch(fine));
    EXPECT_EQ(DrayfenTest::readFile(fine), image);
    // Neither the group nor other users may read the file.
    EXPECT_EQ(QFileInfo(fine).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    FullFileSystem disk;
    if (!disk.isMounted()) {
        // Ends the test as skipped when the file system cannot be mounted; the checks above have
        // run by then.
        GTEST_SKIP() << qPrintable(disk.reason());
    }
    ASSERT_TRUE(disk.fill());
    const QString full = disk.path() + QStringLiteral("/icon.png");
    EXPECT_FALSE(fetch(full));
    EXPECT_FALSE(QFileInfo::exists(full));
    // Hidden files are listed too, as a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("icon")), QStringList());
}

// Covers a tool that reports an error and one that exits with 0 but produces nothing. The second
// shows that the exit code alone is not taken as success.
TEST_F(DrayfenDispatcher, ToolFailuresAreNeverSuccess)
{
    server.serve("/ok", MediaRangeServer::page("page"));
    auto dispatcher = make({{kPrefNimbrel, standIn()}});
    const struct {
        const char* path;
        const char* sentence;
    } cases[] = {{"/x/dlfail", "boom happened"}, {"/x/nofile", "left no file"}};
    for (const auto& c : cases) {
        const TaskPtr task = dispatcher->addMediaDownloadTask(server.url(QString::fromLatin1(c.path)), {});
        ASSERT_TRUE(reaches(task, MediaDownloadTaskDownloadFailed)) << c.path;
        EXPECT_TRUE(recorder.events.last().text.contains(QLatin1String(c.sentence)))
            << qPrintable(recorder.events.last().text);
        EXPECT_EQ(recorder.count("finished", task.get()), 0);
    }
    // The user reads the first error in one sentence; the log keeps all the tool said.
    const TaskPtr noisy = dispatcher->addMediaDownloadTask(server.url(QStringLiteral("/x/dlboiler")), {});
    ASSERT_TRUE(reaches(noisy, MediaDownloadTaskDownloadFailed));
    // Compared in full: the warning and the second error are absent, and the first error is cut at
    // 404, before the request to report the issue.
    EXPECT_EQ(recorder.events.last().text,
              QStringLiteral("The download failed: [generic] Unable to download webpage: HTTP Error 404. The partial "
                             "files are kept for Retry."));
    const QString log = DrayfenTest::coreLogText(*noisy);
    EXPECT_TRUE(log.contains(QStringLiteral("please report this issue")));
    EXPECT_TRUE(log.contains(QStringLiteral("Giving up after 10 retries")));
}

TEST_F(DrayfenDispatcher, AStalledDownloadShowsSpeedZero)
{
    server.serve("/ok", MediaRangeServer::page("page"));
    auto dispatcher = make({{kPrefNimbrel, standIn()}});
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url(QStringLiteral("/x/dlhang")), {});
    ASSERT_TRUE(waitFor([&] { return task->downloadSpeed() == 5; }));
    // Taken while the speed is still 5, so a higher count later proves that observers were told
    // about the change and did not have to ask for it.
    const int reports = recorder.count("downloading", task.get());
    // The tool says nothing more: within three seconds the task stands at 0 and says so.
    EXPECT_TRUE(waitFor(
        [&] { return task->downloadSpeed() == 0 && recorder.count("downloading", task.get()) > reports; }, 3000));
    // Silence is no failure: the task goes on waiting for the tool.
    EXPECT_EQ(task->downloadStatus(), MediaDownloadTaskDownloading);
}

// Points the preference at a path with no program. Pages need the tool and must fail with a
// sentence that says why, while direct links go through libcurl and are unaffected.
TEST_F(DrayfenDispatcher, WithoutTheToolPagesFailAndDirectLinksStillWork)
{
    serveMedia("/clip.mp4");
    server.serve("/page.html", MediaRangeServer::page("<video src=\"/clip.mp4\"></video>"));
    auto dispatcher = make({{kPrefNimbrel, QStringLiteral("/nonexistent/NimbrelCmd")}});
    const TaskPtr page = dispatcher->addMediaDownloadTask(server.url("/page.html"), {});
    ASSERT_TRUE(reaches(page, MediaDownloadTaskAnalysisFailed));
    ASSERT_EQ(recorder.count("sniffingFailed", page.get()), 1);
    const QString sentence = recorder.events.last().text;
    EXPECT_TRUE(sentence.contains(QStringLiteral("does not exist"))) << qPrintable(sentence);
    EXPECT_TRUE(sentence.contains(QStringLiteral("media files"))) << qPrintable(sentence);
    const TaskPtr direct = dispatcher->addMediaDownloadTask(server.url("/clip.mp4"), {});
    ASSERT_TRUE(finishes(direct));
    EXPECT_EQ(DrayfenTest::readFile(direct->targetFileName()), media);
}

// Two tables share one range of identifiers, and the application can add to its own table between
// two runs of the engine. With 40 taken, the first task gets 41; then 42 is taken from outside, so
// the next task must get 43.
TEST_F(DrayfenDispatcher, IdentifiersStayUniqueAcrossBothTables)
{
    const QString store = DrayfenTest::databasePath();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(
                  db.get(),
                  "CREATE TABLE IF NOT EXISTS Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                  "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT NULL,"
                  "CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle varchar NULL,"
                  "PlaylistUID varchar NULL,PlaylistIndex int);"
                  "INSERT INTO Downloaded (DownloadID, AddDate) VALUES (40, '2026-01-01 00:00:00 +0000');",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    server.serve("/ok", MediaRangeServer::page("page"));
    auto dispatcher = make({{kPrefNimbrel, standIn()}, {kPrefMaxTasks, 1}});
    ASSERT_TRUE(dispatcher->loadMediaDownloadTasksCompatibleDatabase(store));
    // The analysis hangs, so the task stays in the table and does not leave it by finishing.
    const TaskPtr first = dispatcher->addMediaDownloadTask(server.url("/x/anahang"), {});
    // The application's store takes 42 before the engine's second row.
    dispatcher->synchronize();
    ASSERT_EQ(sqlite3_exec(db.get(), "INSERT INTO Downloaded (DownloadID, AddDate) VALUES (42, 'x')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The new engine meets the row numbered 42 when it loads, and its own row must keep the number
    // 41.
    dispatcher.reset();
    auto again = make({{kPrefNimbrel, standIn()}, {kPrefMaxTasks, 1}});
    ASSERT_TRUE(again->loadMediaDownloadTasksCompatibleDatabase(store));
    again->addMediaDownloadTask(server.url("/x/anahang"), {});
    again->synchronize();
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db.get(), "SELECT DownloadID FROM Downloading ORDER BY DownloadID", -1, &statement, nullptr),
        SQLITE_OK);
    QList<int> identifiers;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        identifiers.append(sqlite3_column_int(statement, 0));
    }
    sqlite3_finalize(statement);
    // A number chosen from the Downloading table alone would give 42 here, which the other table
    // already uses.
    EXPECT_EQ(identifiers, (QList<int>{41, 43}));
    (void)first;
}

// Runs the account check against tools that succeed, refuse, cannot connect or do not exist, and
// expects a distinct answer for each kind. A login error without an HTTP code still counts as
// refused, while a refused connection is a network failure and says nothing about the password.
TEST_F(DrayfenDispatcher, LoginCheckAnswers)
{
    const QString record = DrayfenTest::folder(QStringLiteral("record")) + QStringLiteral("/login");
    const struct {
        const char* name;
        QString tool;
        int32_t answer;
    } cases[] = {
        {"accepted", DrayfenTest::fakeTool(QStringLiteral("exit 0"), record), kAccountAccepted},
        {"refused",
         DrayfenTest::fakeTool(QStringLiteral("echo 'ERROR: Unable to download webpage: HTTP Error 401: "
                                              "Unauthorized' >&2; exit 1")),
         kAccountRefused},
        {"refused without detail", DrayfenTest::fakeTool(QStringLiteral("echo 'ERROR: login failed' >&2; exit 1")),
         kAccountRefused},
        {"network",
         DrayfenTest::fakeTool(QStringLiteral("echo 'ERROR: Unable to download webpage: <urlopen error "
                                              "[Errno 111] Connection refused>' >&2; exit 1")),
         kAccountNetworkFailure},
        {"missing", QStringLiteral("/nonexistent/NimbrelCmd"), kAccountToolMissing},
    };
    for (const auto& c : cases) {
        auto dispatcher = Drayfen().createMediaDownloadTaskDispatcherWithPreference({{kPrefNimbrel, c.tool}});
        // Called from the test's own thread it must give up at once with its own answer, which
        // keeps a slow tool from freezing the interface.
        EXPECT_EQ(dispatcher->checkAccount(QStringLiteral("me"), QStringLiteral("pw-secret"), 2), kAccountWrongThread);
        auto answer = std::async(std::launch::async, [&] {
            return dispatcher->checkAccount(QStringLiteral("me"), QStringLiteral("pw-secret"), 2);
        });
        // This blocks the current thread without running its event loop, so the check has to
        // complete without help from it.
        EXPECT_EQ(answer.get(), c.answer) << c.name;
    }
    // The first case alone records its arguments, so these checks describe the accepted login.
    const QByteArray arguments = DrayfenTest::readFile(record);
    EXPECT_TRUE(arguments.contains("--simulate"));
    EXPECT_TRUE(arguments.contains(QVMediaDownloadTaskDispatcher::loginTestPage(2).toUtf8()));
    EXPECT_FALSE(arguments.contains("pw-secret"));
    // Nothing that held the password for the tool may remain in the runtime folder after the
    // checks.
    EXPECT_TRUE(QDir(TestHome::path() + QStringLiteral("/.runtime/drayfen")).entryList(QDir::Files).isEmpty());
}

// One observer removes another while a message is being handed round. The removed one stood later
// in the order and had not been reached, so it must not receive even the message in progress; with
// real observers that object might be gone already.
TEST_F(DrayfenDispatcher, AnObserverRemovedDuringADeliveryIsNotCalled)
{
    struct Remover : EngineRecorder {
        MediaDownloadTaskObserver* victim = nullptr;
        void mediaDownloadSniffingDidStarted(QVMediaDownloadTask* task) override
        {
            EngineRecorder::mediaDownloadSniffingDidStarted(task);
            // Happens inside the delivery of sniffingStarted, before the turn of the second
            // observer.
            task->removeObserver(victim);
        }
    };
    server.serve("/ok", MediaRangeServer::page("page"));
    auto dispatcher = make({{kPrefNimbrel, standIn()}});
    // Keeps the shared recorder from observing the task itself, so the two observers added below
    // are the complete list.
    recorder.observeAdded = false;
    const TaskPtr task = dispatcher->addMediaDownloadTask(server.url("/ok"), {});
    Remover first;
    EngineRecorder second;
    first.victim = &second;
    task->addObserver(&first);
    task->addObserver(&second);
    // Added a second time on purpose: the list must stay at two, and the counts of one below show
    // that a message is not delivered twice.
    task->addObserver(&first);
    EXPECT_EQ(task->observers().size(), 2);
    ASSERT_TRUE(waitFor([&] { return recorder.finished.contains(task); }));
    EXPECT_EQ(first.count("sniffingStarted"), 1);
    EXPECT_EQ(first.count("finished"), 1);
    EXPECT_TRUE(second.events.isEmpty());
}

// Naming a browser helps only if its profile exists. The test home has none at first, so the
// option is left out and the download still succeeds; once the folder exists, the option is
// passed.
TEST_F(DrayfenDispatcher, ABrowserIsPassedOnlyWhenItsCookiesCanBeRead)
{
    server.serve("/ok", MediaRangeServer::page("page"));
    const QString record = DrayfenTest::folder(QStringLiteral("record")) + QStringLiteral("/browser");
    auto dispatcher = make({{kPrefNimbrel, standIn(record)}});
    const TaskPtr without = dispatcher->addMediaDownloadTask(server.url("/ok"), {{kParamBrowser, "firefox"}});
    ASSERT_TRUE(finishes(without));
    EXPECT_FALSE(DrayfenTest::readFile(record).contains("--cookies-from-browser"));

    QDir().mkpath(TestHome::path() + QStringLiteral("/.mozilla/firefox"));
    const TaskPtr with = dispatcher->addMediaDownloadTask(server.url("/ok?again"), {});
    // Set after the task was added but before the event loop runs again, so the tool is started
    // with it.
    with->setBrowser(QStringLiteral("firefox"));
    ASSERT_TRUE(finishes(with));
    // The record has one argument to a line, so this checks that the browser's name directly
    // follows its option.
    EXPECT_TRUE(DrayfenTest::readFile(record).contains("--cookies-from-browser\nfirefox\n"));
}
