/*
 * Copies the selected videos from a device, has the local copies loaded and shows the progress in
 * a modal window. exportDeviceMedia starts a pool thread that copies file by file, posts the load
 * to the GUI thread and then waits on State until loadEnded has stored the answer. The worker does
 * not touch the window directly; it posts closures that are dropped after a cancel or the
 * controller's end. A run ends in clickCancel, or in exportFinished, which hands the items over at
 * once or first shows the failures.
 */
#include "MainModule/LoadMobileDevice/DeviceMediaAddCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Model/MediaTypeResource.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTexts.h"
#include "Platform/MainQueue.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/ThumbnailCenter.h"

#include "Devorin/IMobileDevice.h"
#include "Pocketrin/Utils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

using DeviceMediaTexts::filled;
using DeviceMediaTexts::localized;

const QString kCRLF = QStringLiteral("\r\n");
// Holds the device path in a failed copy's entry. The loader's entries use other keys, and
// failureReportText reads both kinds.
const QString kFileNameIDKey = QStringLiteral("FileNameID");

} // namespace

// What the worker and the GUI thread share; kept alive by both.
struct DeviceMediaAddCtrl::State {
    std::mutex mutex;
    // Notified when the load ends and when the run is cancelled.
    std::condition_variable wake;
    // Under the mutex: the load's answer, the loaded count written last.
    QList<std::shared_ptr<IM_MediaItem>> added;
    QVariantList loadFailures;
    QVariantList copyFailures;
    int loadedCount = 0;
    bool loadEnded = false;
    // The file being copied; the GUI timer reads its progress from here.
    std::shared_ptr<QVMediaNode> currentNode;

    // Set once and not taken back: the next run gets a new State instead of a cleared flag.
    std::atomic<bool> cancelled{false};
    // The part of the bar that belongs to one file, and in base the point where the current file's
    // part begins.
    std::atomic<double> share{0};
    std::atomic<double> base{0};
};

DeviceMediaAddCtrl::DeviceMediaAddCtrl(MediaLoadQueue* queue, QObject* parent)
    : QObject(parent), m_queue(queue ? queue : &MediaLoadQueue::share()), m_state(std::make_shared<State>())
{
    m_collect = [](const QString& category, const QString& action, const QString& label) {
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(category, action, label,
                                                                                    QString());
    };
    m_timer.setInterval(kTimerIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { updateExportProgress(); });
}

DeviceMediaAddCtrl::~DeviceMediaAddCtrl()
{
    // The worker is not waited for. It owns what it uses through shared pointers, leaves at its
    // next check of the flag, and its posted closures find the flag set.
    m_state->cancelled.store(true);
    m_state->wake.notify_all();
    ThumbnailCenter::defaultThumbnailCenter().removeTarget(this);
    // The queued request holds this object as owner, delegate and in its completion, so it must
    // not outlive it.
    if (m_requestId != 0) {
        m_queue->withdraw(m_requestId);
    }
    delete m_window.data();
}

ModalRunDialog* DeviceMediaAddCtrl::window()
{
    if (!m_window) {
        m_window = new ModalRunDialog(0);
        m_window->setObjectName(QStringLiteral("DeviceMediaAddWnd"));
        m_window->setFixedSize(kWidth, kHeight);
        // Closing the window is Cancel while the work runs and OK after the report.
        m_window->onCloseBox = [this] { clickCancel(); };
        m_lblTitle = new QLabel(m_window);
        m_lblTitle->setGeometry(20, 24, kWidth - 40, 20);
        m_lblTitle->setTextFormat(Qt::PlainText);
        m_progress = new ThinProgressView(m_window);
        m_progress->setGeometry(20, 58, kWidth - 90, 4);
        m_lblPercent = new QLabel(m_window);
        m_lblPercent->setGeometry(kWidth - 62, 50, 42, 20);
        m_lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_lblFailure = new QLabel(m_window);
        m_lblFailure->setGeometry(20, 14, kWidth - 40, kHeight - 60);
        // The report holds file names too, so markup in a name must stay literal.
        m_lblFailure->setTextFormat(Qt::PlainText);
        m_lblFailure->setWordWrap(true);
        m_lblFailure->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_lblFailure->hide();
        m_button = new MGHoverButton(m_window);
        m_button->setGeometry(kWidth - 20 - 90, kHeight - 16 - 28, 90, 28);
        connect(m_button, &QAbstractButton::clicked, this, [this] { clickCancel(); });
        windowDidLoad();
    }
    return m_window;
}

