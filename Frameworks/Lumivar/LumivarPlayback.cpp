/*
 * Plays one item: a worker opens its source, a session decodes from a place on the timeline, and a
 * timer shows the queued pictures as the clock makes them due. The transport calls change m_state
 * and start, park or end sessions; a seek makes a new session and waits for the picture at its
 * target. Changed edits reach a playing item through a new session, and a still picture by
 * filtering it again. Sessions borrow m_source and m_replacement by raw pointer, so endSession()
 * must run before either is replaced. Workers' answers carry a request number and are dropped once
 * it is out of date.
 */
#include "Lumivar/LumivarPlayback.h"

#include "Lumivar/LumivarAVSync.h"
#include "Lumivar/LumivarAudioOutput.h"
#include "Lumivar/LumivarAudioRing.h"
#include "Lumivar/LumivarEditGraph.h"
#include "Lumivar/LumivarGeometry.h"
#include "Lumivar/LumivarPictureScaler.h"
#include "Lumivar/LumivarSource.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEditGraph.h"
#include "Velmora/ConvertWatermark.h"

#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTickMs = 5;
constexpr int kProgressMs = 40;
constexpr size_t kRecentFrames = 8;
constexpr size_t kBackwardLead = 6; // pictures decoded before a step back's target, for the next steps
// In seconds: times closer than 0.1 ms count as the same picture, which absorbs rounding when a
// time goes from source to joined and back.
constexpr double kEpsilon = 1e-4;
constexpr qint64 kStallMs = 1000; // a device that plays nothing more for this long has ended

// The times of the two oldest pictures waiting.
struct Peek {
    bool has = false;
    double time = 0.0;
    std::optional<double> next;
};

// Looks without taking: the pictures stay queued and their times are copied out, so tick() can
// decide before it pops.
Peek peekTimes(const LumivarQueue<LumivarVideoFrame>& frames)
{
    return frames.peek([](const LumivarVideoFrame* first, const LumivarVideoFrame* second) {
        Peek p;
        if (first) {
            p.has = true;
            p.time = first->time;
        }
        if (second) {
            p.next = second->time;
        }
        return p;
    });
}

} // namespace

// What a worker hands to finishOpen(). A null `source` means the open failed, and `error` then
// holds a text; a null `replacement` leaves m_replacement as it is.
struct LumivarPlayback::Loaded {
    std::unique_ptr<LumivarSource> source;
    std::unique_ptr<LumivarSource> replacement; // the item's own replacement sound, when it has one
    QString replacementPath;
    std::shared_ptr<IM_MediaItem> item;
    QString error;
};

LumivarPlayback::LumivarPlayback(QObject* parent) : QObject(parent)
{
    m_displays = std::make_shared<LumivarSession::DisplaySizes>();
    m_audio = new LumivarAudioOutput(this);
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &LumivarPlayback::tick);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setSingleShot(true);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { reportProgress(true); });
    // Runs the opens and the filtering of a still picture; with two threads, one slow job does not
    // hold up the next.
    m_loader = new QThreadPool(this);
    m_loader->setMaxThreadCount(2);
    m_sinceProgress.start();
}

// The cancel flag is raised before the wait, so that a running open can give up early. The wait is
// needed because the pool's jobs post back through `this`.
LumivarPlayback::~LumivarPlayback()
{
    if (m_cancelOpen) {
        *m_cancelOpen = true;
    }
    endSession();
    m_loader->waitForDone();
}

// ---- opening

void LumivarPlayback::open(std::shared_ptr<IM_MediaItem> item)
{
    if (!item) {
        startOpen(nullptr, QString());
        return;
    }
    const QString path = item->mediaPath();
    startOpen(std::move(item), path);
}

void LumivarPlayback::openPath(const QString& path)
{
    // The player's state belongs to its own thread: a call from another one is posted there and
    // returns at once.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, path] { openPath(path); }, Qt::QueuedConnection);
        return;
    }
    startOpen(path.isEmpty() ? nullptr : std::make_shared<IM_MediaItem>(path), path);
}

