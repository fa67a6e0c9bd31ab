/*
 * Tests conversions that run in a separate worker process: the job document, the line protocol,
 * and what a task tells its delegate when the worker behaves, breaks or dies. Most process tests
 * build a task with makeTask, start it, wait with TestWait::until while callbacks arrive, and then
 * compare the Recorder's log, the task's state and the files left behind. Shell scripts stand in
 * for misbehaving workers through the VELMORA_WORKER environment variable. That variable and the
 * silence limit belong to the whole test process, so a test that sets them has to put them back at
 * its end.
 */
#include "Velmora/WorkerProcess.h"
#include "Questrel/EncodeParamSerializer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Velmora/ConvertJobCodec.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"
#include "Velmora/Velmora.h"
#include "Velmora/WorkerProtocol.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

using namespace ConvertTestSupport;

namespace {

// Logs each delegate call in the order it arrives, with the task's state at that moment. events
// and states grow together in note, so equal positions belong to the same call.
class Recorder : public IM_ConvertTaskDelegate {
public:
    QStringList events;
    std::vector<int32_t> states;
    // Once true it stays true, so a single callback on a wrong thread is still seen at the end of
    // the test.
    bool offGuiThread = false;

    void mediaConvertStartTask(IM_ConvertTask& task) override { note("start", task); }
    void mediaConvertProgressTask(IM_ConvertTask& task) override { note("progress", task); }
    void mediaConvertWillPauseTask(IM_ConvertTask& task) override { note("willPause", task); }
    void mediaConvertFinishOneFile(IM_ConvertTask& task) override { note("fileDone", task); }
    void mediaConvertEndTask(IM_ConvertTask& task) override { note("end", task); }
    void mediaConvertCanceledTask(IM_ConvertTask& task) override { note("canceled", task); }

