/*
 * Drives one conversion through a guarded state machine: start() claims the output, builds a job
 * from the item, reserves encoder threads and launches a runner, whose callbacks move the state on
 * and feed the progress estimate. A run's result comes back through complete(), which clears the
 * temporary file, and finish(), which returns the threads and makes the state final. A start that
 * fails goes straight to finish(), and a task cancelled before its start ends in cancel().
 * Delegates are told only through messages queued on the main queue, so they read the task as it
 * is at delivery, not at posting.
 */
#include "Velmora/VelmoraConvertTask.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Platform/MainQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/ConvertJobBuilder.h"
#include "Velmora/ConvertOutputClaims.h"
#include "Velmora/ConvertThreadRunner.h"
#include "Velmora/ConvertThreadSplit.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/TranscodePipeline.h"
#include "Velmora/Velmora.h"
#include "Velmora/WorkerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Bounds how long syncCancel() blocks. A caller off the GUI thread waits one second more, which
// leaves the queued cancel() time to be reached.
constexpr auto kSyncCancelLimit = std::chrono::seconds(5);
constexpr uint64_t kRemainMask = (uint64_t(1) << 48) - 1;

// The state table: which states each state may move to. A final state moves nowhere; any other may
// end as cancelled or failed; only a started one succeeds.
bool allowedTransition(ConvertTaskState from, ConvertTaskState to)
{
    // Tested before the switch, so a late cancel or failure cannot overwrite a result that is
    // already final.
    if (isFinalConvertTaskState(from)) {
        return false;
    }
    switch (to) {
    case ConvertTaskStateCancelled:
    case ConvertTaskStateFailed:
        return true;
    case ConvertTaskStateSucceeded:
        return from != ConvertTaskStateNotStarted;
    case ConvertTaskStateNotStarted:
        return from == ConvertTaskStatePausedWaiting; // resumed while still queued
    case ConvertTaskStatePausedWaiting:
        return from == ConvertTaskStateNotStarted || from == ConvertTaskStateWaiting;
    case ConvertTaskStateWaiting:
        return from == ConvertTaskStateNotStarted || from == ConvertTaskStatePausedWaiting;
    case ConvertTaskStateConverting:
        return from == ConvertTaskStateWaiting || from == ConvertTaskStatePaused;
    case ConvertTaskStatePaused:
        return from == ConvertTaskStateConverting || from == ConvertTaskStatePausedWaiting;
    }
    return false;
}

} // namespace

VelmoraConvertTask::VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile, bool useProcess)
    : m_item(std::move(item)), m_outputFile(outputFile), m_useProcess(useProcess)
{
}

VelmoraConvertTask::~VelmoraConvertTask()
{
    // The pointer is converted to IM_ConvertTask as in start() and finish(), so the claims see the
    // same address in all three calls.
    ConvertOutputClaims::forget(static_cast<IM_ConvertTask*>(this));
    if (!m_runner) {
        return;
    }
    // A run cut short by the task's end leaves no temporary file. The runner belongs to the GUI
    // thread; it is stopped there.
    auto stop = [runner = std::shared_ptr<ConvertRunner>(std::move(m_runner)), temporaryFile = m_temporaryFile,
                 folder = m_temporaryFolder]() mutable {
        // Read before reset() destroys the runner. The files go after the runner does, and only
        // for an unfinished run: complete() has already dealt with those of a finished one.
        const bool running = !runner->isFinished();
        runner.reset();
        if (running) {
            QFile::remove(temporaryFile);
            if (!folder.isEmpty()) {
                QDir(folder).removeRecursively();
            }
        }
    };
    if (MainQueue::isMainThread()) {
        stop();
    } else {
        // The task is gone by the time this runs, so the closure holds the runner and both paths
        // itself and must not touch members.
        MainQueue::async(stop);
    }
}

VelmoraConvertTask::Snapshot VelmoraConvertTask::snapshot() const
{
    // One atomic load feeds all three fields, so a reader on another thread cannot pair the
    // percent of one update with the state of another.
    const uint64_t packed = m_snapshot.load();
    return {ConvertTaskState(int32_t(packed >> 56)), int32_t((packed >> 48) & 0xff), packed & kRemainMask};
}

void VelmoraConvertTask::store(const Snapshot& snapshot)
{
    // With percent 42 and 90 seconds left the word is state << 56 | 42 << 48 | 90. The mask cuts a
    // larger remain to 48 bits, which would otherwise spill into the percent.
    m_snapshot = (uint64_t(uint8_t(snapshot.state)) << 56) | (uint64_t(uint8_t(snapshot.percent)) << 48) |
                 (snapshot.remain & kRemainMask);
}