void LumivarPlayback::startOpen(std::shared_ptr<IM_MediaItem> item, const QString& path)
{
    const bool wasRunning = m_state != State::Stop;
    // Compared before m_item is replaced below.
    const bool sameItem = item && item == m_item;
    // Comes first, since the session's threads read m_source, which is released below.
    endSession();
    m_audio->stop();
    m_state = State::Stop;
    m_startReported = false;
    m_parked = false;
    m_source.reset();
    m_item = item;
    m_edits.reset();
    if (!sameItem) { // what was shown of another item is no fallback, nor its sound
        m_lastGood.reset();
        m_replacement.reset();
        m_replacementPath.clear();
    }
    m_recent.clear();
    m_position = 0.0;
    m_playWhenLoaded = false;
    clearPicture(); // never a picture of the previous item
    if (m_cancelOpen) {
        *m_cancelOpen = true;
    }
    // Counted up even when the player is being closed, so that finishOpen() drops the answer of an
    // open still running.
    const uint64_t request = ++m_request;
    if (!item) {
        m_loading = false;
        if (wasRunning) {
            report(&LumivarPlayback::stopped);
        }
        return;
    }
    m_loading = true;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancelOpen = cancel;
    LumivarSource::Request what = LumivarSource::requestFor(*item);
    what.path = path;
    what.video = m_decodeVideo;
    what.audio = m_decodeAudio;
    // The item's record replaces its sound as the conversion does it; a replacement the audio pane
    // loaded for this item stays.
    const QString replacement = !sameItem && m_decodeAudio ? QVEditGraph::replacementAudio(*item) : QString();
    m_loader->start([this, request, what, cancel, item, replacement] {
        auto result = std::make_shared<Loaded>();
        result->item = item;
        result->source = LumivarSource::open(what, cancel.get(), &result->error);
        // A failed open needs a text, because listeners to loaded() take an empty one for success.
        if (!result->source && result->error.isEmpty()) {
            result->error = QStringLiteral("The file could not be opened.");
        }
        if (result->source && !replacement.isEmpty()) {
            LumivarSource::Request sound;
            sound.path = replacement;
            sound.video = false;
            QString error;
            result->replacement = LumivarSource::open(sound, cancel.get(), &error);
            if (!result->replacement || !result->replacement->audioDecoder()) {
                IM_Logger::share().logError("LumivarPlayback: the replacement sound %s cannot be played (%s); the "
                                            "item's own sound plays.",
                                            qUtf8Printable(replacement), qUtf8Printable(error));
                result->replacement.reset();
            } else {
                result->replacementPath = replacement;
            }
        }
        // Dropped with the player, or by a later open when it comes.
        QMetaObject::invokeMethod(
            this, [this, request, result] { finishOpen(request, result); }, Qt::QueuedConnection);
    });
}

// Back on the player's thread, takes over what the worker opened. updateItem() has to come before
// startSession(), which configures the session with the timeline and edits made there.
void LumivarPlayback::finishOpen(uint64_t request, std::shared_ptr<Loaded> result)
{
    if (request != m_request) {
        return; // a later open replaced this one: its source must never show
    }
    m_loading = false;
    if (!result->source) {
        IM_Logger::share().logError("LumivarPlayback: %s: %s", qUtf8Printable(m_item ? m_item->mediaPath() : QString()),
                                    qUtf8Printable(result->error));
        m_playWhenLoaded = false;
        const QString error = result->error;
        QMetaObject::invokeMethod(
            this, [this, error] { emit loaded(error); }, Qt::QueuedConnection);
        report(&LumivarPlayback::stopped);
        return;
    }
    m_source = std::move(result->source);
    if (result->replacement) {
        m_replacement = std::move(result->replacement);
        m_replacementPath = result->replacementPath;
    }
    // A length the record already has is kept; the source's fills in a missing one.
    if (m_item->length() <= 0.0 && m_source->length() > 0.0) {
        m_item->setLength(m_source->length());
    }
    m_item->setHasVideo(m_source->videoStream() >= 0 || m_item->hasVideo());
    updateItem();
    // Queued, so listeners hear of it after the session below has started and can seek or play at
    // once, as reopenKeepingPlace() does.
    QMetaObject::invokeMethod(
        this, [this] { emit loaded(QString()); }, Qt::QueuedConnection);
    startSession(startPosition());
    if (m_playWhenLoaded) {
        m_playWhenLoaded = false;
        play();
    }
}

// Where a fresh play begins, in joined seconds: 0 for joined sections, else the item's trim start
// when m_needsSettingPlayTime asks for it.
double LumivarPlayback::startPosition() const
{
    if (!m_item || m_trimsMode || !m_needsSettingPlayTime) {
        return 0.0;
    }
    return m_timeline.joinedOf(m_item->trimBegin());
}