    // True for any ending, good or bad. A cancelled task sends "canceled" after "end", so tests of
    // a cancel wait for that name instead.
    bool ended() const { return events.contains("end"); }
    // Runs of progress fold into one.
    QStringList names() const
    {
        QStringList list;
        // How many progress calls arrive depends on timing, so a name equal to the one before it
        // is dropped: start, progress, progress, fileDone becomes start, progress, fileDone.
        for (const QString& event : events) {
            if (list.isEmpty() || list.last() != event) {
                list << event;
            }
        }
        return list;
    }

private:
    void note(const char* name, IM_ConvertTask& task)
    {
        events << QString::fromLatin1(name);
        states.push_back(task.state());
        // Compares with the thread the application object lives on, which is the one delegates
        // expect to be called on.
        offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

// Counts the manager's "all tasks ended" message, which tells a test that the whole queue has run
// and not just one task.
class ManagerRecorder : public IM_ConvertTaskManagerDelegate {
public:
    int endAll = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager&) override { ++endAll; }
};

// Builds a task in two steps. A first task without a delegate is made only to have the source
// probed; its media item then gets the encode settings and is handed to the real task. Returns
// null when the source gives no task, so callers assert on the result.
std::shared_ptr<IM_ConvertTask> makeTask(const QString& source, const QString& output,
                                         const std::shared_ptr<IM_ConvertTaskDelegate>& delegate, bool useProcess,
                                         const tagEncodeParamEx& param = mp4Record(176, 144))
{
    auto probed = Velmora::createConvertTaskWithFile(source, output, {});
    if (!probed) {
        return nullptr;
    }
    // Set before the second task is created, so that the task starts out with a media item that
    // already has its settings.
    probed->mediaItem()->setEncodeParam(&param);
    return Velmora::createConvertTask(probed->mediaItem(), output, delegate, useProcess);
}

// Thirty seconds of video, long enough that a conversion is still running when a test pauses,
// cancels or kills it.
QString longSource()
{
    MediaFixtures::Request request;
    request.size = {640, 480};
    request.seconds = 30.0;
    return MediaFixtures::make(request);
}

// The worker processes this test process has started.
std::vector<pid_t> workerChildren()
{
    // Reads the process list from /proc and keeps the processes that have the worker's name and
    // this process as their parent. A worker that has died but has not been reaped is still listed
    // there, so an empty result also shows that no dead child was left behind.
    std::vector<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        // Entries such as "self" are not numbers; the flag sorts them out below.
        const pid_t pid = pid_t(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and the open, so a failed open is skipped and not
        // treated as an error.
        if (!number || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // The name sits in parentheses and may itself contain spaces or a closing one, so the last
        // one in the text marks its end.
        const qsizetype close = text.lastIndexOf(')');
        const QByteArray name = text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1);
        // What follows the name is the state and then the parent's id. "50 (VelmoraWorker) S 42
        // ..." leaves "S", "42" and so on, which makes index 1 the parent.
        const QList<QByteArray> rest = text.mid(close + 2).split(' ');
        if (name == "VelmoraWorker" && rest.size() > 1 && rest.at(1).toInt() == ::getpid()) {
            children.push_back(pid);
        }
    }
    return children;
}

// A job with distinctive values in its fields, so that one lost or swapped on the way through JSON
// shows up. When ConvertJob gains a field, give it a value here that differs from its default.
ConvertJob fullJob()
{
    ConvertJob job;
    ConvertJobSource source;
    // The space and the non-ASCII letter check that paths survive the encoding.
    source.path = QStringLiteral("/media/ä b.mkv");
    source.videoStreamId = 256;
    source.audioStreamIds = {1, 3};
    source.length = 12.5;
    // One section has both filters and the other has none, which covers text that is present and
    // text that is empty.
    source.sections = {
        {1.0, 4.5, QStringLiteral("trim=start=1:end=4.5,crop=100:80:4:2"), QStringLiteral("atrim=1:4.5")},
        {8.0, 9.25, {}, {}}};
    source.overlays = {{QStringLiteral("/tmp/mark.png"), 10, -3}};
    source.keptSubtitles = {{QStringLiteral("/media/s.srt"), -1, QStringLiteral("deu")}};
    source.copyVideo = true;
    source.dvdTitle = 3;
    source.chapterStarts = {0.0, 61.5};
    // The second source is left at its defaults, so empty lists and unset values have to make the
    // trip as well.
    job.sources = {source, ConvertJobSource{}};
    job.outputFile = QStringLiteral("/out/x.mp4");
    job.temporaryFile = QStringLiteral("/out/.x.mp4.0badf00d.part");
    job.muxer = QStringLiteral("mp4");
    job.videoEncoder = QStringLiteral("libx264");
    job.audioEncoder = QStringLiteral("aac");
    job.subtitleEncoder = QStringLiteral("mov_text");
    job.encodeParam = mp4Record(1280, 720);
    // The quotation marks need escaping if the text is ever put into JSON or another quoted form.
    job.encodeParam.metaData.title = QStringLiteral("Title \"quoted\"");
    job.encodeParam.video.h264.profile = 100;
    job.pixelFormat = QStringLiteral("yuv420p");
    job.replacementAudioPath = QStringLiteral("/media/song.mp3");
    job.replacementAudioFilter = QStringLiteral("volume=1.5");
    job.metadata = {{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("artist"), QString()}};
    job.artworkPath = QStringLiteral("/media/cover.jpg");
    job.writeChapters = true;
    job.fastStart = true;
    job.vrDegrees = 180;
    job.vrStereo = 2;
    job.exportSubtitles = true;
    job.accelerate = true;
    job.threads = 8;
    return job;
}

} // namespace

// Sends the full job through JSON and back, and checks it in two ways, because neither is enough
// alone.
TEST(ConvertJobCodec, RoundTripKeepsEveryField)
{
    const ConvertJob job = fullJob();
    const QByteArray json = ConvertJobCodec::toJson(job);
    QString error;
    const auto back = ConvertJobCodec::fromJson(json, &error);
    ASSERT_TRUE(back) << error.toStdString();
    // Equal text after a second trip shows that nothing toJson writes is lost by fromJson. It
    // cannot show a field that toJson leaves out, which is why single fields are also compared
    // with the original below.
    EXPECT_EQ(ConvertJobCodec::toJson(*back), json);
    ASSERT_EQ(back->sources.size(), 2u);
    const ConvertJobSource& source = back->sources.front();
    EXPECT_EQ(source.path, job.sources.front().path);
    EXPECT_EQ(source.audioStreamIds, (std::vector<int>{1, 3}));
    ASSERT_EQ(source.sections.size(), 2u);
    EXPECT_EQ(source.sections[1].end, 9.25);
    EXPECT_EQ(source.sections[0].videoFilter, job.sources.front().sections[0].videoFilter);
    EXPECT_EQ(source.overlays.at(0).y, -3);
    EXPECT_EQ(source.keptSubtitles.at(0).language, QStringLiteral("deu"));
    EXPECT_TRUE(source.copyVideo);
    // fullJob sets copyVideo but not copyAudio, so mixing up the two flags would fail here.
    EXPECT_FALSE(source.copyAudio);
    EXPECT_EQ(source.dvdTitle, 3);
    EXPECT_EQ(source.chapterStarts, (std::vector<double>{0.0, 61.5}));
    EXPECT_TRUE(back->encodeParam == job.encodeParam);
    EXPECT_EQ(back->metadata, job.metadata);
    EXPECT_EQ(back->temporaryFile, job.temporaryFile);
    EXPECT_EQ(back->vrStereo, 2);
    EXPECT_EQ(back->threads, 8);
    EXPECT_TRUE(back->accelerate);
}

// Starts from a document that is accepted and spoils one thing at a time, so each refusal is due
// to that one change. The reader has to refuse unknown keys, missing keys and wrong types alike,
// and not fall back to defaults.
TEST(ConvertJobCodec, RefusesEveryDocumentItCannotReadWhole)
{
    const QJsonObject good = QJsonDocument::fromJson(ConvertJobCodec::toJson(fullJob())).object();
    using Edit = std::function<void(QJsonObject & root, QJsonObject & job)>;
    // Edits the first source. JSON values are copies, so the source goes back into the list and
    // the list back into the job.
    const auto firstSource = [](QJsonObject& job, const std::function<void(QJsonObject&)>& edit) {
        QJsonArray sources = job.value("sources").toArray();
        QJsonObject source = sources.at(0).toObject();
        edit(source);
        sources[0] = source;
        job["sources"] = sources;
    };
    // Flips bits in the last byte of a valid record. It still is correct base64 of the right
    // length, so only a check of the record's content can refuse it.
    QByteArray otherRecord = EncodeParamSerializer::toBytes(mp4Record(2, 2));
    otherRecord[otherRecord.size() - 1] = char(otherRecord.at(otherRecord.size() - 1) ^ 0x55);
    struct Case {
        const char* name;
        // Receives the document and its job as separate objects; the loop below puts the job back
        // into the document afterwards.
        Edit edit;
    };
    // The number rows probe the limits of an integer field: text "8", the fraction 1.5 and 1e12,
    // which does not fit 32 bits, are all refused. Flags are as strict, so 1 does not pass for
    // true.
    const std::vector<Case> cases = {
        {"another version", [](QJsonObject& root, QJsonObject&) { root["version"] = 2; }},
        {"version as text", [](QJsonObject& root, QJsonObject&) { root["version"] = "1"; }},
        {"no job", [](QJsonObject& root, QJsonObject&) { root.remove("job"); }},
        {"extra root key", [](QJsonObject& root, QJsonObject&) { root["more"] = true; }},
        {"missing muxer", [](QJsonObject&, QJsonObject& job) { job.remove("muxer"); }},
        {"threads as text", [](QJsonObject&, QJsonObject& job) { job["threads"] = "8"; }},
        {"threads fractional", [](QJsonObject&, QJsonObject& job) { job["threads"] = 1.5; }},
        {"threads too large", [](QJsonObject&, QJsonObject& job) { job["threads"] = 1e12; }},
        {"flag as number", [](QJsonObject&, QJsonObject& job) { job["fastStart"] = 1; }},
        {"unknown field", [](QJsonObject&, QJsonObject& job) { job["future"] = 1; }},
        {"sources not a list", [](QJsonObject&, QJsonObject& job) { job["sources"] = QJsonObject(); }},
        {"source not an object", [](QJsonObject&, QJsonObject& job) { job["sources"] = QJsonArray{1}; }},
        {"record not base64", [](QJsonObject&, QJsonObject& job) { job["encodeParam"] = "@@@"; }},
        {"record damaged",
         [&](QJsonObject&, QJsonObject& job) { job["encodeParam"] = QString::fromLatin1(otherRecord.toBase64()); }},
        {"metadata triple",
         [](QJsonObject&, QJsonObject& job) {
             // Three strings in one metadata entry, where a key and its value are expected.
             job["metadata"] = QJsonArray{QJsonArray{"a", "b", "c"}};
         }},
        {"section end missing",
         [&](QJsonObject&, QJsonObject& job) {
             firstSource(job, [](QJsonObject& source) {
                 QJsonArray sections = source.value("sections").toArray();
                 QJsonObject section = sections.at(1).toObject();
                 // Removes the key from the second section, so a reader that checks only the first
                 // one would be caught.
                 section.remove("end");
                 sections[1] = section;
                 source["sections"] = sections;
             });
         }},
        {"stream id list with text",
         [&](QJsonObject&, QJsonObject& job) {
             firstSource(job, [](QJsonObject& source) { source["audioStreamIds"] = QJsonArray{1, "2"}; });
         }},
        {"length null",
         [&](QJsonObject&, QJsonObject& job) {
             firstSource(job, [](QJsonObject& source) { source["length"] = QJsonValue(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject root = good;
        QJsonObject job = root.value("job").toObject();
        c.edit(root, job);
        // The "no job" case has removed the key, and storing the copy again would undo that edit.
        if (root.contains("job")) {
            root["job"] = job;
        }
        QString error;
        EXPECT_FALSE(ConvertJobCodec::fromJson(QJsonDocument(root).toJson(), &error));
        // The fixed beginning makes the message fit to show to a user, whatever detail follows it.
        EXPECT_TRUE(error.startsWith(QStringLiteral("The conversion job could not be read: "))) << error.toStdString();
    }
    // Texts that are no JSON object at all: empty, a list, cut off in the middle, and null. Here
    // any message will do, as long as there is one.
    for (const QByteArray& text :
         {QByteArray(), QByteArray("[1]"), QByteArray("{\"version\":1,"), QByteArray("null")}) {
        QString error;
        EXPECT_FALSE(ConvertJobCodec::fromJson(text, &error)) << text.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

// Checks the messages between the worker and its parent. A well-formed message with an unfamiliar
// name is Unknown and can be skipped, while anything broken is Malformed, a difference that the
// process tests below depend on.
TEST(WorkerProtocol, ReadsItsOwnLinesAndTellsUnknownFromGarbage)
{
    using WorkerProtocol::Event;
    using Status = WorkerProtocol::Parsed::Status;
    Event end;
    end.kind = Event::Kind::End;
    end.result = Event::Result::Failed;
    // An error this long must not push the line past the length limit, since the parser refuses
    // longer lines and the end of the run would be lost. The checks ask only that some of the text
    // survives.
    end.error = QString(5000, QLatin1Char('x'));
    const QByteArray endLine = WorkerProtocol::encode(end);
    EXPECT_TRUE(endLine.endsWith('\n'));
    EXPECT_LE(endLine.size(), WorkerProtocol::kMaxLineLength);
    // The parser takes a line without its newline, so the last byte is cut off.
    const auto parsedEnd = WorkerProtocol::parse(endLine.chopped(1));
    ASSERT_EQ(parsedEnd.status, Status::Event);
    EXPECT_EQ(parsedEnd.event.result, Event::Result::Failed);
    EXPECT_FALSE(parsedEnd.event.error.isEmpty());

    const auto roundTrip = [](const Event& event) {
        return WorkerProtocol::parse(WorkerProtocol::encode(event).chopped(1));
    };
    Event progress;
    progress.kind = Event::Kind::Progress;
    progress.done = 2.5;
    progress.total = 30.0;
    const auto parsedProgress = roundTrip(progress);
    ASSERT_EQ(parsedProgress.status, Status::Event);
    EXPECT_EQ(parsedProgress.event.done, 2.5);
    EXPECT_EQ(parsedProgress.event.total, 30.0);
    Event cut;
    cut.kind = Event::Kind::CutShort;
    cut.index = 2;
    cut.at = 3.75;
    const auto parsedCut = roundTrip(cut);
    ASSERT_EQ(parsedCut.status, Status::Event);
    EXPECT_EQ(parsedCut.event.index, 2);
    EXPECT_EQ(parsedCut.event.at, 3.75);

    struct Case {
        QByteArray line;
        Status status;
        Event::Kind kind = Event::Kind::Hello;
    };
    // Values are checked as well as types: state 3 passes but 9 does not, and negative times and a
    // fractional index are refused. In the last row the padding alone is as long as the limit, so
    // the whole line is over it although its JSON is sound.
    const std::vector<Case> cases = {
        {R"({"ev":"hello","v":1})", Status::Event, Event::Kind::Hello},
        {R"({"ev":"state","state":3,"accel":false})", Status::Event, Event::Kind::State},
        {R"({"ev":"fileDone","i":0})", Status::Event, Event::Kind::FileDone},
        {R"({"ev":"end","result":"cancelled","error":""})", Status::Event, Event::Kind::End},
        {R"({"ev":"heartbeat","n":1})", Status::Unknown},
        {"garbage", Status::Malformed},
        {"", Status::Malformed},
        {"[1,2]", Status::Malformed},
        {R"({"v":1})", Status::Malformed},
        {R"({"ev":"state","state":"3"})", Status::Malformed},
        {R"({"ev":"state","state":9})", Status::Malformed},
        {R"({"ev":"progress","done":-1,"total":3})", Status::Malformed},
        {R"({"ev":"fileDone","i":0.5})", Status::Malformed},
        {R"({"ev":"cutShort","i":0})", Status::Malformed},
        {R"({"ev":"cutShort","i":0,"at":-2})", Status::Malformed},
        {R"({"ev":"end","result":"maybe"})", Status::Malformed},
        {R"({"ev":"end","result":"ok","error":7})", Status::Malformed},
        {"{\"ev\":\"hello\",\"pad\":\"" + QByteArray(WorkerProtocol::kMaxLineLength, 'a') + "\"}", Status::Malformed},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters so that the over-long row does not flood the output.
        SCOPED_TRACE(c.line.left(60).constData());
        const auto parsed = WorkerProtocol::parse(c.line);
        EXPECT_EQ(parsed.status, c.status);
        // The kind says something only for a parsed event; the other results have to give a reason
        // instead.
        if (c.status == Status::Event) {
            EXPECT_EQ(parsed.event.kind, c.kind);
        } else {
            EXPECT_FALSE(parsed.reason.isEmpty());
        }
    }
    EXPECT_EQ(WorkerProtocol::parseCommand("cancel"), WorkerProtocol::Command::Cancel);
    EXPECT_EQ(WorkerProtocol::parseCommand(WorkerProtocol::encode(WorkerProtocol::Command::Pause)),
              WorkerProtocol::Command::Pause);
    // An unknown command yields no value, so it cannot be taken for pause or cancel.
    EXPECT_FALSE(WorkerProtocol::parseCommand("stop"));
}

// Converts the same source once on a thread and once in a worker process, and expects the delegate
// to see no difference between them.
TEST(WorkerProcess, ConvertsWithTheSameMessagesAsInProcess)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    ASSERT_FALSE(WorkerProcess::workerPath().isEmpty());
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 2.0);
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("same"));
    QStringList names[2];
    // The thread run comes first and fills names[0]; the process run fills names[1], with the flag
    // itself as the index.
    for (bool useProcess : {false, true}) {
        SCOPED_TRACE(useProcess ? "process" : "thread");
        const QString output = folder + (useProcess ? QStringLiteral("/p.mp4") : QStringLiteral("/t.mp4"));
        auto recorder = std::make_shared<Recorder>();
        auto task = makeTask(source, output, recorder, useProcess);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 30000));
        EXPECT_EQ(task->state(), ConvertTaskStateSucceeded) << task->errorText().toStdString();
        EXPECT_EQ(task->progressPercent(), 100);
        EXPECT_FALSE(recorder->offGuiThread);
        EXPECT_EQ(recorder->states.back(), ConvertTaskStateSucceeded);
        EXPECT_GT(QFileInfo(output).size(), 1000);
        // The last encoder flush may report once more after the file is done; that is timing.
        QStringList seen = recorder->names();
        // names() has already folded runs of progress, so at most one can follow directly. start,
        // progress, fileDone, progress, end becomes start, progress, fileDone, end, and the two
        // runs can be compared exactly.
        const qsizetype done = seen.indexOf(QStringLiteral("fileDone"));
        if (done >= 0 && seen.value(done + 1) == QStringLiteral("progress")) {
            seen.removeAt(done + 1);
        }
        names[useProcess] = seen;
    }
    // Comparing the runs with each other shows that they agree; the fixed list on the next line
    // shows that they agree on the right thing.
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(names[1], (QStringList{"start", "progress", "fileDone", "end"}));
    // Only the two outputs may remain, so a temporary file left by either run fails the test.
    EXPECT_EQ(folderEntries(folder), (QStringList{"p.mp4", "t.mp4"}));
}

// A finished output is put in place where the run ended, not when the GUI thread gets to it: a
// copy killed while its GUI thread is busy (saving a long list) leaves no complete hidden file.
TEST(WorkerProcess, AFinishedOutputIsInPlaceWhileTheGuiThreadIsBusy)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    ASSERT_FALSE(source.isEmpty());
    for (bool useProcess : {false, true}) {
        SCOPED_TRACE(useProcess ? "process" : "thread");
        const QString folder = outputFolder(useProcess ? QStringLiteral("busy-p") : QStringLiteral("busy-t"));
        const QString output = folder + QStringLiteral("/out.mp4");
        auto recorder = std::make_shared<Recorder>();
        auto task = makeTask(source, output, recorder, useProcess);
        ASSERT_TRUE(task);
        task->start();
        // The GUI thread stays busy: no event is handled until the file is there.
        const QDeadlineTimer deadline(30000);
        // Sleeps instead of using TestWait::until, because that would let events be handled and
        // hide a dependence on this thread.
        while (!QFileInfo::exists(output) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        EXPECT_TRUE(QFileInfo::exists(output));
        // With the file present and no "end" delivered yet, the file must have been put in place
        // without this thread's help.
        EXPECT_FALSE(recorder->ended());
        EXPECT_EQ(folderEntries(folder), QStringList{QStringLiteral("out.mp4")}); // no hidden file beside it
        // Now events are handled again and the held-back messages arrive.
        ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 30000));
        EXPECT_EQ(task->state(), ConvertTaskStateSucceeded) << task->errorText().toStdString();
        EXPECT_GT(QFileInfo(output).size(), 1000);
    }
}

// Drives a running conversion through pause, resume and cancel, in a worker process and on a
// thread. The growth of the temporary file serves as the sign that work is going on.
TEST(WorkerProcess, PauseResumeAndCancelReachTheWorker)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = longSource();
    ASSERT_FALSE(source.isEmpty());
    for (bool useProcess : {true, false}) {
        SCOPED_TRACE(useProcess ? "process" : "thread");
        const QString folder = outputFolder(useProcess ? QStringLiteral("steer-p") : QStringLiteral("steer-t"));
        auto recorder = std::make_shared<Recorder>();
        // Scaling 640x480 up to 1280x720 makes the work slower, which leaves time for the steps
        // below.
        auto task = makeTask(source, folder + QStringLiteral("/s.mp4"), recorder, useProcess, mp4Record(1280, 720));
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(TestWait::until([&] { return task->state() == ConvertTaskStateConverting; }, 20000));
        // The folder began empty, so its single entry is the temporary file the output is written
        // to.
        ASSERT_TRUE(TestWait::until([&] { return folderEntries(folder).size() == 1; }, 20000));
        const QString temporary = QDir(folder).filePath(folderEntries(folder).front());
        EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".s.mp4.")));

        task->pause();
        EXPECT_EQ(task->state(), ConvertTaskStatePaused);
        // The condition is never true, so this is a plain wait that still handles events. The
        // first half second lets writes already under way reach the file; the second one measures
        // whether it still grows.
        TestWait::until([] { return false; }, 500);
        const qint64 held = QFileInfo(temporary).size();
        TestWait::until([] { return false; }, 500);
        EXPECT_EQ(QFileInfo(temporary).size(), held); // the work really stopped

        task->resume();
        EXPECT_EQ(task->state(), ConvertTaskStateConverting);
        // Only growth beyond the held size proves that the work went on; the state alone changes
        // as soon as resume() is called.
        ASSERT_TRUE(TestWait::until([&] { return QFileInfo(temporary).size() > held; }, 30000));

        // A cancel while paused wakes the work and ends it.
        task->pause();
        task->cancel();
        ASSERT_TRUE(TestWait::until([&] { return recorder->names().endsWith("canceled"); }, 10000));
        const QStringList names = recorder->names();
        // Only the last two are compared, as the number of progress reports before them varies
        // with the pauses.
        EXPECT_EQ(names.mid(names.size() - 2), (QStringList{"end", "canceled"}));
        EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
        EXPECT_FALSE(recorder->offGuiThread);
        // A cancel has to leave neither an output nor the temporary file.
        EXPECT_TRUE(folderEntries(folder).isEmpty());
        EXPECT_TRUE(workerChildren().empty());
    }
}

