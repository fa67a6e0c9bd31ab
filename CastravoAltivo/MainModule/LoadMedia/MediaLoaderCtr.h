#pragma once

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "MainModule/LoadMedia/IImageLoader.h"
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"
#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "Questrel/QVLoadingInfo.h"
#include "Questrel/QVMediaLoaderDelegate.h"

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class IM_MediaItem;
class QVMediaRepair;
class QWidget;

// The extension lists, filled on the first use of the sheet (lower case, no dot).
extern QStringList g_VideoTypeArray;
extern QStringList g_AudioTypeArray;
extern QStringList g_ImageTypeArray;
extern QStringList g_TypeArray;

// Whether `path` is a DVD folder: a folder of more than 2 entries holding "VIDEO_TS.IFO", or one
// whose "VIDEO_TS" subfolder holds at least 3 entries and that file.
bool IsDVDFolder(const QString& path);

// The media loader sheet: the one way files, folders, disc folders and disc images enter a list.
// A caller makes one, sets its delegate and calls runSheetForWindow; the sheet sorts the paths,
// repairs damaged disc files, hands the run to the shared loader through MediaLoadQueue and shows
// its progress as a window-modal sheet over the caller's window. Every run of load types 0 to 14
// ends with exactly one importFileDidEnd. Nothing here waits in a nested event loop except the
// open panel and the commercial-disc notice, which are modal runs. GUI thread only.
class MediaLoaderCtr : public QObject, public QVMediaLoaderDelegate, public IImageLoaderDelegate {
    Q_OBJECT
public:
    // What the open panel offers for a load type.
    struct OpenPanelOptions {
        QString startFolder;
        bool canChooseDirectories = true;
        bool allowsMultipleSelection = false;
        QStringList allowedFileTypes; // empty: every file
        QString prompt;
    };
    // Answers the chosen paths, or none when the panel was cancelled.
    using FileChooser = std::function<std::optional<QStringList>(QWidget* parent, const OpenPanelOptions& options)>;
    // Repairs one disc file into `dst`; true on success. Runs on the repair thread; `progress`
    // takes the percentage of the file, `stop` turns true when the user cancels.
    using VOBRepairer = std::function<bool(const QString& src, const QString& dst,
                                           const std::function<void(double)>& progress, const std::atomic<bool>& stop)>;

    explicit MediaLoaderCtr(QObject* parent = nullptr);
    ~MediaLoaderCtr() override;

    MediaLoaderCtrDelegate* delegate() const { return m_delegate; }
    void setDelegate(MediaLoaderCtrDelegate* delegate) { m_delegate = delegate; }
    bool allowAvchd() const { return m_allowAvchd; }
    void setAllowAvchd(bool allow) { m_allowAvchd = allow; }
    QString strLoadType() const { return m_strLoadType; }
    void setStrLoadType(const QString& label) { m_strLoadType = label; }

    // Starts a run of `type` (0 to 14) over `paths`, or over the open panel's choice for the
    // panel types. Returns at once; the result comes through the delegate. Refused, and logged,
    // while this sheet has a run.
    void runSheetForWindow(QWidget* parentWindow, int32_t type, const QStringList& paths = {});
    void runSheetForWindow(QWidget* parentWindow, int32_t type, const QList<std::shared_ptr<MediaAdderInfo>>& items);
    bool isRunning() const { return m_running; }
    int32_t importType() const { return m_importType; }

    // The progress window and its parts.
    QDialog* window() const { return m_window; }
    MGHoverButton* cancelButton() const { return m_closeBtn; }
    MGProgressIndicator* progressIndicator() const { return m_progress; }
    QLabel* importTitleLabel() const { return m_lblImportTitle; }
    QLabel* mediaTitleLabel() const { return m_lblMediaTitle; }
    QLabel* startTitleLabel() const { return m_lblStartTitle; }
    LoadDVDPreferencesWndCtrl* loadDVDPreferences() const { return m_loadDVDPreferences; }
    void cancelButtonClick();