// Makes the timeline, output size, watermark and edits anew from the item's record, then brings
// the picture up to date. Without an opened source it does nothing; finishOpen() calls it once
// there is one.
void LumivarPlayback::updateItem()
{
    if (!m_item || !m_source) {
        return;
    }
    auto edits = std::make_shared<LumivarEdits>();
    // A copy, because graphs are built from it on other threads while the item itself may go on
    // changing.
    edits->item = m_item->copy();
    const double sourceLength = m_source->length() > 0 ? m_source->length() : m_item->length();
    m_timeline = LumivarTimeline::of(*m_item, sourceLength, m_trimsMode);
    // The size follows the edits in order: crop, then turn, then the encoder's size if that is
    // asked for. A 641x361 crop with one quarter turn becomes 361x641, which the rounding below
    // makes 360x640.
    QSize size = m_item->width() > 0 && m_item->height() > 0 ? QSize(m_item->width(), m_item->height())
                                                             : m_source->displaySize();
    const tagRECT& crop = *m_item->cropRect();
    if (!crop.isEmpty() && size.isValid()) {
        size = QSize(std::min(crop.width(), size.width()), std::min(crop.height(), size.height()));
    }
    if (m_item->rotation()->quarterTurns % 2 == 1) {
        size.transpose();
    }
    const tagVideoEncParam& param = m_item->encodeParam()->video;
    if (m_useOutputResolution && param.width > 0 && param.height > 0) {
        size = QSize(param.width, param.height);
    }
    // yuv420p has one colour sample for each 2x2 block, so both sides are rounded down to even
    // numbers and kept at 2 or more.
    m_outputSize = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
    edits->outputSize = m_outputSize;
    edits->viewFilter = m_viewFilter;
    // The watermark the conversion lays over the picture, drawn by the same code.
    if (m_item->enableWatermark() && hasVideo()) {
        // Has to follow the size above, as the mark is drawn for it. A null mark leaves the
        // picture without one.
        QString error;
        const QImage mark = ConvertWatermark::render(*m_item, m_outputSize, &edits->watermarkAt, &error);
        if (!error.isEmpty()) {
            IM_Logger::share().logError("LumivarPlayback: %s", qUtf8Printable(error));
        }
        edits->watermark = mark.isNull() ? nullptr : LumivarPictureScaler::pictureOf(mark);
    }
    m_edits = std::move(edits);
    m_recent.clear();            // pictures with the old edits
    if (m_session || m_parked) { // the edits changed: the same place with the new graph
        // Filtering the shown picture again saves decoding from the key frame. Where that is
        // refused, as during play, a new session takes over at the same place.
        if (!refilterShown(true)) {
            startSession(std::clamp(position(), 0.0, joinedLength()));
        }
    } else if (!m_current.isNull()) { // stopped at the end: the last picture with the new edits
        refilterShown(false);
    }
}

void LumivarPlayback::setReplacementAudio(std::unique_ptr<LumivarSource> source, const QString& path)
{
    if (!source && !m_replacement) {
        return;
    }
    const bool hadSession = m_session != nullptr;
    // Read, like the position below, before endSession(), which clears the awaiting flag and the
    // pending steps and pauses the clock.
    const bool restart = hadSession && (m_state == State::Play || m_awaiting || m_stepsPending > 0);
    const double at = std::clamp(position(), 0.0, joinedLength());
    if (hadSession) {
        endSession(); // its threads read the old sound
    }
    m_replacement = std::move(source);
    m_replacementPath = m_replacement ? path : QString();
    // A still picture needs no decoding until it is played or stepped, so its place is parked.
    if (restart) {
        startSession(at);
    } else if (hadSession) {
        park(at);
    }
}

// Opens the same item again and goes back to its place once it is loaded. The place is held as
// source time, which keeps its meaning if the new timeline differs.
void LumivarPlayback::reopenKeepingPlace()
{
    if (!m_item) {
        return;
    }
    const double at = sourcePosition();
    const bool playing = m_state == State::Play;
    // The handler serves one open: it disconnects itself through this shared handle. Left
    // connected, it would move later opens to this place too.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(this, &LumivarPlayback::loaded, this, [this, once, at, playing](const QString& error) {
        disconnect(*once);
        if (!error.isEmpty()) {
            return;
        }
        seekSource(at);
        if (playing) {
            play();
        }
    });
    open(m_item);
}

// ---- sessions