// Kills a real worker in the middle of a conversion. Its task has to fail and clean up after it,
// and the next task in the queue still has to run.
TEST(WorkerProcess, AKilledWorkerFailsItsTaskAndTheQueueRunsOn)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = longSource();
    const QString shortSource = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("killed"));
    const QString output = folder + QStringLiteral("/victim.mp4");
    // An older file at the output path, to show that a failed run does not replace or remove it.
    TestHome::writeFile(output, "earlier");
    auto managerRecorder = std::make_shared<ManagerRecorder>();
    auto manager = Velmora::createConvertTaskManager(managerRecorder);
    // One task at a time, so exactly one worker exists when the test looks for the process to
    // kill.
    manager->setMaxNumOfConvTasks(1);
    auto recorder = std::make_shared<Recorder>();
    auto victim = makeTask(source, output, recorder, true, mp4Record(1280, 720));
    auto next = makeTask(shortSource, folder + QStringLiteral("/next.mp4"), std::make_shared<Recorder>(), true);
    ASSERT_TRUE(victim && next);
    manager->addTask(victim);
    manager->addTask(next);
    manager->start();
    ASSERT_TRUE(TestWait::until([&] { return victim->state() == ConvertTaskStateConverting; }, 20000));
    // Two entries are the older output and the hidden temporary file, so the worker is already
    // writing when it is killed.
    ASSERT_TRUE(TestWait::until([&] { return folderEntries(folder).size() == 2; }, 20000));
    const std::vector<pid_t> workers = workerChildren();
    ASSERT_EQ(workers.size(), 1u);
    // SIGKILL cannot be caught, so the worker has no chance to report an error or remove its file;
    // the parent has to do both.
    ASSERT_EQ(::kill(workers.front(), SIGKILL), 0);

    // Waits for the manager and not for the victim, since the second task has to finish too.
    ASSERT_TRUE(TestWait::until([&] { return managerRecorder->endAll > 0; }, 30000));
    EXPECT_EQ(victim->state(), ConvertTaskStateFailed);
    EXPECT_EQ(victim->errorText(), WorkerProcess::kUnexpectedStop);
    EXPECT_EQ(recorder->names().last(), "end");
    EXPECT_EQ(recorder->states.back(), ConvertTaskStateFailed);
    EXPECT_EQ(next->state(), ConvertTaskStateSucceeded) << next->errorText().toStdString();
    // The earlier output is untouched and nothing temporary is left.
    EXPECT_EQ(folderEntries(folder), (QStringList{"next.mp4", "victim.mp4"}));
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
}