void DeviceMediaAddCtrl::windowDidLoad()
{
    WindowCommon::zoomButtonHidden(m_window, true);
    WindowCommon::miniButtonHidden(m_window, true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    m_window->setWindowTitle(localized("Adding Files"));
    QFont font = m_window->font();
    font.setPointSize(11);
    for (QLabel* label : {m_lblTitle, m_lblPercent, m_lblFailure}) {
        label->setFont(font);
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
        label->setPalette(text);
    }
    m_button->setText(localized("Cancel"));
    m_button->setButtonDisplayType(3);
}

int DeviceMediaAddCtrl::runModal(const std::shared_ptr<QVMobileDeviceItem>& item, const QRect& parentRect)
{
    m_item = item;
    m_parentRect = parentRect;
    m_platform = item ? item->platform() : 0;
    // Builds the window on first use; the lines below and exportDeviceMedia rely on m_window and
    // its controls.
    window();
    WindowCommon::moveWindowToCenter(m_window, parentRect);
    exportDeviceMedia();
    return m_window->exec();
}

QList<std::shared_ptr<IM_MediaItem>> DeviceMediaAddCtrl::getNeedAddItem() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->added;
}

// The loader's failures come first, then the failed copies; the two kinds of entries have
// different keys.
QVariantList DeviceMediaAddCtrl::loadFailedFiles() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->loadFailures + m_state->copyFailures;
}

