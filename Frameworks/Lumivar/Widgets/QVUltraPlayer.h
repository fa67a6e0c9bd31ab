#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class IM_MediaItem;
class IM_Player;
class MediaCastDevice;
class QVUltraPlayerDelegate;
class QTimer;
class QWidget;

// One subtitle stream inside the opened stream, with the stream's own id.
struct QVUltraSubtitle {
    QString subtitleName;
    int32_t streamID = -1;
};

// The player window's stream player: plays a file or a disc title with its own sound and
// subtitle tracks, as it is (no edits). GUI thread; reports through QVUltraPlayerDelegate.
class QVUltraPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kPlayTypeLocal = 1;
    static constexpr int32_t kPlayTypeCast = 4;
    static constexpr int32_t kSourceTypeFile = 1;
    static constexpr int32_t kSourceTypeDvdTitle = 3;

    static constexpr int32_t kStatusOpening = 0;
    static constexpr int32_t kStatusPlaying = 3;
    static constexpr int32_t kStatusPaused = 4;
    static constexpr int32_t kStatusStopped = 5;
    static constexpr int32_t kStatusEnded = 6; // also after a failure

    // Runs on the GUI thread once the stream is probed: true when it can be played.
    using Completion = std::function<void(bool opened)>;

    explicit QVUltraPlayer(QObject* parent = nullptr);
    ~QVUltraPlayer() override;

    void setDelegate(QVUltraPlayerDelegate* delegate) { m_delegate = delegate; }
    QVUltraPlayerDelegate* delegate() const { return m_delegate; }
    // The device of a cast play (not owned; it outlives the play).
    void setCastDevice(MediaCastDevice* device) { m_castDevice = device; }

    // Opens `path` (source type 1) or title `programID` of the disc at `path` (source type 3).
    // Play type 4 casts, which nothing provides here: it fails at once with both error reports.
    void open(const QString& path, int32_t programID, int32_t playType, int32_t sourceType, Completion completion);

    int32_t playStatus() const { return m_status; }
    double duration() const;
    bool seekabled() const;
    bool videoEnabled() const;
    // The subtitle streams of the opened stream, in stream order.
    const QList<QVUltraSubtitle>& innerSubtitles() const { return m_subtitles; }
    std::shared_ptr<IM_MediaItem> mediaItem() const;

    // The picture's view, to be placed by the window; it follows its own size.
    QWidget* playView() const;
    double currentTime() const;

    bool play();
    void seek(double seconds); // reported by mediaPlayDidFinishSeek
    void pause();
    void resume();
    void stop();
    void close();
    void setVolume(int volume); // 0 to 100
    int volume() const;
    // The sound stream with the stream's own id.
    void setAudioStream(int32_t streamID);
    // An external file (any `streamID`), else the inner stream `streamID`, else (−1) none.
    void setSubtitleStream(int32_t streamID, const QString& file);
    // Writes the picture on screen as a JPEG file; false (nothing left behind) on failure.
    bool captureImage2File(const QString& path);

    void setHostWindowHandle(uintptr_t handle) { m_hostWindow = handle; }
    uintptr_t hostWindowHandle() const { return m_hostWindow; }
    void setBufferPath(const QString& path) { m_bufferPath = path; }
    QString bufferPath() const { return m_bufferPath; }

private:
    void report(const std::function<void(QVUltraPlayerDelegate&)>& message);
    void fail(const QString& error, bool cast);
    void probed(uint64_t request, std::shared_ptr<IM_MediaItem> item, const QString& error);
    void checkSeekDone();

    IM_Player* m_player = nullptr;
    QPointer<QWidget> m_host; // owns the picture's view; the window may take it as its child
    QVUltraPlayerDelegate* m_delegate = nullptr;
    MediaCastDevice* m_castDevice = nullptr;
    Completion m_completion;
    QList<QVUltraSubtitle> m_subtitles;
    int32_t m_status = kStatusStopped;
    uint64_t m_request = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelProbe;
    bool m_stopAsked = false;
    double m_seekTarget = -1.0;
    QTimer* m_seekWatch = nullptr;
    uintptr_t m_hostWindow = 0;
    QString m_bufferPath;
};