// Replaces the worker with scripts that each break the protocol in one way. Whatever goes wrong,
// the task has to end once, as failed, with no file left behind.
TEST(WorkerProcess, AWorkerThatBreaksTheProtocolFailsItsTask)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("broken"));
    // The greeting that a worker has to send first. The "no greeting" case leaves it out and sends
    // an event that would otherwise be valid.
    const QString hello = QStringLiteral("echo '{\"ev\":\"hello\",\"v\":1}'\n");
    struct Case {
        const char* name;
        QString script; // empty: no worker at all
        QString error;
    };
    // The "sleep 30" keeps a script alive after its bad line. The wait below allows only 20
    // seconds, so the failure has to come from reading the line and not from the script's exit. In
    // "end then crash" the reported success does not count, because the process then died. The
    // unknown event is the tolerated case: the script's own error text comes through.
    const std::vector<Case> cases = {
        {"garbage", hello + "echo 'garbage'\nsleep 30\n", WorkerProcess::kUnexpectedStop},
        {"no greeting", "echo '{\"ev\":\"fileDone\",\"i\":0}'\nsleep 30\n", WorkerProcess::kUnexpectedStop},
        {"over-long line", hello + "head -c 100000 /dev/zero | tr '\\0' a\nsleep 30\n", WorkerProcess::kUnexpectedStop},
        {"exit without end", hello + "exit 0\n", WorkerProcess::kUnexpectedStop},
        {"crash", hello + "kill -SEGV $$\n", WorkerProcess::kUnexpectedStop},
        {"end then crash", hello + "echo '{\"ev\":\"end\",\"result\":\"ok\",\"error\":\"\"}'\nkill -SEGV $$\n",
         WorkerProcess::kUnexpectedStop},
        {"unknown event ignored",
         hello + "echo '{\"ev\":\"news\"}'\necho '{\"ev\":\"end\",\"result\":\"failed\",\"error\":\"Told so.\"}'\n",
         QStringLiteral("Told so.")},
        {"missing worker", {}, WorkerProcess::kUnexpectedStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Placed beside the output folder and not in it, so that the check for an empty folder
        // stays meaningful.
        const QString script = folder + QStringLiteral("/../fake-worker.sh");
        if (c.script.isEmpty()) {
            // Points at a path where nothing exists, so the process cannot be started at all.
            qputenv("VELMORA_WORKER", QFile::encodeName(folder + QStringLiteral("/../no-such-worker")));
        } else {
            TestHome::writeFile(script, ("#!/bin/sh\n" + c.script).toUtf8());
            // The script is started as a program, so it needs the execute permission.
            QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("VELMORA_WORKER", QFile::encodeName(script));
        }
        auto recorder = std::make_shared<Recorder>();
        auto task = makeTask(source, folder + QStringLiteral("/out.mp4"), recorder, true);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 20000));
        // Even a worker that never started gives a start and an end, so a delegate can rely on the
        // pair.
        EXPECT_EQ(recorder->names(), (QStringList{"start", "end"}));
        EXPECT_EQ(task->state(), ConvertTaskStateFailed);
        EXPECT_EQ(task->errorText(), c.error);
        EXPECT_TRUE(folderEntries(folder).isEmpty());
    }
    qunsetenv("VELMORA_WORKER");
}