void LumivarPlayback::startSession(double joined, size_t cacheFrames)
{
    // Replaces the session with one that waits: tick() shows the target's picture and then, in
    // play, starts the clock. `cacheFrames` begins decoding that many pictures earlier: 6 of 0.04
    // s before a target of 1.96 start at 1.72.
    endSession();
    if (!m_source) {
        return;
    }
    // Kept just short of the end, so that a seek to the end still falls on the last picture: 10 s
    // gives 9.9999.
    const double target = std::clamp(joined, 0.0, std::max(0.0, joinedLength() - kEpsilon));
    const double lead = double(cacheFrames) * m_source->frameDuration();
    const LumivarTimeline::Position where = m_timeline.positionOf(std::max(0.0, target - lead));
    LumivarSession::Config config;
    config.edits = m_edits;
    config.lastGood = m_lastGood;
    config.timeline = m_timeline;
    config.startSegment = where.segment;
    config.startSource = where.source;
    config.replacementAudio = m_replacement.get();
    config.dual = m_dual;
    config.video = m_decodeVideo;
    config.audio = m_decodeAudio;
    config.sampleRate = m_audio->sampleRate();
    config.channels = m_audio->channels();
    config.sampleFormat = m_audio->sampleFormat();
    config.channelLayout = m_audio->channelLayout();
    m_parked = false;
    // The new number is the session's id, which tick() compares with that of each picture it
    // takes.
    m_session = std::make_unique<LumivarSession>(m_source.get(), std::move(config), ++m_sessionCount, m_displays);
    m_session->start();
    m_target = target;
    m_awaiting = true;
    m_stepsPending = 0;
    m_stepped = false;
    m_sessionPlayed = false;
    m_sessionEnd = joinedLength();
    m_position = target;
    m_stallClock = -1.0;
    // The sound begins where decoding begins, which with a lead is before the target, so the
    // clock's base is this place and not m_target.
    const double soundStart = m_timeline.joinedOf(where.segment, where.source);
    m_clock.pause();
    m_clock.setBase(soundStart);
    if (m_session->hasAudio()) {
        m_audio->start(m_session->audio(), true);
        m_clock.setAudioSource([this] { return m_audio->playedSeconds(); });
    } else {
        m_audio->stop();
        m_clock.setAudioSource(nullptr);
    }
    applyVolume();
    updateTimer();
}

// Stops the session before destroying it and clears what was waiting on it. m_state, m_position
// and the shown picture stay, so that the caller can start again or park there.
void LumivarPlayback::endSession()
{
    if (m_session) {
        m_session->stop();
        m_session.reset();
    }
    // A picture being filtered again belongs to the place that is left.
    ++m_refilterRequest;
    m_refiltering = false;
    m_refilterAgain = false;
    m_audio->stop();
    m_clock.pause();
    m_awaiting = false;
    m_stepsPending = 0;
    m_progressTimer->stop(); // no report of a session that is gone comes after its stop
    updateTimer();
}

// Holds a place with no session behind it: the picture stays, nothing is decoded, and play(),
// resume() or forward() starts a session at m_position. The flag is set after endSession(), which
// leaves it alone.
void LumivarPlayback::park(double joined)
{
    endSession();
    m_parked = true;
    m_position = joined;
}

// Runs the decoded picture on screen through a graph with the new edits, on a worker. False means
// that it cannot be done, and the caller chooses whether to decode instead. `keepPlace` parks the
// player there; at the end of the item there is no place to keep.
bool LumivarPlayback::refilterShown(bool keepPlace)
{
    if (m_state == State::Play || m_awaiting || m_stepsPending > 0 || !m_current.decodedPicture || !hasVideo() ||
        !m_edits) {
        return false;
    }
    // Another bitmap subtitle (or none) is read with the picture again.
    if (QVEditGraph::bitmapSubtitleStreamId(*m_edits->item) != m_current.subtitleStreamId) {
        return false;
    }
    // The picture's place on the new timeline; one the sections no longer hold is decoded there.
    const double joined = m_timeline.joinedOf(m_current.sourceTime);
    const LumivarTimeline::Position where = m_timeline.positionOf(joined);
    if (m_timeline.segments().empty() || std::abs(where.source - m_current.sourceTime) > kEpsilon) {
        return false;
    }
    // Tested before park(), whose endSession() would discard the picture on its way. However many
    // edits arrive meanwhile, one more pass with the latest covers them.
    if (m_refiltering) { // the picture on its way is shown, then filtered again with these edits
        m_refilterAgain = true;
        return true;
    }
    if (keepPlace) {
        park(joined);
    }
    // Has to follow park(), which counts the request up and clears m_refiltering.
    const uint64_t request = ++m_refilterRequest;
    m_refiltering = true;
    const AVStream* stream = m_source->format()->streams[m_source->videoStream()];
    const AVRational timeBase = stream->time_base;
    const AVRational frameRate = m_source->frameRate();
    const double frameDuration = m_source->frameDuration();
    const double segmentEnd = m_timeline.segments()[where.segment].end;
    // A copy with its new joined time: changed trims can move a picture whose source time is the
    // same.
    auto shown = std::make_shared<LumivarVideoFrame>(m_current);
    shown->time = joined;
    // The job works on its captured copies and uses `this` for nothing but posting the result, so
    // the player's members need no lock.
    m_loader->start([this, request, shown, edits = m_edits, lastGood = m_lastGood, timeBase, frameRate, frameDuration,
                     segmentEnd, displays = m_displays] {
        auto result = std::make_shared<LumivarVideoFrame>(*shown);
        result->outputPicture = LumivarEditGraph::filterOne(shown->decodedPicture.get(), shown->subtitlePicture.get(),
                                                            edits, lastGood, timeBase, frameRate, frameDuration,
                                                            segmentEnd, &result->edits, &result->editError);
        if (result->outputPicture) {
            QSize view;
            {
                // Read when the picture is ready, as the view may have been resized meanwhile. The
                // lock is not held while scaling.
                std::lock_guard lock(displays->mutex);
                view = displays->output;
            }
            result->outputDisplay = LumivarPictureScaler().scaled(
                result->outputPicture.get(), LumivarGeometry::fittedRect(result->outputSize(), view).size());
        }
        QMetaObject::invokeMethod(
            this, [this, request, result] { finishRefilter(request, result); }, Qt::QueuedConnection);
    });
    return true;
}