void DeviceMediaAddCtrl::exportDeviceMedia()
{
    // A new run gets new state: a worker of an earlier run keeps its own.
    m_state->cancelled.store(true);
    m_state->wake.notify_all();
    m_state = std::make_shared<State>();
    m_working = true;
    m_lblFailure->hide();
    m_lblTitle->show();
    m_lblPercent->show();
    m_progress->show();
    m_progress->setProgress(0);
    m_lblPercent->setText(QStringLiteral("0%"));
    m_button->setText(localized("Cancel"));

    // The selection is read here, on the GUI thread, and the worker gets its own list. With no
    // device, no album or nothing selected the list is empty, and the run goes straight to
    // exportFinished.
    QList<std::shared_ptr<QVMediaNode>> nodes;
    if (m_item) {
        if (const auto album = m_item->cameraVideoNode()) {
            for (const auto& node : album->mediaItems()) {
                if (node && node->isSelected()) {
                    nodes << node;
                }
            }
        }
    }
    IM_Logger::share().logInfo("exportDeviceMedia:%d", int(nodes.size()));
    const std::shared_ptr<State> state = m_state;
    const std::shared_ptr<QVMobileDeviceItem> item = m_item;
    QPointer<DeviceMediaAddCtrl> guard(this);
    // Runs `work` on the GUI thread while the window lives and the run is not cancelled.
    auto toWindow = [guard, state](std::function<void(DeviceMediaAddCtrl&)> work) {
        MainQueue::async([guard, state, work = std::move(work)] {
            // Both checks run on the GUI thread, just before the work, so neither the controller's
            // end nor a cancel can slip in between.
            if (guard && !state->cancelled.load()) {
                work(*guard);
            }
        });
    };
    QThreadPool::globalInstance()->start([state, item, nodes, toWindow] {
        const int n = int(nodes.size());
        if (n > 0) {
            // With three files each gets a third of kCopyShare; the check on n avoids a division
            // by zero.
            state->share.store(kCopyShare / n);
        }
        QStringList locals;
        for (int i = 0; i < n; ++i) {
            // Cancel stops before the next file.
            if (state->cancelled.load()) {
                // Leaves without exportFinished, because whoever cancelled has already dealt with
                // the window.
                return;
            }
            const auto& node = nodes.at(i);
            // Each file starts where the parts of the earlier ones end: the third of four begins
            // at half of kCopyShare.
            state->base.store(state->share.load() * i);
            const QString devicePath = node->devicePath();
            toWindow([i, n, devicePath](DeviceMediaAddCtrl& window) { window.setTitleFor(i, n, devicePath); });
            // Reset before the node is published, or the timer could show progress left from an
            // earlier copy.
            node->setExportProgress(0);
            {
                std::lock_guard lock(state->mutex);
                state->currentNode = node;
            }
            // Blocks until the copy is over, without holding the mutex, so that the timer can read
            // the node meanwhile. Success is judged by the file it leaves.
            item->downloadMediaFile(node);
            const QString local = node->localPath();
            if (!local.isEmpty() && QFileInfo(local).isFile()) {
                locals << local;
                // An empty file is still passed to the loader, but no thumbnail is requested for
                // it.
                if (Utils::fileSize(local) > 0) {
                    toWindow([local](DeviceMediaAddCtrl& window) { window.requestThumbnail(local); });
                }
            } else {
                // Reported with the load failures, without a usage event.
                IM_Logger::share().logError("the device copy of a selected video left no file");
                std::lock_guard lock(state->mutex);
                state->copyFailures << QVariantMap{{kFileNameIDKey, devicePath}};
            }
        }
        if (state->cancelled.load()) {
            return;
        }
        const int m = int(locals.size());
        if (m > 0) {
            // Posted because the queue's request belongs to the GUI thread; the worker only waits
            // for the result.
            toWindow([locals](DeviceMediaAddCtrl& window) { window.startLoad(locals); });
        }
        // Copying is over, so the timer must not go on moving the bar for the last file; the wait
        // below moves it instead.
        toWindow([](DeviceMediaAddCtrl& window) { window.m_timer.stop(); });
        {
            std::unique_lock lock(state->mutex);
            for (int r = 0;;) {
                // Ends when there is an answer for each of the m files, or when the loader has
                // finished with fewer. For m = 0 it ends at once.
                if (state->loadedCount + state->loadFailures.size() >= m || state->loadEnded) {
                    break;
                }
                if (state->cancelled.load()) {
                    return;
                }
                // Bounds the wait for a loader that stays silent: with m = 2 the loop gives up
                // when r is 21, after 21 waits of up to one second.
                if (r > 10 * m) {
                    IM_Logger::share().logError("the loader did not answer in %d s: finishing with what loaded",
                                                10 * m + 1);
                    break;
                }
                ++r;
                // Sleeping releases the mutex, which loadEnded needs to store its answer. A
                // wake-up missed just before the wait costs one second at most, since the loop
                // checks again.
                state->wake.wait_for(lock, std::chrono::seconds(1),
                                     [&] { return state->loadEnded || state->cancelled.load(); });
                // Goes on from the 90 percent at which the creeping Android progress stops.
                toWindow([r](DeviceMediaAddCtrl& window) { window.refreshProgressView(90 + r); });
            }
        }
        toWindow([](DeviceMediaAddCtrl& window) { window.exportFinished(); });
    });
    // Started before the worker's closures can run, as they need this thread's event loop; the one
    // that stops the timer therefore cannot come too early.
    m_timer.start();
}

void DeviceMediaAddCtrl::setTitleFor(int index, int count, const QString& devicePath)
{
    // The name is the device's text: shown as plain text.
    m_lblTitle->setText(filled(localized("Adding Files(%d/%d): %@"),
                               {QString::number(index + 1), QString::number(count), QFileInfo(devicePath).fileName()}));
}

void DeviceMediaAddCtrl::requestThumbnail(const QString& path)
{
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(path, this,
                                                                      QSize(kThumbnailWidth, kThumbnailHeight));
}