// Looks at the job file from the worker's side while it exists, then checks that it is gone once
// the task has ended.
TEST(WorkerProcess, TheJobFileIsPrivateAndRemovedAtTheEnd)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString folder = outputFolder(QStringLiteral("job-file"));
    const QString script = folder + QStringLiteral("/../report-job.sh");
    // The fake worker answers with the modes of the job file and its folder, and the file's path.
    TestHome::writeFile(
        script, "#!/bin/sh\n"
                "echo '{\"ev\":\"hello\",\"v\":1}'\n"
                "modes=$(stat -c %a \"$1\" \"$(dirname \"$1\")\" | tr '\\n' ' ')\n"
                "echo \"{\\\"ev\\\":\\\"end\\\",\\\"result\\\":\\\"failed\\\",\\\"error\\\":\\\"$modes$1\\\"}\"\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file's path reaches the worker as its first argument, which the script reads as $1.
    qputenv("VELMORA_WORKER", QFile::encodeName(script));
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(MediaFixtures::videoWithAudio(), folder + QStringLiteral("/out.mp4"), recorder, true);
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 20000));
    qunsetenv("VELMORA_WORKER");
    // stat prints one mode per line and tr turns the line ends into spaces, so the text is "600
    // 700 " followed by the path, which makes three parts. A space in the path would give more and
    // fail the next line.
    const QStringList parts = task->errorText().split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 3) << task->errorText().toStdString();
    // Read and write for the owner only; the folder's 700 likewise keeps out other users.
    EXPECT_EQ(parts.at(0), QStringLiteral("600"));
    EXPECT_EQ(parts.at(1), QStringLiteral("700"));
    EXPECT_FALSE(QFileInfo::exists(parts.at(2)));
    // The folder was made for this job, so it has to go as well and not just the file in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(parts.at(2)).absolutePath()));
}

