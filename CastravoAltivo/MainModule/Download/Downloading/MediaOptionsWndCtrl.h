#pragma once

#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaSniffingResult.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class MGCheckButton;
class MGHoverButton;
class MGPullDownButton;

class QLabel;
class QTableWidget;
class QVMediaDownloadTask;
class QVMediaDownloadTaskDispatcher;
class SpinnerIndicator;

// The modal options dialog for one video link: while it is open the engine analyses the page,
// then it offers the page's resolutions, one audio choice (MP3, 320 kbps) and the subtitle
// languages. The caller reads the choice through the getters and starts `curTask`. Results are
// cached in "VideoInfos.plist" of the application's private cache folder, keyed by page address,
// as plain values; a cached entry serves only when the engine completes without a result and is
// never rewritten. The answer is 1 Download, 0 the close box, -1 an analysis that failed or gave
// nothing usable. The engine's late messages after closing change nothing. GUI thread; the cache
// is guarded by one process-wide lock.
class MediaOptionsWndCtrl : public QObject, public MediaDownloadTaskObserver {
    Q_OBJECT
public:
    // Not owned; it outlives the dialog.
    explicit MediaOptionsWndCtrl(QVMediaDownloadTaskDispatcher* dispatcher, QObject* parent = nullptr);
    ~MediaOptionsWndCtrl() override;

    int64_t showModalWithURL(const QString& url, const QString& browser);
    // Builds the window and starts the analysis without running it (showModalWithURL does both).
    void loadWindow(const QString& url, const QString& browser);

    int64_t getVideoResolution() const;
    QString getVideoFormat() const;
    QString getSubtitleCode() const;
    bool isAutoDownload() const;
    const std::shared_ptr<QVMediaDownloadTask>& curTask() const { return m_curTask; }
    const std::optional<QVMediaSniffingResult>& snifferResult() const { return m_snifferResult; }
    void setSnifferResult(const std::optional<QVMediaSniffingResult>& result) { m_snifferResult = result; }
    QStringList resolutionArray() const { return m_resolutionArray; }
    int64_t tableViewCheckIndex() const { return m_tableViewCheckIndex; }
    int64_t tableViewAudioCheckIndex() const { return m_tableViewAudioCheckIndex; }
    bool isWinClose() const { return m_isWinClose; }

    // Helpers.
    static QString formatName(uint32_t fourCC);
    // The offered resolutions, highest first: candidates below 240 lines are left out, and those
    // without a size get the engine's estimate for the duration (left out when it is 0).
    static QStringList sortResolutionArray(QVMediaSniffingResult& result);
    // The row nearest to 720 lines, the first among equally near; 0 for an empty list.
    static int64_t select720PResolution(const QStringList& resolutions);
    // "%.1fMB" of (bit rate / 8) × duration / 1024.
    static QString audioSizeText(const QString& bitrate, int64_t duration);
    int64_t mediaSizeWithQuality(int32_t resolution) const;
    uint32_t mediaFormatWithQuality(int32_t resolution) const;
    // The shown name of a container code: "MP4" for "mp4v", else upper case.
    static QString containerDisplayName(uint32_t fourCC);

    // The analysis cache; `url` empty or the cache switched off read nothing and write nothing.
    static QString videoInfosPath();
    static bool isCacheSnifferVideoInfo();
    static std::optional<QVMediaSniffingResult> readMediaInfo(const QString& url);
    // False when the entry exists already or the write failed.
    static bool saveMediaInfo(const QString& url, const QVMediaSniffingResult& result);

    // Actions.
    void clickDownload();
    void clickYouTubeAutoMode(bool checked);
    void selectVideoRow(int row);
    void selectAudioRow(int row);
    void closeWindowWithCode(int code);

    // MediaDownloadTaskObserver.
    void mediaDownloadSniffingDidStarted(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* task) override;
    void mediaDownloadSniffingDidFailed(QVMediaDownloadTask* task, const QString& error) override;

    // Parts, for tests and the gallery.
    ModalRunDialog* window() const { return m_window; }
    QTableWidget* videoTable() const { return m_tvVideoSelect; }
    QTableWidget* audioTable() const { return m_tblvAudioSelect; }
    MGCheckButton* subtitleCheck() const { return m_chkBtnSubtitle; }
    MGPullDownButton* languageButton() const { return m_pullBtnLanguage; }
    MGCheckButton* defaultCheck() const { return m_chkDefault720P; }
    MGHoverButton* downloadButton() const { return m_btnDownload; }
    SpinnerIndicator* busyIndicator() const { return m_busyIndicator; }
    QLabel* titleLabel() const { return m_lblMediaTitle; }
    QLabel* durationLabel() const { return m_lblMediaDuration; }
    // Shows the analysis result as a finished analysis does (for tests and the gallery).
    void showResult();

private:
    void buildWindow();
    void loadMediaFinish(int code);
    void reloadTables();
    void selectSubtitleCodes();
    void startAnimation();
    void stopAnimation();

    QVMediaDownloadTaskDispatcher* m_dispatcher = nullptr;
    QPointer<ModalRunDialog> m_window;
    QLabel* m_lblMediaTitle = nullptr;
    QLabel* m_lblMediaDuration = nullptr;
    QTableWidget* m_tvVideoSelect = nullptr;
    QTableWidget* m_tblvAudioSelect = nullptr;
    MGCheckButton* m_chkBtnSubtitle = nullptr;
    MGPullDownButton* m_pullBtnLanguage = nullptr;
    SpinnerIndicator* m_busyIndicator = nullptr;
    MGCheckButton* m_chkDefault720P = nullptr;
    MGHoverButton* m_btnDownload = nullptr;
    bool m_isWinClose = false;
    int m_code = 0;
    QString m_url;
    QString m_browser;
    QStringList m_resolutionArray;
    QStringList m_bitrateArray{QStringLiteral("320")};
    int64_t m_tableViewCheckIndex = -1;
    int64_t m_tableViewAudioCheckIndex = -1;
    std::shared_ptr<QVMediaDownloadTask> m_curTask;
    std::optional<QVMediaSniffingResult> m_snifferResult;
};