// Reads the snapshot, changes the state and writes it back in separate steps, as setProgress()
// does. Both must stay on the GUI thread, or one update could undo the other.
bool VelmoraConvertTask::transition(ConvertTaskState to)
{
    Snapshot now = snapshot();
    if (!allowedTransition(now.state, to)) {
        IM_Logger::share().logError("Conversion to %s: no move from state %d to %d",
                                    qUtf8Printable(LoggedValue::capped(m_outputFile)), int(now.state), int(to));
        return false;
    }
    now.state = to;
    store(now);
    if (isFinalConvertTaskState(to)) {
        // The state is stored before this lock is taken. A waiter in syncCancel() tests the state
        // under the same mutex, so it either sees the final state or is already waiting when the
        // notification comes; without the lock it could miss the wake-up.
        std::lock_guard lock(m_finalMutex);
        m_final.notify_all();
    }
    return true;
}

void VelmoraConvertTask::setProgress(int32_t percent, uint64_t remain)
{
    Snapshot now = snapshot();
    now.percent = percent;
    now.remain = remain;
    store(now);
}

QString VelmoraConvertTask::errorText() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_error;
}

// Acts only on a task that is paused or not yet started; in other states the call does nothing. A
// paused task that already has a runner is merely resumed.
void VelmoraConvertTask::start()
{
    if (isPaused()) {
        resume();
        if (state() != ConvertTaskStateNotStarted) {
            return;
        }
        // Paused while still queued: resumed, it now starts.
    }
    if (state() != ConvertTaskStateNotStarted) {
        return;
    }
    if (!ConvertOutputClaims::start(static_cast<IM_ConvertTask*>(this), m_outputFile)) {
        const QString clash = QStringLiteral("Another conversion in the queue writes this file.");
        IM_Logger::share().logError("Conversion to %s cannot start: %s",
                                    qUtf8Printable(LoggedValue::capped(m_outputFile)), qUtf8Printable(clash));
        // Even a refused start passes through Waiting and posts Start, so delegates get a Start
        // before the End that finish() posts. The job failure below does the same.
        transition(ConvertTaskStateWaiting);
        post(Message::Start);
        finish(ConvertTaskStateFailed, clash);
        return;
    }
    // The item is read here, once; later edits do not reach the running task.
    ConvertJobBuilder::Options options;
    options.supportMetadata = supportMetadata();
    options.exportSubtitles = exportSubtitle();
    options.accelerateDisabled = accelerateDisabled();
    options.httpMp4Repair = httpMp4Repair();
    options.formats = EncFormatMgr::sharedManager();
    options.keepMediaMetadata = Velmora::readSetting(Velmora::convertedKeepMediaMetadataKey(), false).toBool();
    options.writeChapters = Velmora::readSetting(Velmora::convertedOpenChapterOfDvdKey(), true).toBool();
    // Stands as the error when m_item is null, since the builder is then not called.
    QString error = QStringLiteral("There is no media item to convert.");
    std::optional<ConvertJob> job =
        m_item ? ConvertJobBuilder::build(*m_item, m_outputFile, options, &error) : std::nullopt;
    transition(ConvertTaskStateWaiting);
    post(Message::Start);
    if (!job) {
        IM_Logger::share().logError("Conversion to %s cannot start: %s",
                                    qUtf8Printable(LoggedValue::capped(m_outputFile)), qUtf8Printable(error));
        finish(ConvertTaskStateFailed, error);
        return;
    }
    setIsSupportAccelerate(ConvertJobBuilder::supportsAcceleration(*job));
    if (job->threads <= 0) {
        const ConvertQueueLoad alone{1, 1, 0, ConvertThreadSplit::busyThreads()};
        // A job without a thread count of its own gets a share of the processor's threads. The
        // busy count is read before take() adds this task, so its own threads do not shrink its
        // share.
        job->threads = ConvertThreadSplit::encoderThreads(QThread::idealThreadCount(), queueLoad().value_or(alone));
    }
    // Kept so that finish() gives back exactly the number taken here.
    m_heldThreads = job->threads;
    ConvertThreadSplit::take(m_heldThreads);
    // These fields are set before the launch because the callbacks and controls depend on them:
    // onProgress() reads the clock, and cancel() and resume() use m_started to tell a launched
    // task from a queued one.
    m_started = true;
    m_counted = true;
    m_clock.start();
    m_temporaryFile = job->temporaryFile;
    startRunner(*job);
}

