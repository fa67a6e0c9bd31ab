#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

// Told of a finished thumbnail, on the GUI thread. A list registers itself with the queue and is
// told only while registered; the default does nothing.
class ThumbnailServerWraperDelegate {
public:
    virtual ~ThumbnailServerWraperDelegate() = default;
    virtual void getThumbnailPath(const QString& /*thumbnailPath*/, const QString& /*videoPath*/, int32_t /*videoID*/,
                                  int32_t /*typeID*/)
    {
    }
};

// The queue of thumbnail jobs for a separate thumbnail process, with a job timer, retries and the
// fan-out of each result to the registered lists. The process is never started here
// (establishConnection does nothing), so jobs only wait; the queue logic still runs as specified so
// that a process can be attached later. One instance (share()); GUI thread only, except
// thumbnailDidCapturedTo, which may come from any thread and continues on the GUI thread.
// Delegates are not owned: each clears itself before it goes.
class ThumbnailServerWraper : public QObject {
    Q_OBJECT
public:
    enum TypeID : int32_t { TypeDownloading = 0, TypeDownloaded = 1 };
    static constexpr int kTimeoutMs = 15000;
    static constexpr int kMaxTries = 3;

    struct Job {
        int32_t videoID = 0;
        QString videoPath;
        int32_t typeID = TypeDownloading;
        int32_t tries = 0;
    };
    // Made with the job timer and the test for a file; tests hand in their own.
    using TimerFactory = std::function<QTimer*(QObject* parent)>;

    static ThumbnailServerWraper& share();
    // A queue of its own, for tests.
    explicit ThumbnailServerWraper(QObject* parent = nullptr);
    ~ThumbnailServerWraper() override;

    void setTimerFactory(TimerFactory factory) { m_timerFactory = std::move(factory); }

    void setMediaFilePathForThumbnail(const QString& path, int32_t videoID, bool priority, int32_t typeID);
    void DownloadingFileForThumbnail(const QString& path, int32_t videoID, bool priority);
    void DownloadedFileForThumbnail(const QString& path, int32_t videoID, bool priority);

    // From the thumbnail process.
    void thumbnailDidConnected(const QString& serverName);
    void thumbnailDidCapturedTo(const QString& thumbnailPath, const QString& videoPath);
    void setClientLive() { m_blLive = true; }

    // The first waiting job's identifier or type when its path is `path`, else -1.
    int32_t videoPathForID(const QString& path) const;
    int32_t videoPathForTypeID(const QString& path) const;

    void terminateThumbnailProc();
    void stopProcess();
    void establishConnection() {}
    void selectVideoToThumbnail(bool next);
    void startThumbnailTimer();
    void stopThumbnailTimer();
    void doThumbnailtimeOut();

    void setDownloadingDelegate(ThumbnailServerWraperDelegate* delegate) { m_downloadingDelegate = delegate; }
    void setDownloadedDelegate(ThumbnailServerWraperDelegate* delegate) { m_downloadedDelegate = delegate; }
    void setRecodeDelegate(ThumbnailServerWraperDelegate* delegate) { m_recordDelegate = delegate; }
    void setConverterDelegate(ThumbnailServerWraperDelegate* delegate) { m_converterDelegate = delegate; }
    void setTransferDelegate(ThumbnailServerWraperDelegate* delegate) { m_transferDelegate = delegate; }
    ThumbnailServerWraperDelegate* downloadedDelegate() const { return m_downloadedDelegate; }

    const std::deque<Job>& waitingJobs() const { return m_arrThumbnail; }
    const std::optional<Job>& currentJob() const { return m_thumbnaliingDic; }
    bool isThumbnailing() const { return m_blThumbnailing; }
    bool isTimeout() const { return m_isTimeout; }
    QTimer* timer() const { return m_timer.data(); }

private:
    void connectThumbnailProcessToStart();
    void finishCapture(const QString& thumbnailPath, const QString& videoPath);

    std::deque<Job> m_arrThumbnail;
    std::optional<Job> m_thumbnaliingDic;
    bool m_isTimeout = false;
    bool m_blThumbnailing = false;
    bool m_blLive = false;
    QString m_serverName;
    QPointer<QTimer> m_timer;
    TimerFactory m_timerFactory;
    ThumbnailServerWraperDelegate* m_downloadingDelegate = nullptr;
    ThumbnailServerWraperDelegate* m_downloadedDelegate = nullptr;
    ThumbnailServerWraperDelegate* m_recordDelegate = nullptr;
    ThumbnailServerWraperDelegate* m_converterDelegate = nullptr;
    ThumbnailServerWraperDelegate* m_transferDelegate = nullptr;
};