// The script ignores SIGTERM, never reads a command and loops for ever, so nothing short of
// SIGKILL ends it. Its state line is what brings the task to "converting", from where it is
// cancelled.
TEST(WorkerProcess, AWorkerDeafToCancelIsStoppedByForce)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString folder = outputFolder(QStringLiteral("deaf"));
    const QString script = folder + QStringLiteral("/../deaf-worker.sh");
    TestHome::writeFile(script, "#!/bin/sh\n"
                                "trap '' TERM\n"
                                "echo '{\"ev\":\"hello\",\"v\":1}'\n"
                                "echo '{\"ev\":\"state\",\"state\":3,\"accel\":false}'\n"
                                "while :; do sleep 0.2; done\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VELMORA_WORKER", QFile::encodeName(script));
    const QString source = MediaFixtures::videoWithAudio();
    // syncCancel has to return with the task already cancelled, while cancel may return early and
    // is followed by the wait below.
    for (bool sync : {false, true}) {
        SCOPED_TRACE(sync ? "syncCancel" : "cancel");
        auto recorder = std::make_shared<Recorder>();
        auto task = makeTask(source, folder + QStringLiteral("/out.mp4"), recorder, true);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(TestWait::until([&] { return task->state() == ConvertTaskStateConverting; }, 10000));
        if (sync) {
            task->syncCancel();
            EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
        } else {
            task->cancel();
        }
        // A cancel stopped by SIGKILL is still a cancel, not a failure.
        ASSERT_TRUE(TestWait::until([&] { return recorder->names().endsWith("canceled"); }, 15000));
        // A process that dies by a signal otherwise counts as an unexpected stop; after a cancel
        // it must give neither that state nor an error text.
        EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
        EXPECT_TRUE(task->errorText().isEmpty());
    }
    qunsetenv("VELMORA_WORKER");
}