void LumivarPlayback::finishRefilter(uint64_t request, std::shared_ptr<LumivarVideoFrame> result)
{
    if (request != m_refilterRequest) {
        return; // the player moved on
    }
    m_refiltering = false;
    if (result->isNull()) { // no graph at all (logged): a parked place is decoded again, as a seek would
        if (m_parked) {
            startSession(m_position);
        }
        return;
    }
    // show() also takes over the edits that worked, so a second pass below has them as its
    // fallback.
    show(std::move(*result));
    if (m_refilterAgain) {
        m_refilterAgain = false;
        if (!refilterShown(m_parked)) {
            startSession(m_position);
        }
    }
}

// The finished flag is read before the queue's size: the other way round, a last picture pushed in
// between would be missed.
bool LumivarPlayback::sessionVideoDone() const
{
    return !m_session || (m_session->videoFinished() && m_session->frames().size() == 0);
}

// ---- transport

void LumivarPlayback::play()
{
    if (m_state == State::Pause) {
        resume();
        return;
    }
    if (m_state == State::Play) {
        return;
    }
    if (m_loading) {
        // finishOpen() calls play() again once the session is there.
        m_playWhenLoaded = true;
        return;
    }
    if (!m_source) {
        return;
    }
    // A fresh session from the start, unless one is ready that has not played yet (after the
    // open, or a seek while stopped: play goes on from there, as from a picture parked by an edit).
    if (m_parked) {
        startSession(m_position);
    } else if (!m_session || m_sessionPlayed) {
        startSession(startPosition());
    }
    m_state = State::Play;
    // Set after startSession(), which clears it. A session that has played is not used for a fresh
    // start.
    m_sessionPlayed = true;
    // While the target's picture is awaited, clock and sound stay paused; tick() starts both
    // together when the wait ends.
    if (!m_awaiting) {
        m_clock.resume();
        m_audio->resume();
    }
    m_startReported = true;
    report(&LumivarPlayback::started);
    updateTimer();
}

void LumivarPlayback::pause()
{
    if (m_state != State::Play) {
        return;
    }
    // Read before the state changes, because position() follows the clock in Play and returns
    // m_position otherwise.
    m_position = position();
    m_state = State::Pause;
    m_clock.pause();
    m_audio->pause();
    // Clock and sound have stopped together, so resume() can go on with this session.
    m_stepped = false;
    updateTimer();
}

void LumivarPlayback::resume()
{
    if (m_state != State::Pause) {
        return;
    }
    if (m_stepped || m_parked) { // the sound is still where the steps began: start both at the picture shown
        startSession(m_position);
    }
    m_state = State::Play;
    m_sessionPlayed = true;
    if (!m_awaiting) {
        m_clock.resume();
        m_audio->resume();
    }
    if (!m_startReported) { // paused by a frame step from a stop: this is the start
        m_startReported = true;
        report(&LumivarPlayback::started);
    }
    updateTimer();
}

// The picture stays on screen. The next play() begins at startPosition(), unless a seek prepares a
// session first.
void LumivarPlayback::stop()
{
    const bool wasRunning = m_state != State::Stop;
    m_playWhenLoaded = false;
    endSession();
    m_parked = false;
    m_state = State::Stop;
    m_startReported = false;
    m_position = 0.0;
    if (wasRunning) {
        report(&LumivarPlayback::stopped);
    }
}

void LumivarPlayback::handleEnd()
{
    endSession();
    m_state = State::Stop;
    m_startReported = false;
    m_position = joinedLength();
    reportProgress(true);
    report(&LumivarPlayback::stopped);
    if (m_repeat) {
        // Queued behind the stopped() report, so listeners hear of the stop first. The state is
        // tested again because they may have ended the repeat or opened something else.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_repeat && m_state == State::Stop && m_source) {
                    play();
                }
            },
            Qt::QueuedConnection);
    }
}