    // Extension lists, tests and rules.
    static void initializeTypeArrays();
    static bool isMediaFile(const QString& path, const QStringList& filterArray);
    static bool isShouldAcceptDragWithType(int32_t type, const QStringList& paths);
    static bool isShouldAcceptDragWithType(int32_t type, const QList<std::shared_ptr<MediaAdderInfo>>& items);
    static OpenPanelOptions openPanelOptionsForType(int32_t type);
    // The name of the codec of the item's chosen video or audio stream that libavcodec has no
    // decoder for; empty when every chosen stream can be decoded.
    static QString undecodableCodec(const IM_MediaItem& item);
    static bool isRiskCode(const IM_MediaItem& item) { return !undecodableCodec(item).isEmpty(); }
    // The size bucket of a usage label ("_0-10M" ... "_4G+", "_0").
    static QString sizeSuffix(int64_t bytes);
    // The usage label of one failed file; empty without a load-type label.
    static QString failedFileUsageLabel(const QString& loadTypeLabel, const QString& path, int64_t size,
                                        const QStringList& audioTypes);
    // The failure list message: its text, its height (width 600), and which box to show.
    enum class FailureBox { List, None, DRM };
    struct FailureReport {
        QString text;
        double height = 0;
        FailureBox box = FailureBox::List;
    };
    static FailureReport failureReport(const QVariantList& failed, const std::function<QString(QString)>& displayName);
    // The region tool's answer: disc and user masks when the text holds them.
    static std::optional<std::pair<int, int>> regionMasks(const QString& output);
    static bool regionsMismatch(int discMask, int userMask);
    // Whether `path` lies under `mountPoint`, by whole path components.
    static bool isPathOnVolume(const QString& path, const QString& mountPoint);

    // Disc repair.
    static QString getTmpVOBRepairPath();
    static QString getRepairVOBPath(const QString& source);
    // Swaps earlier repaired copies into `paths` while their sources keep the size and time they
    // had when repaired; answers the positions that still need repair (stale copies are removed).
    static QList<int> replaceRepairedMediaFiles(QStringList& paths);
    // Notes the size and modification time of `source` beside its repaired copy.
    static bool recordRepairSource(const QString& source, const QString& copy);
    // Items loaded from repaired copies keep their copies for as long as they live.
    static void noteRepairCopiesInUse(const QList<std::shared_ptr<IM_MediaItem>>& items);
    // At quit: the copies no live item was loaded from. At start: copies older than `days`.
    static void removeUnusedRepairCopies();
    static void removeRepairCopiesOlderThan(int days);
    // The bar's value for `percent` of the current file of the batch.
    static double repairProgressValue(double percent, uint32_t totalCount, int32_t totalProgress);
    static std::atomic<uint32_t> g_iVobTotalCount;
    static std::atomic<int32_t> g_iVobTotalProgress;
    bool isRepairing() const { return m_vobRepairing; }
    // Pre-converts "qsv" files with the Flarnix tool; blocks while the tool runs, so call it from
    // a worker thread.
    static void Flarnix(QStringList& paths);

    // Replaceable parts, for tests: the open panel, the camcorder import, the image loader, the
    // region tool and the repair of one file. Null restores the default.
    static void setFileChooser(FileChooser chooser);
    static void setAVCHDHandler(IAVCHDFolderHandler* handler);
    static void setImageLoaderFactory(std::function<std::unique_ptr<IImageLoader>()> factory);
    static void setRegionToolPath(const QString& path);
    static QString regionToolPath();
    static void setVOBRepairer(VOBRepairer repairer);

signals:
    // The region tool ended (or was ended) for `path`; for tests and logs.
    void regionToolFinished(const QString& path, const QString& output);
    // A repair batch began the file at `position`.
    void repairFileStarted(int position);

protected:
    // Loader messages (GUI thread).
    void mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo& info) override;
    void mediaLoaderDidStartAnalysisDVD(QVMediaLoader*, const QVLoadingInfo& info) override;
    void mediaLoaderDidStartLoadFile(QVMediaLoader*, const QVLoadingInfo& info) override;
    QString mediaLoaderLoadPathForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo& info) override;
    QString mediaLoaderMediaNameForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo& info) override;
    bool mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(QVMediaLoader*, const QVLoadingInfo& info) override;
    QList<std::shared_ptr<IM_MediaItem>>
    mediaLoaderItemsShouldLoadFromItems(QVMediaLoader*, const QList<std::shared_ptr<IM_MediaItem>>& items,
                                        const QVLoadingInfo& info) override;
    bool mediaLoaderShouldAnalysisWhenLoadDVD(QVMediaLoader*) override { return true; }
    void mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info) override;
    void imageLoaderDidStartLoad(IImageLoader*) override;
    void imageLoaderDidEndLoad(IImageLoader*, const QVariantMap& userInfo) override;