// A running worker that sends nothing for too long is taken for hung and its task fails, but the
// same silence is allowed during a pause.
TEST(WorkerProcess, ASilentWorkerFailsUnlessPaused)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString folder = outputFolder(QStringLiteral("silent"));
    const QString script = folder + QStringLiteral("/../silent-worker.sh");
    // Greets, reports that it is converting and then says nothing more, although the process stays
    // alive.
    TestHome::writeFile(script, "#!/bin/sh\n"
                                "echo '{\"ev\":\"hello\",\"v\":1}'\n"
                                "echo '{\"ev\":\"state\",\"state\":3,\"accel\":false}'\n"
                                "while :; do sleep 0.1; done\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VELMORA_WORKER", QFile::encodeName(script));
    // Shortened so that the test need not wait for the normal limit. It applies to every task in
    // this process until it is set again at the end of the test.
    WorkerProcess::setSilenceLimitMs(400);
    const QString source = MediaFixtures::videoWithAudio();

    auto recorder = std::make_shared<Recorder>();
    auto hung = makeTask(source, folder + QStringLiteral("/hung.mp4"), recorder, true);
    ASSERT_TRUE(hung);
    hung->start();
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 10000));
    EXPECT_EQ(hung->state(), ConvertTaskStateFailed);
    EXPECT_EQ(hung->errorText(), WorkerProcess::kUnexpectedStop);

    // A paused worker is silent by design.
    auto paused = makeTask(source, folder + QStringLiteral("/paused.mp4"), std::make_shared<Recorder>(), true);
    paused->start();
    ASSERT_TRUE(TestWait::until([&] { return paused->state() == ConvertTaskStateConverting; }, 10000));
    paused->pause();
    // Three times the limit of 400 ms, so a watch that kept running during the pause would have
    // failed the task by now.
    TestWait::until([] { return false; }, 1200);
    EXPECT_EQ(paused->state(), ConvertTaskStatePaused);
    // The script would loop on after the test, so its task is ended here, and the call returns
    // only with the cancel done.
    paused->syncCancel();
    EXPECT_EQ(paused->state(), ConvertTaskStateCancelled);
    WorkerProcess::setSilenceLimitMs(0);
    qunsetenv("VELMORA_WORKER");
}