// Pauses play, then shows the next picture from m_recent or leaves the step for tick() to do. From
// a stop it goes to Pause without reporting started(); resume() reports it later.
void LumivarPlayback::forward()
{
    if (!m_source || !hasVideo()) {
        return;
    }
    if (m_state == State::Play) {
        pause();
    }
    if (!m_session) {
        startSession(m_position);
    }
    if (m_state == State::Stop) {
        m_state = State::Pause;
        m_sessionPlayed = true;
    }
    // Set after startSession(), which clears it. It tells resume() that the picture has moved on
    // from the sound.
    m_stepped = true;
    const double now = m_current.isNull() ? -1.0 : m_current.time;
    const double duration = m_source->frameDuration();
    // At 25 pictures a second with 2.00 on screen, 2.04 is taken and 2.08 is not, since the limit
    // is 2.06.
    for (const LumivarVideoFrame& frame : m_recent) {
        // Only the very next picture: the kept ones need not be contiguous.
        if (frame.time > now + kEpsilon && frame.time < now + 1.5 * duration && m_stepsPending == 0 && !m_awaiting) {
            // The loop must end here: show() stores the picture in m_recent, the container being
            // walked.
            show(frame);
            reportProgress(false);
            return;
        }
    }
    ++m_stepsPending;
    updateTimer();
}

void LumivarPlayback::backward()
{
    if (!m_source || !hasVideo() || m_current.isNull()) {
        return;
    }
    if (m_state == State::Play) {
        pause();
    }
    if (m_state == State::Stop) {
        m_state = State::Pause;
        m_sessionPlayed = true;
    }
    m_stepped = true;
    // While an earlier step is still being decoded, its target counts as the picture shown, so
    // quick steps add up: 2.00, 1.96, 1.92.
    const double now = m_awaiting ? m_target : m_current.time;
    const LumivarVideoFrame* before = nullptr;
    // m_recent is sorted by time, so the last match is the nearest picture before `now`.
    for (const LumivarVideoFrame& frame : m_recent) {
        if (frame.time < now - kEpsilon) {
            before = &frame;
        }
    }
    const double duration = m_source->frameDuration();
    // A picture further back than one and a half durations leaves a gap, and the one in between
    // has to be decoded.
    if (before && before->time > now - 1.5 * duration && !m_awaiting) {
        show(*before);
        reportProgress(false);
        return;
    }
    if (now <= kEpsilon) {
        return; // the first picture
    }
    // Decode from the key frame up to the picture before, keeping a few before it for the next steps.
    startSession(std::max(0.0, now - duration), kBackwardLead);
}

void LumivarPlayback::seekJoined(double seconds)
{
    if (!m_source) {
        return;
    }
    // Stopped, the player stays stopped with its picture at the place, and play starts there.
    startSession(std::clamp(seconds, 0.0, joinedLength()));
    // startSession() has cleared this. Left false in a stop, it lets play() use this session
    // instead of going back to startPosition().
    m_sessionPlayed = m_state != State::Stop;
    updateTimer();
}

void LumivarPlayback::seekSource(double seconds)
{
    seekJoined(m_timeline.joinedOf(seconds));
}

// ---- presenting

void LumivarPlayback::updateTimer()
{
    // The timer runs while tick() has something to do, so code that changes one of these
    // conditions has to call this afterwards.
    const bool needed = m_session && (m_state == State::Play || m_awaiting || m_stepsPending > 0);
    if (needed && !m_timer->isActive()) {
        m_timer->start();
    } else if (!needed && m_timer->isActive()) {
        m_timer->stop();
    }
}