void DeviceMediaAddCtrl::startLoad(const QStringList& files)
{
    MediaLoadQueue::Request request;
    request.files = files;
    request.fastLoadType = 0;
    request.owner = this;
    request.hasOwner = true;
    request.delegate = this;
    const std::shared_ptr<State> state = m_state;
    request.completion = [this, state, files](const QVLoadingInfo&, bool refused) {
        // The request is finished, so neither clickCancel nor the destructor may withdraw it any
        // more.
        m_requestId = 0;
        // An accepted load reports through mediaLoaderDidEndLoad. A refused one has no such
        // answer, so each file is turned into a failure here, which also releases the worker.
        if (!refused) {
            return;
        }
        IM_Logger::share().logError("the loader would not take the device copies");
        QVariantList failures;
        for (const QString& file : files) {
            failures << QVariantMap{{kLoaderFailPathKey, file}, {kLoaderFailNameKey, QFileInfo(file).fileName()}};
        }
        loadEnded({}, failures);
    };
    m_requestId = m_queue->enqueue(std::move(request));
}

void DeviceMediaAddCtrl::mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    loadEnded(info.loadedItems, info.failedFiles);
}

void DeviceMediaAddCtrl::loadEnded(const QList<std::shared_ptr<IM_MediaItem>>& items, const QVariantList& failures)
{
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard lock(state->mutex);
        state->loadFailures = failures;
        for (const auto& loaded : items) {
            if (!loaded) {
                continue;
            }
            // A thumbnail that is ready by now is attached here; a later one arrives through
            // onThumbnailEndForMedia.
            const QString thumbnail =
                ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(loaded->mediaPath(), -1, -1);
            if (!thumbnail.isEmpty() && QFileInfo::exists(thumbnail)) {
                loaded->setThumbnailPath(thumbnail);
                loaded->setImage(QImage(thumbnail));
            }
            state->added << loaded;
        }
        // Last: the worker leaves its wait on it.
        state->loadedCount = int(items.size());
        state->loadEnded = true;
    }
    state->wake.notify_all();
}

void DeviceMediaAddCtrl::onThumbnailEnd(const QString&, int64_t, int64_t) {}

void DeviceMediaAddCtrl::onThumbnailEndForMedia(const QString& mediaPath, const QString& path, int64_t, int64_t)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    // A thumbnail that comes before the load has ended finds no item here; loadEnded picks it up
    // then.
    for (const auto& added : m_state->added) {
        if (added->mediaPath() == mediaPath) {
            added->setThumbnailPath(path);
            added->setImage(QImage(path));
            return;
        }
    }
}

void DeviceMediaAddCtrl::updateExportProgress()
{
    std::shared_ptr<QVMediaNode> node;
    {
        std::lock_guard lock(m_state->mutex);
        node = m_state->currentNode;
    }
    // No copy has begun yet.
    if (!node) {
        return;
    }
    // adb tells nothing while it copies: the file's share creeps up to 90 %. iOS copies report
    // their progress into the node themselves.
    if (m_platform == DevicePlatformAndroid && node->exportProgress() < 90) {
        node->setExportProgress(node->exportProgress() + 1);
    }
    refreshProgressView(node->exportProgress());
}

double DeviceMediaAddCtrl::progressValue(double base, double share, int percent)
{
    // A file that begins at 0.3 and owns 0.3 of the bar stands at 0.45 when it is half copied.
    return base + share * percent / 100.0;
}

void DeviceMediaAddCtrl::refreshProgressView(int percent)
{
    const double value = progressValue(m_state->base.load(), m_state->share.load(), percent);
    // At 0 percent the bar is left alone unless it stands beyond the new value, in which case it
    // is set back.
    if (percent <= 0 && m_progress->progress() <= value) {
        return;
    }
    m_progress->setProgress(value);
    // Rounded down, so 0.999 shows as 99% and 100% appears only when the bar is full.
    m_lblPercent->setText(QStringLiteral("%1%").arg(int(std::floor(m_progress->progress() * 100))));
    if (onProgress) {
        onProgress(value);
    }
}

