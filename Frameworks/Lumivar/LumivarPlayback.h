#pragma once

#include "Lumivar/LumivarClock.h"
#include "Lumivar/LumivarSession.h"
#include "Lumivar/LumivarTimeline.h"
#include "Lumivar/LumivarVideoFrame.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>

class IM_MediaItem;
class LumivarAudioOutput;
class LumivarSource;
class QThreadPool;
struct AVFrame;
class QTimer;

// The playback engine behind every player: opens an item in the background, runs sessions,
// keeps the clock, presents the picture that is due and steps and seeks exactly. No widgets:
// the views read `currentFrame` when `frameChanged` fires.
//
// Threads: a GUI-thread object. Its signals are emitted on the GUI thread only, and the
// reports (started, progressChanged, stopped, loaded) always from the event loop, never from
// inside the call that caused them, in the order start, progress, stop. `open` may be called
// from any thread.
class LumivarPlayback : public QObject {
    Q_OBJECT
public:
    enum class State { Stop, Play, Pause };

    explicit LumivarPlayback(QObject* parent = nullptr);
    ~LumivarPlayback() override;

    // Opens `item` (null closes). Any earlier open that has not finished is forgotten: its result
    // is dropped when it comes. Exactly one `loaded` follows each open.
    void open(std::shared_ptr<IM_MediaItem> item);
    // Opens a file by its path, from any thread.
    void openPath(const QString& path);
    std::shared_ptr<IM_MediaItem> item() const { return m_item; }
    bool isLoading() const { return m_loading; }
    bool isLoaded() const { return m_source != nullptr; }
    // Nothing asked for is still on its way: no open, no seek, step or new edits waiting for
    // their picture.
    bool isSettled() const { return !m_loading && !m_awaiting && m_stepsPending == 0 && !m_refiltering; }

    // Modes, read at the next open or seek.
    void setTrimsPlayMode(bool joined);
    bool trimsPlayMode() const { return m_trimsMode; }
    void setDecode(bool video, bool audio);
    bool decodesVideo() const { return m_decodeVideo; }
    void setDual(bool dual) { m_dual = dual; }
    // With false, opening starts at 0 rather than at the item's trimBegin.
    void setNeedsSettingPlayTime(bool needs) { m_needsSettingPlayTime = needs; }
    // The edited picture at the item's output resolution (when it has one) instead of its own size.
    void setUseOutputResolution(bool use) { m_useOutputResolution = use; }
    void setRepeat(bool repeat) { m_repeat = repeat; }
    bool repeat() const { return m_repeat; }
    void setSilent(bool silent);
    bool isSilent() const { return m_silent; }
    void setVolume(int volume); // 0 to 100
    int volume() const { return m_volume; }
    void setSeeking(bool seeking) { m_seeking = seeking; }
    bool isSeeking() const { return m_seeking; }
    // Filters only the view shows, after the edits (read at the next `updateItem`).
    void setViewFilter(const QString& filter) { m_viewFilter = filter; }
    const QString& viewFilter() const { return m_viewFilter; }
    // Where the pictures go, so they are scaled once on the decoding thread.
    void setDisplaySizes(const QSize& output, const QSize& original);

    State state() const { return m_state; }
    void play();
    void pause();
    void resume();
    void stop();
    void forward();
    void backward();
    void seekJoined(double seconds);
    void seekSource(double seconds);
    // Re-reads the item's sections (and edits), keeping the position where it can. A picture that
    // is not playing is filtered again as it is, without decoding again; a playing one changes at
    // the next frame. Edits the graph refuses show the last edits that could be shown (see
    // `editError`).
    void updateItem();
    // Sound played instead of the item's own (null: its own again), as the conversion lays a
    // replacement under the output: from the play timeline's start, with the item's volume, padded
    // with silence to the end. Playing goes on at the same place. Dropped when another item opens.
    void setReplacementAudio(std::unique_ptr<LumivarSource> source, const QString& path);
    QString replacementAudioPath() const { return m_replacementPath; }
    // Opens the item again (its stream choice changed) and comes back to the same source time,
    // playing when it played.
    void reopenKeepingPlace();

    double position() const;       // joined seconds
    double sourcePosition() const; // source seconds
    double length() const;         // the source's seconds
    double joinedLength() const;   // the timeline's seconds (the source's outside trim-joined mode)
    QSize outputSize() const { return m_outputSize; }
    bool hasVideo() const;
    bool hasAudio() const;
    const LumivarTimeline& timeline() const { return m_timeline; }