// Does one of three things: finds the target's picture after a start or seek, works off single
// steps, or shows what the clock makes due. Waiting comes first, so steps and play both go on from
// the target.
void LumivarPlayback::tick()
{
    if (!m_session) {
        updateTimer();
        return;
    }
    auto& frames = m_session->frames();
    const uint64_t id = m_session->id();
    if (m_awaiting) {
        if (!m_session->hasVideo()) {
            m_awaiting = false;
        }
        while (m_awaiting) {
            const Peek peek = peekTimes(frames);
            if (!peek.has) {
                if (m_session->videoFinished()) {
                    m_awaiting = false; // nothing at or after the target: keep the last picture
                }
                break;
            }
            // The picture wanted is the last one not after the target. For a target of 1.00 with
            // 0.92, 0.96, 1.00 and 1.04 queued, the first two are kept for steps back and 1.00 is
            // shown.
            const bool later = peek.next && *peek.next <= m_target + kEpsilon;
            if (!peek.next && !m_session->videoFinished() &&
                peek.time + m_source->frameDuration() <= m_target + kEpsilon) {
                break; // the next picture decides whether this one is the target's
            }
            // Zero wait, so the player's thread is not held up; an empty queue is looked at again
            // on the next tick.
            std::optional<LumivarVideoFrame> frame = frames.pop(std::chrono::milliseconds(0));
            if (!frame || frame->session != id) {
                continue;
            }
            if (later) {
                remember(*frame); // before the target: kept for steps back, not shown
                continue;
            }
            show(std::move(*frame));
            m_awaiting = false;
        }
        if (!m_awaiting) {
            // show() has set the picture's own time, but the place asked for counts: a target of
            // 5.00 inside the picture of 4.98 stays 5.00, while a first picture at 5.02 moves it
            // there.
            m_position = m_current.isNull() ? m_target : std::max(m_target, m_current.time);
            if (m_current.isNull() || m_current.time < m_target - m_source->frameDuration()) {
                m_position = m_target;
            }
            if (!m_clock.hasAudioSource()) { // the sound's clock starts where its sound starts
                m_clock.setBase(m_position);
            }
            if (m_state == State::Play) {
                m_clock.resume();
                m_audio->resume();
            }
            // Outside play there may be no later tick to report the place, so the report is
            // forced.
            reportProgress(m_state != State::Play);
        }
    } else if (m_stepsPending > 0) {
        while (m_stepsPending > 0) {
            std::optional<LumivarVideoFrame> frame = frames.pop(std::chrono::milliseconds(0));
            if (!frame) {
                // Steps past the end are given up; left pending, they would keep the timer
                // running.
                if (sessionVideoDone()) {
                    m_stepsPending = 0; // the last picture stays
                }
                break;
            }
            if (frame->session != id || (!m_current.isNull() && frame->time <= m_current.time + kEpsilon)) {
                continue; // shown already (from the pictures kept for stepping)
            }
            show(std::move(*frame));
            m_position = m_current.time;
            --m_stepsPending;
            reportProgress(false);
        }
    } else if (m_state == State::Play) {
        // Read once, so that each picture in this pass and the stall test below are judged by the
        // same time.
        const double clock = m_clock.now();
        while (true) {
            const Peek peek = peekTimes(frames);
            if (!peek.has) {
                break;
            }
            const LumivarAVSync::Decision decision = LumivarAVSync::decide(clock, peek.time, peek.next);
            if (decision == LumivarAVSync::Decision::Wait) {
                break;
            }
            std::optional<LumivarVideoFrame> frame = frames.pop(std::chrono::milliseconds(0));
            if (!frame || frame->session != id) {
                continue;
            }
            // Going round again after a drop lets one tick catch up over several late pictures.
            if (decision == LumivarAVSync::Decision::Drop) {
                ++m_dropped;
                continue;
            }
            // Negative when the picture is late: 2.000 shown at 2.003 gives -0.003. Taken before
            // the frame is moved away below.
            m_lastOffset = frame->time - clock;
            show(std::move(*frame));
        }
        reportProgress(false);
        // The end: every picture shown and all sound played (or, without sound, its time passed).
        const bool videoDone = sessionVideoDone();
        bool audioDone = true;
        if (m_session->hasAudio()) {
            audioDone = m_audio->isDrained();
            // Tested once the ring has its last sound; before that, a clock standing still can
            // mean slow decoding. The time starts again whenever the clock moves.
            if (!audioDone && m_session->audio()->isFinished()) {
                if (clock != m_stallClock) {
                    m_stallClock = clock;
                    m_stall.restart();
                } else if (m_stall.elapsed() > kStallMs) {
                    audioDone = true;
                }
            }
        } else if (m_session->hasVideo()) {
            // The last picture keeps its full time: one at 9.96 lasting 0.04 stays until about
            // 10.00.
            audioDone = m_current.isNull() || clock >= m_current.time + m_current.duration - kEpsilon;
        }
        if (videoDone && audioDone) {
            // `frames` belongs to the session that this destroys, so nothing may use it
            // afterwards; endSession() has already seen to the timer.
            handleEnd();
            return;
        }
    }
    updateTimer();
}

// Takes the picture by value because callers pass elements of m_recent, which remember() changes.
// frameChanged() is sent directly, unlike the queued reports.
void LumivarPlayback::show(LumivarVideoFrame frame)
{
    m_current = std::move(frame);
    m_position = m_current.time;
    if (m_current.edits) { // these could be built: the fallback of edits the graph refuses
        m_lastGood = m_current.edits;
    }
    remember(m_current);
    ++m_presented;
    emit frameChanged();
}

// Keeps m_recent sorted with one entry for each time, as the searches for steps need. A picture
// filtered again replaces its older version.
void LumivarPlayback::remember(const LumivarVideoFrame& frame)
{
    auto at = std::find_if(m_recent.begin(), m_recent.end(),
                           [&](const LumivarVideoFrame& kept) { return kept.time >= frame.time - kEpsilon; });
    if (at != m_recent.end() && std::abs(at->time - frame.time) <= kEpsilon) {
        *at = frame;
    } else {
        m_recent.insert(at, frame);
    }
    // Keep those nearest the newest picture.
    while (m_recent.size() > kRecentFrames) {
        // The end further away in time goes. When 2.00 joins 1.68 to 1.96, 1.68 is dropped; while
        // stepping back, the latest ones go instead. The new picture, at distance 0, stays.
        if (std::abs(m_recent.front().time - frame.time) >= std::abs(m_recent.back().time - frame.time)) {
            m_recent.pop_front();
        } else {
            m_recent.pop_back();
        }
    }
}