void DeviceMediaAddCtrl::exportFinished()
{
    m_timer.stop();
    // From here on the button and the close box hand over the result instead of cancelling.
    m_working = false;
    {
        // The bar ends full.
        m_state->base.store(0);
        m_state->share.store(1);
    }
    // With base 0 and share 1 the value is exactly 1.
    refreshProgressView(100);
    m_button->setText(localized("OK"));
    if (!loadFailedFiles().isEmpty()) {
        // The window stays open with the report; handOver follows when the user confirms it.
        finishLoading();
        return;
    }
    handOver();
}

void DeviceMediaAddCtrl::handOver()
{
    // The window is closed before the delegate hears of the end. After failures the delegate is
    // called too, and getNeedAddItem may then be empty. The call comes last, so no member is used
    // after it.
    if (m_window) {
        m_window->done(1);
        m_window->close();
    }
    if (m_delegate) {
        m_delegate->deviceMediaDidExportFinish(this);
    }
}

void DeviceMediaAddCtrl::clickCancel()
{
    if (m_working) {
        m_working = false;
        m_timer.stop();
        // Set before the loader is stopped, so that closures already posted do nothing. The
        // delegate is not called after a cancel.
        m_state->cancelled.store(true);
        m_state->wake.notify_all();
        if (m_requestId != 0) {
            const uint64_t id = m_requestId;
            m_requestId = 0;
            // The loader belongs to the queue and serves other requests too, so its loads are
            // cancelled only while this request is the one running. The withdrawal follows in
            // either case.
            if (m_queue->isRunning(id)) {
                m_queue->loader().cancelLoads();
            }
            m_queue->withdraw(id);
        }
        if (m_window) {
            m_window->done(0);
            m_window->close();
        }
        return;
    }
    // After the report: what did load goes over.
    handOver();
}

QString DeviceMediaAddCtrl::failureReportText(const QVariantList& failures)
{
    const int f = int(failures.size());
    // One failure gives "1 file failed to load! The failed file is:", two or more take the plural
    // forms.
    QString text = filled(localized("Loading completed. %d %@ failed to load! The failed %@:"),
                          {QString::number(f), f < 2 ? localized("file") : localized("files"),
                           f < 2 ? localized("file is") : localized("files are")});
    text += kCRLF;
    for (int i = 0; i < std::min(f, kReportedNames); ++i) {
        const QVariant& entry = failures.at(i);
        if (entry.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = entry.toMap();
            QString name = map.value(kLoaderFailNameKey).toString();
            if (name.isEmpty()) {
                // Failed copies have no loader name, so their device path is used; the next step
                // cuts it down to the file name.
                name = map.value(kFileNameIDKey).toString();
            }
            text += QFileInfo(name).fileName();
        }
        // The last name gets no line break.
        if (i != f - 1) {
            text += kCRLF;
        }
    }
    if (f >= kReportedNames) {
        text += kCRLF + QStringLiteral("......") + kCRLF;
    }
    return text;
}

QStringList DeviceMediaAddCtrl::usageLabels(const QString& loadType, const QVariantList& failures)
{
    return usageLabels(loadType, failures, g_AudioTypeArray());
}

void DeviceMediaAddCtrl::finishLoading()
{
    const QVariantList failures = loadFailedFiles();
    m_lblFailure->setText(failureReportText(failures));
    m_lblFailure->show();
    m_lblTitle->hide();
    m_lblPercent->hide();
    m_progress->hide();
    QVariantList loaderFailures;
    {
        // Copied, so that the collector is called without the mutex held.
        std::lock_guard lock(m_state->mutex);
        loaderFailures = m_state->loadFailures;
    }
    for (const QString& label : usageLabels(m_strLoadType, loaderFailures)) {
        if (m_collect && !label.isEmpty()) {
            m_collect(QStringLiteral("Convert"), QStringLiteral("LoadTypeState"), label);
        }
    }
}
