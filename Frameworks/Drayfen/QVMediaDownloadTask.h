#pragma once

#include "Drayfen/MediaDownloadTaskStatus.h"
#include "Drayfen/QVMediaSniffingResult.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class MediaDownloadTaskObserver;
class QVMediaDownloadTaskDispatcher;
struct DrayfenTaskInternals;

// One link the engine analyses and downloads. Made by the dispatcher and held by shared_ptr (the
// dispatcher, the downloading list's nodes). Used on the GUI thread only: the fields change there
// and the observers are called there. pause, resume, retry and cancel ask the dispatcher that
// made the task; once it is gone they do nothing.
class QVMediaDownloadTask {
public:
    ~QVMediaDownloadTask();
    QVMediaDownloadTask(const QVMediaDownloadTask&) = delete;
    QVMediaDownloadTask& operator=(const QVMediaDownloadTask&) = delete;

    QString pageUrl() const { return m_pageUrl; }
    QString mediaTitle() const { return m_mediaTitle; }
    // Bytes; below 1 while unknown.
    int64_t mediaSize() const { return m_mediaSize; }
    int64_t downloadedSize() const { return m_downloadedSize; }
    // Bytes per second.
    int64_t downloadSpeed() const { return m_downloadSpeed; }
    MediaDownloadTaskStatus downloadStatus() const { return m_downloadStatus; }
    // The "Contents" bits asked for.
    int32_t downloadContent() const { return m_downloadContent; }
    // The finished file (or where it will be once finished).
    QString targetFileName() const { return m_targetFileName; }
    QString mediaSubtitle() const { return m_mediaSubtitle; }
    QString mediaIcon() const { return m_mediaIcon; }
    QString mediaThumbnail() const { return m_mediaThumbnail; }
    // Lines of the format being fetched; 0 unknown.
    int32_t mediaQuality() const { return m_mediaQuality; }
    // Lines asked for; DrayfenConstants::kNoExpectMediaQuality when none was.
    int32_t expectMediaQuality() const { return m_expectMediaQuality; }
    // Empty when the task is not part of a playlist.
    QString playlistName() const { return m_playlistName; }
    QString playlistUUID() const { return m_playlistUUID; }
    int32_t indexInPlaylist() const { return m_indexInPlaylist; }
    const std::optional<QVMediaSniffingResult>& sniffingResult() const { return m_sniffingResult; }
    // Names the task's core log ("<logFileID>-core.log").
    QString logFileID() const { return m_logFileID; }
    // Whether the subtitles asked for were found.
    bool matchSubtitle() const { return m_matchSubtitle; }

    // Whether the page's host is `domain` or ends with "." + `domain` (case-insensitive); a
    // mere substring never matches.
    bool isSiteof(const QString& domain) const;
    static bool isHostOfSite(const QString& host, const QString& domain);

    // Not owned; added once. Read at each delivery.
    void addObserver(MediaDownloadTaskObserver* observer);
    void removeObserver(MediaDownloadTaskObserver* observer);
    QList<MediaDownloadTaskObserver*> observers() const { return m_observers; }

    // 0, 1 → 2 and 4, 5 → 6.
    void pause();
    // 2 → 0 and 6 → 4.
    void resume();
    // 3 → 0 and 7 → 4.
    void retry();
    // Stops the work and drops what was fetched: an analysis ends at 2, a download at 6 with its
    // size back to 0.
    void cancel();
    // The browser whose cookies the next run uses: "safari" means the desktop's default browser
    // when its cookies can be read; "firefox", "chromium" and "chrome" are taken as they are.
    void setBrowser(const QString& browser);
    QString browser() const { return m_browser; }

private:
    friend class QVMediaDownloadTaskDispatcher;
    QVMediaDownloadTask();
    // Hands the command to the dispatcher that made the task, while it lives and holds it.
    void ask(void (QVMediaDownloadTaskDispatcher::*command)(const std::shared_ptr<QVMediaDownloadTask>&));

    std::weak_ptr<QVMediaDownloadTaskDispatcher> m_dispatcher;
    QString m_pageUrl;
    QString m_mediaTitle;
    int64_t m_mediaSize = 0;
    int64_t m_downloadedSize = 0;
    int64_t m_downloadSpeed = 0;
    MediaDownloadTaskStatus m_downloadStatus = MediaDownloadTaskWaitingForAnalysis;
    int32_t m_downloadContent = 0;
    QString m_targetFileName;
    QString m_mediaSubtitle;
    QString m_mediaIcon;
    QString m_mediaThumbnail;
    int32_t m_mediaQuality = 0;
    int32_t m_expectMediaQuality = 0;
    QString m_playlistName;
    QString m_playlistUUID;
    int32_t m_indexInPlaylist = 0;
    std::optional<QVMediaSniffingResult> m_sniffingResult;
    QString m_logFileID;
    bool m_matchSubtitle = false;
    QString m_browser;
    QList<MediaDownloadTaskObserver*> m_observers;
    std::unique_ptr<DrayfenTaskInternals> m_internals;
};
