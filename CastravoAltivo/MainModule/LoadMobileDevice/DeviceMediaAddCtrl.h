#pragma once

#include "Questrel/QVMediaLoaderDelegate.h"
#include "Questrel/ThumbnailTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>

class IM_MediaItem;
class MGHoverButton;
class MediaLoadQueue;
class ModalRunDialog;
class QLabel;
class QVMobileDeviceItem;
class ThinProgressView;

// The small modal "Adding Files" window that copies the phone's selected videos to the computer,
// asks for their thumbnails, loads the copies through the media load queue and hands the loaded
// items to its delegate. Files that were not copied or not loaded are listed in a failure report
// the user closes with "OK"; what did load is still handed over. Cancel ends the run at once with
// no result: the copy under way finishes (its temporary file is the device layer's), no further
// file is copied and the load is withdrawn.
//
// Threads: the window, the 50 ms progress timer, the loader's and the thumbnail service's answers
// run on the GUI thread; the copies and the wait for the load run on one pool worker, which
// reports to the GUI thread only through queued calls and never waits for it. The worker's shared
// state (the loaded count last, the items, the failures) is written under one mutex and lives
// as long as the worker needs it, also after the window is gone.
class DeviceMediaAddCtrl : public QObject, public QVMediaLoaderDelegate, public ThumbnailTarget {
    Q_OBJECT
public:
    // Told on the GUI thread; not owned.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void deviceMediaDidExportFinish(DeviceMediaAddCtrl* window) = 0;
    };
    // How a usage event is sent (GaCollectManager by default).
    using Collect = std::function<void(const QString& category, const QString& action, const QString& label)>;

    static constexpr int kWidth = 460;
    static constexpr int kHeight = 150;
    static constexpr int kTimerIntervalMs = 50;
    // The copies fill 90 % of the bar; the load's wait takes the rest.
    static constexpr double kCopyShare = 0.9;
    static constexpr int kThumbnailWidth = 240;
    static constexpr int kThumbnailHeight = 135;
    // The report names at most this many files.
    static constexpr int kReportedNames = 3;

    // `queue` null: MediaLoadQueue::share().
    explicit DeviceMediaAddCtrl(MediaLoadQueue* queue = nullptr, QObject* parent = nullptr);
    ~DeviceMediaAddCtrl() override;

    void setDelegate(Delegate* delegate) { m_delegate = delegate; }
    void setStrLoadType(const QString& type) { m_strLoadType = type; }
    QString strLoadType() const { return m_strLoadType; }
    void setCollect(Collect collect) { m_collect = std::move(collect); }

    // Copies the selected videos of the item's album and runs the window modally; 1 when the
    // result was handed over, 0 on Cancel.
    int runModal(const std::shared_ptr<QVMobileDeviceItem>& item, const QRect& parentRect);
    // The loaded items handed over.
    QList<std::shared_ptr<IM_MediaItem>> getNeedAddItem() const;
    // The failure entries of the last run: the loader's, then the files that were not copied.
    QVariantList loadFailedFiles() const;

    // The button's action, by the window's phase: Cancel while working, OK after a failure report.
    void clickCancel();
    bool isWorking() const { return m_working; }

    ModalRunDialog* window();
    QLabel* titleLabel() const { return m_lblTitle; }
    QLabel* percentLabel() const { return m_lblPercent; }
    QLabel* failureLabel() const { return m_lblFailure; }
    ThinProgressView* progressBar() const { return m_progress; }
    MGHoverButton* button() const { return m_button; }
    // Every bar value shown, in order (tests follow the bar through it).
    std::function<void(double value)> onProgress;

    // The bar for the file with `base` and `share` at `percent` of its copy.
    static double progressValue(double base, double share, int percent);
    // The report of `failures` (dictionaries with "name" or "FileNameID").
    static QString failureReportText(const QVariantList& failures);
    // The usage labels of the failure entries that carry a "name".
    static QStringList usageLabels(const QString& loadType, const QVariantList& failures);
    // The same against a given audio extension list.
    static QStringList usageLabels(const QString& loadType, const QVariantList& failures,
                                   const QStringList& audioTypes);

    // QVMediaLoaderDelegate
    void mediaLoaderDidEndLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override;
    // ThumbnailTarget
    void onThumbnailEnd(const QString& path, int64_t time, int64_t programID) override;
    void onThumbnailEndForMedia(const QString& mediaPath, const QString& path, int64_t time,
                                int64_t programID) override;

private:
    struct State;

    void windowDidLoad();
    void exportDeviceMedia();
    void updateExportProgress();
    void refreshProgressView(int percent);
    void setTitleFor(int index, int count, const QString& devicePath);
    void requestThumbnail(const QString& path);
    void startLoad(const QStringList& files);
    void loadEnded(const QList<std::shared_ptr<IM_MediaItem>>& items, const QVariantList& failures);
    void exportFinished();
    void finishLoading();
    void handOver();

    MediaLoadQueue* m_queue;
    std::shared_ptr<State> m_state;
    std::shared_ptr<QVMobileDeviceItem> m_item;
    uint64_t m_platform = 0;
    uint64_t m_requestId = 0;
    QString m_strLoadType;
    Collect m_collect;
    Delegate* m_delegate = nullptr;
    bool m_working = false;
    QRect m_parentRect;

    QPointer<ModalRunDialog> m_window;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblPercent = nullptr;
    QLabel* m_lblFailure = nullptr;
    ThinProgressView* m_progress = nullptr;
    MGHoverButton* m_button = nullptr;
    QTimer m_timer;
};