void VelmoraConvertTask::startRunner(const ConvertJob& job)
{
    ConvertRunner::Callbacks callbacks;
    callbacks.converting = [this](bool accelerated) {
        setIsAccelerate(accelerated);
        onConverting();
    };
    callbacks.progress = [this](double done, double total) { onProgress(done, total); };
    callbacks.fileDone = [this](int) { post(Message::FinishOneFile); };
    callbacks.cutShort = [this](int index, double at) { setSourceDataEnd(index, at); };
    // The job is captured by value, because the reference passed in names a local of start() that
    // is gone when the run ends.
    callbacks.finished = [this, job](TranscodePipeline::Result result, const QString& error) {
        ConvertJobBuilder::discard(job); // the job's private files are no longer needed
        complete(result, error, job.temporaryFile);
        // Released later: this may run inside the runner's own signal, which must not delete it.
        MainQueue::async([keep = std::move(m_runningSelf)] {});
    };
    if (m_useProcess) {
        m_runner = std::make_unique<WorkerProcess>(std::move(callbacks));
    } else {
        m_runner = std::make_unique<ConvertThreadRunner>(std::move(callbacks));
    }
    m_temporaryFolder = job.temporaryFolder;
    // Must precede start(): the finished callback moves this reference out, so setting it after a
    // run that ended inside start() would leave the task owning itself for good.
    m_runningSelf = shared_from_this(); // a running task outlives its callers' references
    m_runner->start(job);
}

void VelmoraConvertTask::pause()
{
    const ConvertTaskState state = this->state();
    if (state != ConvertTaskStateNotStarted && state != ConvertTaskStateWaiting &&
        state != ConvertTaskStateConverting) {
        return;
    }
    post(Message::WillPause);
    if (m_runner) {
        m_runner->pause();
    }
    // -1 marks a pause taken before the clock was started, for which resume() has no time to add.
    m_pauseBegan = m_started ? m_clock.elapsed() : -1;
    transition(state == ConvertTaskStateConverting ? ConvertTaskStatePaused : ConvertTaskStatePausedWaiting);
    post(Message::Progress);
}

void VelmoraConvertTask::resume()
{
    const ConvertTaskState state = this->state();
    if (state != ConvertTaskStatePausedWaiting && state != ConvertTaskStatePaused) {
        return;
    }
    // Paused returns to Converting. PausedWaiting returns to Waiting if a runner was launched,
    // else to NotStarted, which lets start() go on and launch one.
    const ConvertTaskState running = state == ConvertTaskStatePaused ? ConvertTaskStateConverting
                                     : m_started                     ? ConvertTaskStateWaiting
                                                                     : ConvertTaskStateNotStarted;
    if (!transition(running)) {
        return;
    }
    if (m_pauseBegan >= 0) {
        // A pause from 10000 ms to 25000 ms adds 15000, so a report at 30000 ms counts 15000 ms as
        // active and the speed is not diluted by the pause.
        m_pausedMs += m_clock.elapsed() - m_pauseBegan;
        m_pauseBegan = -1;
    }
    if (m_runner) {
        m_runner->resume();
    }
    if (running != ConvertTaskStateNotStarted) {
        post(Message::Start); // one start per running stretch
    }
    post(Message::Progress); // one progress after each change of state
}

void VelmoraConvertTask::cancel()
{
    if (m_runner) {
        m_runner->cancel();
    }
    // Without a runner there is no finished callback to end the task, so it is ended here. No
    // threads have been taken yet, so finish() is not needed to return them.
    if (!m_started && !isStop() && transition(ConvertTaskStateCancelled)) {
        post(Message::End);
        post(Message::Canceled);
    }
    // A running runner stops at its next packet and reports the cancel itself.
}

void VelmoraConvertTask::syncCancel()
{
    if (!MainQueue::isMainThread()) {
        // The task is steered from the GUI thread only; wait here for its final state.
        MainQueue::async([self = shared_from_this()] { self->cancel(); });
        std::unique_lock lock(m_finalMutex);
        // The predicate is tested before waiting too, so a task that is already final returns at
        // once. On a timeout the call returns all the same.
        m_final.wait_for(lock, kSyncCancelLimit + std::chrono::seconds(1), [this] { return isStop(); });
        return;
    }
    cancel();
    if (m_runner) {
        // A run stuck longer than the limit is left to finish on its own.
        m_runner->waitForFinished(int(std::chrono::milliseconds(kSyncCancelLimit).count()));
    }
}

// The task must be owned by a shared_ptr, since shared_from_this() throws otherwise; that rules
// out posting from the constructor or the destructor.
void VelmoraConvertTask::post(Message message)
{
    // The queued call keeps the task alive until it is delivered.
    MainQueue::async([self = shared_from_this(), message] { self->deliver(message); });
}

void VelmoraConvertTask::deliver(Message message)
{
    // A pause racing the run's end may have posted behind it; after the end only the cancel
    // notice may follow.
    if (m_endDelivered && message != Message::Canceled) {
        return;
    }
    if (message == Message::End) {
        // Set after the check above, so the End itself still reaches the delegates, while a
        // Progress queued behind it is dropped.
        m_endDelivered = true;
    }
    for (const auto& delegate : delegates()) {
        switch (message) {
        case Message::Start:
            delegate->mediaConvertStartTask(*this);
            break;
        case Message::Progress:
            delegate->mediaConvertProgressTask(*this);
            break;
        case Message::WillPause:
            delegate->mediaConvertWillPauseTask(*this);
            break;
        case Message::FinishOneFile:
            delegate->mediaConvertFinishOneFile(*this);
            break;
        case Message::End:
            delegate->mediaConvertEndTask(*this);
            break;
        case Message::Canceled:
            delegate->mediaConvertCanceledTask(*this);
            break;
        }
    }
}