// The signal lets the view drop the old picture at once, before another is decoded.
void LumivarPlayback::clearPicture()
{
    m_current = LumivarVideoFrame();
    emit frameChanged();
}

// Unforced reports come at least kProgressMs apart. A call 15 ms after the last report starts the
// timer for the other 25 ms, and calls made meanwhile are covered by it.
void LumivarPlayback::reportProgress(bool force)
{
    if (force || m_sinceProgress.elapsed() >= kProgressMs) {
        m_progressTimer->stop();
        m_sinceProgress.restart();
        report(&LumivarPlayback::progressChanged);
    } else if (!m_progressTimer->isActive()) { // the last position is reported as well
        m_progressTimer->start(int(kProgressMs - m_sinceProgress.elapsed()));
    }
}

// Queued, so listeners run after the calling method has finished and can call back into the
// player; reports arrive in the order they were made.
void LumivarPlayback::report(void (LumivarPlayback::*signal)())
{
    QMetaObject::invokeMethod(
        this, [this, signal] { (this->*signal)(); }, Qt::QueuedConnection);
}

// ---- settings and queries

void LumivarPlayback::setTrimsPlayMode(bool joined)
{
    if (m_trimsMode == joined) {
        return;
    }
    // Taken with the old timeline, because the same joined time can mean another place on the new
    // one.
    const double source = sourcePosition();
    m_trimsMode = joined;
    if (m_source) {
        const double sourceLength = m_source->length() > 0 ? m_source->length() : m_item->length();
        m_timeline = LumivarTimeline::of(*m_item, sourceLength, m_trimsMode);
        if (m_session || m_parked) {
            startSession(m_timeline.joinedOf(source));
        }
    }
}

void LumivarPlayback::setDecode(bool video, bool audio)
{
    if (m_decodeVideo == video && m_decodeAudio == audio) {
        return;
    }
    m_decodeVideo = video;
    m_decodeAudio = audio;
    if (m_item && (m_source || m_loading)) {
        // The decoders are chosen at opening: open again, keeping the place and the state.
        const double at = position();
        // Read before open(), which sets Stop; m_playWhenLoaded is set after it, since open()
        // clears that too.
        const State state = m_state;
        open(m_item);
        m_position = at;
        m_playWhenLoaded = state == State::Play;
    }
}

void LumivarPlayback::setSilent(bool silent)
{
    m_silent = silent;
    applyVolume();
}

void LumivarPlayback::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    applyVolume();
}

void LumivarPlayback::applyVolume()
{
    // m_volume is kept while silent, so ending the silence brings it back; 75 becomes 0.75.
    m_audio->setVolume(m_silent ? 0.0 : m_volume / 100.0);
}

void LumivarPlayback::setDisplaySizes(const QSize& output, const QSize& original)
{
    // Workers read these sizes under the same lock, so they see both change together.
    std::lock_guard lock(m_displays->mutex);
    m_displays->output = output;
    m_displays->original = original;
}

// In play the clock gives the position, held within the timeline. While a target is awaited it is
// the stored m_position, so a seek shows its new place at once.
double LumivarPlayback::position() const
{
    if (m_state == State::Play && !m_awaiting && m_session) {
        return std::clamp(m_clock.now(), 0.0, joinedLength());
    }
    return m_position;
}

double LumivarPlayback::sourcePosition() const
{
    // Without sections, joined time and source time are the same.
    return m_timeline.segments().empty() ? position() : m_timeline.positionOf(position()).source;
}

double LumivarPlayback::length() const
{
    // The opened source comes before the record, whose length serves until there is a source or
    // when that gives none.
    if (m_source && m_source->length() > 0) {
        return m_source->length();
    }
    return m_item ? m_item->length() : 0.0;
}

double LumivarPlayback::joinedLength() const
{
    return m_timeline.segments().empty() ? length() : m_timeline.length();
}

bool LumivarPlayback::hasVideo() const
{
    return m_source && m_decodeVideo && m_source->videoStream() >= 0;
}

// A replacement counts as sound even when the file has no audio stream.
bool LumivarPlayback::hasAudio() const
{
    return m_source && m_decodeAudio && (m_source->audioStream() >= 0 || m_replacement);
}

bool LumivarPlayback::usesAudioDevice() const
{
    return !m_audio->isNull();
}

double LumivarPlayback::soundPlayed() const
{
    return m_audio->playedSeconds();
}