    // The picture on screen (null images before the first).
    const LumivarVideoFrame& currentFrame() const { return m_current; }
    // Audio-video offsets seen while playing: the shown picture's time minus the clock, seconds.
    double lastOffset() const { return m_lastOffset; }
    int droppedFrames() const { return m_dropped; }
    // Sound goes to a device (else a null output keeps the time).
    bool usesAudioDevice() const;
    // Seconds of sound the output has played in this session.
    double soundPlayed() const;
    uint64_t presentedFrames() const { return m_presented; }
    // Sessions started: each decodes from a key frame.
    uint64_t sessionsStarted() const { return m_sessionCount; }
    // Why the picture on screen shows the last edits that could be shown instead of the item's
    // (libavfilter's reason); empty when it shows the item's own.
    QString editError() const { return m_current.editError; }

signals:
    void loaded(const QString& error); // empty: success
    void started();
    void progressChanged();
    void stopped();
    void frameChanged(); // currentFrame changed (or was cleared)

private:
    struct Loaded;
    void startOpen(std::shared_ptr<IM_MediaItem> item, const QString& path);
    void finishOpen(uint64_t request, std::shared_ptr<Loaded> result);
    void startSession(double joined, size_t cacheFrames = 0);
    void endSession();
    // The session ends and the picture stays at `joined`; the next play, step or resume starts one there.
    void park(double joined);
    // Filters the picture on screen again with the current edits on a worker; false when it
    // cannot be (no decoded picture kept, or the sections no longer hold it). With `keepPlace`
    // the player parks at the picture.
    bool refilterShown(bool keepPlace);
    void finishRefilter(uint64_t request, std::shared_ptr<LumivarVideoFrame> result);
    void tick();
    void show(LumivarVideoFrame frame);
    void remember(const LumivarVideoFrame& frame);
    void clearPicture();
    void reportProgress(bool force);
    void report(void (LumivarPlayback::*signal)());
    void updateTimer();
    void handleEnd();
    double startPosition() const;
    void applyVolume();
    bool sessionVideoDone() const;

    std::shared_ptr<IM_MediaItem> m_item;
    std::shared_ptr<const LumivarEdits> m_edits;    // the item's edits as the pictures are made now
    std::shared_ptr<const LumivarEdits> m_lastGood; // those of the last picture shown
    std::unique_ptr<LumivarSource> m_source;
    std::unique_ptr<LumivarSource> m_replacement; // read by the session's threads while one runs
    QString m_replacementPath;
    std::unique_ptr<LumivarSession> m_session;
    std::shared_ptr<LumivarSession::DisplaySizes> m_displays;
    LumivarAudioOutput* m_audio = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_progressTimer = nullptr;
    QThreadPool* m_loader = nullptr;
    LumivarClock m_clock;
    LumivarTimeline m_timeline;
    QSize m_outputSize;
    QString m_viewFilter;

    uint64_t m_request = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelOpen;
    uint64_t m_sessionCount = 0;
    bool m_loading = false;
    bool m_playWhenLoaded = false;

    State m_state = State::Stop;
    bool m_trimsMode = false;
    bool m_decodeVideo = true;
    bool m_decodeAudio = true;
    bool m_dual = false;
    bool m_needsSettingPlayTime = true;
    bool m_useOutputResolution = false;
    bool m_repeat = false;
    bool m_silent = false;
    int m_volume = 100;
    bool m_seeking = false;

    // Presenting.
    LumivarVideoFrame m_current;
    std::deque<LumivarVideoFrame> m_recent; // recent pictures by time, for quick steps back
    double m_position = 0.0;                // joined seconds while not playing
    double m_target = -1.0;                 // a new session shows the picture of this time first
    bool m_awaiting = false;
    bool m_parked = false; // no session: the next one starts at m_position
    bool m_refiltering = false;
    bool m_refilterAgain = false; // edits changed while the picture was being filtered again
    uint64_t m_refilterRequest = 0;
    int m_stepsPending = 0;
    bool m_stepped = false; // pictures were stepped since the last pause: sound must catch up
    bool m_sessionPlayed = false;
    bool m_startReported = false; // this run from a stop has been reported as started
    double m_sessionEnd = 0.0;
    double m_lastOffset = 0.0;
    int m_dropped = 0;
    uint64_t m_presented = 0;
    QElapsedTimer m_sinceProgress;
    QElapsedTimer m_stall; // sound finished but the device reports nothing more played
    double m_stallClock = -1.0;
};