// The worker cannot be started, but the cancel comes before that failure has been reported. The
// user's cancel has to win over the error.
TEST(WorkerProcess, ACancelBeforeAMissingWorkerIsReportedIsACancel)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("missing-cancel"));
    qputenv("VELMORA_WORKER", QFile::encodeName(folder + QStringLiteral("/../no-such-worker")));
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(source, folder + QStringLiteral("/out.mp4"), recorder, true);
    ASSERT_TRUE(task);
    task->start();
    // Follows start() directly, with no wait between them, so no event has been handled here and
    // the missing worker is not reported yet.
    task->cancel();
    ASSERT_TRUE(TestWait::until([&] { return recorder->names().contains("canceled"); }, 10000));
    // The exact list shows that the end is announced once, although there were two reasons for it.
    EXPECT_EQ(recorder->names(), (QStringList{"start", "end", "canceled"}));
    EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
    qunsetenv("VELMORA_WORKER");
}

// Pausing a task that has not started puts it in a waiting state of its own, and a later start()
// has to run it without needing resume().
TEST(WorkerProcess, ATaskPausedWhileQueuedStartsWhenStarted)
{
    ASSERT_TRUE(formats()); // tasks convert with the shared catalogue, made as at start
    const QString source = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(source.isEmpty());
    const QString folder = outputFolder(QStringLiteral("queued-pause"));
    auto recorder = std::make_shared<Recorder>();
    auto task = makeTask(source, folder + QStringLiteral("/out.mp4"), recorder, true);
    ASSERT_TRUE(task);
    task->pause();
    // Different from ConvertTaskStatePaused, which is the state of a conversion already under way.
    EXPECT_EQ(task->state(), ConvertTaskStatePausedWaiting);
    task->start();
    ASSERT_TRUE(TestWait::until([&] { return recorder->ended(); }, 30000));
    EXPECT_EQ(task->state(), ConvertTaskStateSucceeded);
    // Nothing follows the end.
    EXPECT_EQ(recorder->names().last(), "end");
}