public:
    // The path question alone, for tests.
    QString loadPathForFile(const QString& file) { return mediaLoaderLoadPathForFile(nullptr, file, {}); }
    QList<std::shared_ptr<IM_MediaItem>> itemsShouldLoad(const QList<std::shared_ptr<IM_MediaItem>>& items, bool isDVD);

private:
    void buildWindow();
    void beginRun(QWidget* parentWindow, int32_t type, const QStringList& paths,
                  const QList<std::shared_ptr<MediaAdderInfo>>& items);
    void startRun(QWidget* parentWindow, int32_t type, const QStringList& paths);
    void loadWithOpenPanel();
    void loadFilesWithType(int32_t type, const QStringList& paths);
    void loadImages(const QStringList& paths);
    void checkRegionsThenRepair(QStringList collection, QStringList folders);
    void repairThenLoad(QStringList collection);
    void performLoadFiles(const QStringList& paths);
    void enqueueRun(const QStringList& files, bool isDVD);
    void sendDelegateResult(const QVariantList& result = {}, const QVariantList& cancelFiles = {});
    void runDVDWarnIngAlert();
    QString getDisplayName(const QString& path) const;
    bool isAVCHDFolder(const QString& path) const;

    // Disc branch.
    void loadDVD(const QString& path);
    void startLoadDVD(const QString& path);
    void loadISO(const QString& path);
    void runRegionTool(const QString& path, std::function<void(bool finished, const QString& output)> then);

    // End of a run.
    void showProgressSheet();
    void hideProgressSheet();
    void endDiscAsOneItem(const QVLoadingInfo& info);
    void endGeneralLoad(const QVLoadingInfo& info);
    void reportFailures(const QVariantList& failed, std::function<void()> then);
    void finishWithItems(QList<std::shared_ptr<IM_MediaItem>> items, const QVariantList& cancelFiles);
    void showFailureList(const QVariantList& failed, const QString& discPath);
    void sendFailedEvents(const QVariantList& failed);
    void failureSheetDidEnd(int code);

    // Repair.
    void showVOBRepairAlert(QStringList collection, const QList<int>& positions);
    void doRepairVOBFileOnMainProgress(double percent);
    void repairBatchEnded(QStringList collection);
    void joinRepairThread();

    MediaLoaderCtrDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_parentWnd;
    int32_t m_importType = 0;
    QStringList m_sourcePaths;
    QList<std::shared_ptr<MediaAdderInfo>> m_sourceItems;
    bool m_running = false;
    bool m_allowAvchd = true;
    bool m_commercialDVDFlag = true;
    QString m_strLoadType;
    uint64_t m_requestId = 0;
    std::unique_ptr<IImageLoader> m_imageLoader;
    QPointer<QProcess> m_regionTool;
    QPointer<LoadDVDPreferencesWndCtrl> m_loadDVDPreferences;
    QString m_lastDVDPath;

    // Repair state shared with the batch thread.
    std::atomic<bool> m_vobRepairing{false};
    std::atomic<bool> m_vobRepairCanceled{false};
    std::mutex m_repairMutex;
    std::shared_ptr<QVMediaRepair> m_mediaRepair; // guarded by m_repairMutex
    std::thread m_repairThread;

    QPointer<QDialog> m_window;
    // The window goes with the caller's window when that one is destroyed first.
    QPointer<BackgroundView> m_bgView;
    QPointer<MGProgressIndicator> m_progress;
    QPointer<MGHoverButton> m_closeBtn;
    QPointer<QLabel> m_lblImportTitle;
    QPointer<QLabel> m_lblMediaTitle;
    QPointer<QLabel> m_lblStartTitle;
};