void VelmoraConvertTask::onConverting()
{
    const ConvertTaskState state = this->state();
    if (state == ConvertTaskStateWaiting) {
        transition(ConvertTaskStateConverting);
    } else if (state == ConvertTaskStatePausedWaiting) {
        // The run has begun although the task is paused. Recording it as Paused makes a later
        // resume() go to Converting instead of back to Waiting.
        transition(ConvertTaskStatePaused);
    }
    post(Message::Progress); // one progress after each change of state
}

// Removes the leftover file before finish() makes the state final, so whoever sees a failed or
// cancelled state no longer finds the partial file.
void VelmoraConvertTask::complete(TranscodePipeline::Result result, QString error, const QString& temporaryFile)
{
    // A run that succeeded has put its file in place itself (ConvertJobPaths::placeOutput).
    if (result != TranscodePipeline::Result::Succeeded && !temporaryFile.isEmpty()) {
        // what a failed, cancelled or killed run left behind
        std::remove(QFile::encodeName(temporaryFile).constData());
    }
    switch (result) {
    case TranscodePipeline::Result::Succeeded:
        finish(ConvertTaskStateSucceeded, {});
        break;
    case TranscodePipeline::Result::Cancelled:
        finish(ConvertTaskStateCancelled, {});
        break;
    case TranscodePipeline::Result::Failed:
        IM_Logger::share().logError("Conversion to %s failed: %s", qUtf8Printable(LoggedValue::capped(m_outputFile)),
                                    qUtf8Printable(error));
        finish(ConvertTaskStateFailed, error);
        break;
    }
}

void VelmoraConvertTask::finish(ConvertTaskState state, const QString& error)
{
    ConvertOutputClaims::finish(static_cast<IM_ConvertTask*>(this), state == ConvertTaskStateSucceeded);
    // A start that failed early took no threads and skips this. Clearing the flag keeps the same
    // threads from being given back twice.
    if (m_counted) {
        m_counted = false;
        ConvertThreadSplit::giveBack(m_heldThreads);
    }
    {
        QMutexLocker lock(&m_errorMutex);
        // Written before the state turns final, so a thread that sees Failed can already read the
        // reason.
        m_error = error;
    }
    // Stored ahead of the transition, so a reader never sees Succeeded with 99 percent. Other
    // endings keep the percent they reached.
    setProgress(state == ConvertTaskStateSucceeded ? 100 : progressPercent(), 0);
    transition(state); // final before any end message is delivered
    post(Message::End);
    if (state == ConvertTaskStateCancelled) {
        post(Message::Canceled);
    }
}

void VelmoraConvertTask::onProgress(double done, double total)
{
    const qint64 now = m_clock.elapsed();
    // At most four reports a second; m_lastReportMs starts at -1000, so the first one passes at
    // once. The total is checked because it is the divisor below.
    if (now - m_lastReportMs < 250 || total <= 0.0) {
        return;
    }
    const qint64 activeMs = now - m_pausedMs;
    const double fraction = std::clamp(done / total, 0.0, 1.0);
    // With 30 of 120 done this gives 25. Running progress stops at 99; only finish() sets 100,
    // once the run has succeeded.
    const int32_t percent = std::min(99, int32_t(std::floor(100.0 * fraction)));
    if (activeMs > 0 && done > 0.0) {
        const double speed = done / (double(activeMs) / 1000.0);
        // The first sample is taken whole, later ones are blended in to damp jumps. With 30 done
        // in 10 active seconds the sample is 3.0; after a smoothed 4.0 the result is 0.7 * 4.0 +
        // 0.3 * 3.0 = 3.7.
        m_speed = m_speed <= 0.0 ? speed : 0.7 * m_speed + 0.3 * speed;
    }
    uint64_t remain = tmRemain();
    // Until two active seconds and one percent have passed, the earlier estimate is kept, as the
    // speed is still too uncertain.
    if (activeMs >= 2000 && fraction >= 0.01 && m_speed > 0.0) {
        // With 90 left at speed 3.7 this gives 24 seconds. The lower bound of 0 matters when done
        // exceeds total: a negative value would turn into a huge unsigned one.
        remain = uint64_t(std::llround(std::max(0.0, total - done) / m_speed));
    }
    setProgress(percent, remain);
    m_lastReportMs = now;
    post(Message::Progress);
}
