/*
 * Carries out what other modules and the import windows ask of the main window: taking downloaded
 * items into Convert or Transfer, importing from devices and camcorders, running the after-tasks
 * action and showing the device bubble. registerHandOffObservers ties each notification to its
 * handler through onGuiThread, so the handlers touch widgets on the main thread only. Pages and
 * import windows come from factories in m_registry, and a missing factory or a null result leaves
 * that feature idle. The camera manager's show-info delegate is shared with the device window, so
 * this class claims it again after each run of that window.
 */
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"

#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaControl/Cell/CellTextField.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/ShowTipMessage.h"
#include "Foundation/GlobalDefine/UsefulFunction.h"
#include "Groundel/MacOSXManager.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "Platform/Geometry.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QRegularExpression>

namespace MainWindowHandOff {

// The pattern is anchored at both ends, so text before or after the rectangle makes it fail as a
// whole. It accepts "5", ".5" and "-1.25", but not "5." or an exponent.
QRectF rectFromString(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*\{\s*\{\s*([-+]?[0-9]*\.?[0-9]+)\s*,\s*([-+]?[0-9]*\.?[0-9]+)\s*\}\s*,\s*\{\s*([-+]?[0-9]*\.?[0-9]+)\s*,)"
        R"(\s*([-+]?[0-9]*\.?[0-9]+)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
            match.captured(4).toDouble()};
}

// Numbers are written with arg's default of six significant digits, so 1234.567 becomes 1234.57.
QString stringFromRect(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace MainWindowHandOff

using namespace MainWindowHandOff;

// On the main thread the handler has finished when this returns; from another thread it is queued
// and runs later.
void MainWindowCtrl::onGuiThread(std::function<void()> handler)
{
    if (MainQueue::isMainThread()) {
        handler();
        return;
    }
    // The window may be destroyed before the queued call runs. The handlers hold a bare this, so
    // the test of the QPointer is what keeps them from using a dead object.
    QPointer<MainWindowCtrl> self(this);
    MainQueue::async([self, handler = std::move(handler)] {
        if (self) {
            handler();
        }
    });
}

void MainWindowCtrl::registerHandOffObservers()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kAddToConverterNotification, [this](const Notification& notification) {
        // The notification is captured by copy, because a queued handler runs after this callback
        // and its reference have ended.
        onGuiThread([this, notification] { addToConvertingCtrl(notification); });
    });
    center.addObserver(this, kAddToTransferNotification, [this](const Notification& notification) {
        onGuiThread([this, notification] { addToTransferCtrl(notification); });
    });
    center.addObserver(this, kAddMediaItemFromMobileDevicesNotification,
                       [this](const Notification&) { onGuiThread([this] { loaderMobileDevice(); }); });
    center.addObserver(this, kAddMediaItemFromCamerDevicesNotification,
                       [this](const Notification&) { onGuiThread([this] { loaderCamerDevice(); }); });
    center.addObserver(this, kTimeForScheduledTask,
                       [this](const Notification&) { onGuiThread([this] { showTimingWnd(); }); });
    center.addObserver(this, kMobileDeviceConnectBubbleNotification, [this](const Notification& notification) {
        const QString name = notification.object.toString();
        onGuiThread([this, name] { showDeviceConnectBubble(name); });
    });
}

QRectF MainWindowCtrl::aminFrameFromUserInfo(const QVariantMap& userInfo, qreal windowHeight)
{
    const QRectF rect = rectFromString(userInfo.value(kAminFrame).toString());
    // Senders give bottom-left coordinates while Qt counts from the top, hence the flip by the
    // window's height. A missing or unreadable frame gives a null rectangle, which
    // startAddAmintionWithTag replaces with its own start.
    return rect.isNull() ? QRectF() : Geometry::flipped(rect, windowHeight);
}

void MainWindowCtrl::addToConvertingCtrl(const Notification& notification)
{
    // The page is created on first use but not shown; the user stays on the present page and sees
    // only the animation.
    if (!m_convert && m_registry.convert) {
        m_convert = m_registry.convert();
    }
    startAddAmintionWithTag(aminFrameFromUserInfo(notification.userInfo, m_window->height()), TagConvert);
    // The animation has already started here, so it plays even for a notification without a usable
    // list.
    if (!notification.object.canConvert<DownloadedItemList>()) {
        return;
    }
    QStringList paths;
    for (const std::shared_ptr<DownloadedItem>& item : notification.object.value<DownloadedItemList>()) {
        // Null items are skipped; Convert receives file paths only, whereas Transfer gets the
        // items themselves.
        if (item) {
            paths.append(item->filePath());
        }
    }
    if (m_convert) {
        m_convert->addFilesFromOtherModel(paths);
    }
}

void MainWindowCtrl::addToTransferCtrl(const Notification& notification)
{
    if (!m_transfer && m_registry.transfer) {
        m_transfer = m_registry.transfer();
    }
    startAddAmintionWithTag(aminFrameFromUserInfo(notification.userInfo, m_window->height()), TagTransfer);
    if (notification.object.canConvert<DownloadedItemList>() && m_transfer) {
        m_transfer->addDownloadedItem(notification.object.value<DownloadedItemList>());
    }
}

AddToTaskAnimationWnd* MainWindowCtrl::addToTaskAnimationWnd() const
{
    return m_animationWnd;
}

// Flies from the start rectangle, in top-left window coordinates, to the icon of the tab with this
// tag. The animation window is made once and belongs to the main window.
void MainWindowCtrl::startAddAmintionWithTag(const QRectF& start, int64_t tag)
{
    if (!m_animationWnd) {
        m_animationWnd = new AddToTaskAnimationWnd(m_window);
    }
    QRectF target;
    if (const QVToolBarItem* item = m_toolBar->toolBarItemWithTag(tag)) {
        const QRectF icon = item->icoFrame();
        // The icon's frame is relative to the tool bar, so it is mapped into the window, where the
        // start rectangle is measured too. Without a matching tab the target stays an empty
        // rectangle at the origin.
        target = QRectF(QPointF(m_toolBar->mapTo(m_window, icon.topLeft().toPoint())), icon.size());
        target.translate(0, kFlyInTargetDrop);
    }
    QRectF from = start;
    // isEmpty also catches a rectangle with only one side at zero. The substitute square has its
    // top-left corner, not its centre, in the middle of the window.
    if (from.isEmpty()) {
        from = QRectF(m_window->width() / 2.0, m_window->height() / 2.0, kFlyInStartSide, kFlyInStartSide);
    }
    m_animationWnd->animateImage(QImage(), from, target);
}

// ---- device and camcorder import

void MainWindowCtrl::initDeviceMediaLoadWndCtrl()
{
    // Without a window from the registry m_deviceMediaLoadWnd stays null, and later import
    // requests return without effect.
    if (m_registry.deviceMediaLoadWnd) {
        m_deviceMediaLoadWnd = m_registry.deviceMediaLoadWnd();
        if (m_deviceMediaLoadWnd) {
            m_deviceMediaLoadWnd->setDelegate(this);
        }
    }
    takeBackCameraShowInfo();
}

// Must follow each run of the device window, or show-info calls would keep going to that window
// instead of reaching this class.
void MainWindowCtrl::takeBackCameraShowInfo()
{
    if (ICameraDeviceManager* manager = m_registry.cameraDeviceManager ? m_registry.cameraDeviceManager() : nullptr) {
        manager->setShowInfoDelegate(this);
    }
}

QRect MainWindowCtrl::mainWindowFrame() const
{
    return m_window ? m_window->frameGeometry() : QRect();
}

void MainWindowCtrl::runDeviceMediaLoadWnd(const QString& loadType, bool isMobileDevice)
{
    if (!m_deviceMediaLoadWnd) {
        return;
    }
    // The load type is set first so that the window already has it when its run begins.
    m_deviceMediaLoadWnd->setStrLoadType(loadType);
    m_deviceMediaLoadWnd->runModal(mainWindowFrame(), isMobileDevice);
    takeBackCameraShowInfo();
}

void MainWindowCtrl::loaderMobileDevice()
{
    runDeviceMediaLoadWnd(IDeviceMediaLoadWndCtrl::kLoadTypeDevice, true);
}

void MainWindowCtrl::loaderCamerDevice()
{
    runDeviceMediaLoadWnd(IDeviceMediaLoadWndCtrl::kLoadTypeCam, false);
}

void MainWindowCtrl::deviceMediaNeedAdd(IDeviceMediaLoadWndCtrl*, const QList<std::shared_ptr<IM_MediaItem>>& medias)
{
    if (medias.isEmpty()) {
        return;
    }
    // The view changes only when Convert is not already in the body. m_convert is tested again
    // afterwards because this condition lets a null page through.
    if (!m_convert || m_bodyContent != m_convert->view()) {
        gotoConvertView();
        moveIndicatorToTag(TagConvert);
    }
    if (m_convert) {
        m_convert->addMediaItemFormDevice(medias);
    }
}

void MainWindowCtrl::notifyStartCameraLoader()
{
    // A camera prompt is not stacked on other modal work or on an open device window, nor shown
    // while the main window is hidden.
    if (!m_window || !m_window->isVisible() || isModalRunning() ||
        (m_deviceMediaLoadWnd && m_deviceMediaLoadWnd->isVisible()) || !m_registry.cameraWindow) {
        return;
    }
    // Lets go of the earlier window before the factory runs; a plain assignment would create the
    // new one while the old was still held.
    m_cameraWindow.reset();
    m_cameraWindow = m_registry.cameraWindow();
    if (m_cameraWindow) {
        m_cameraWindow->setDelegate(this);
        m_cameraWindow->runModalWindow(m_window);
    }
}

void MainWindowCtrl::notifyShowCameraInfomation(const ICameraItem& item)
{
    // The camera sheet ends before the device window runs, so the two are not modal together. An
    // item without videos only ends the sheet.
    if (m_cameraWindow && m_cameraWindow->isVisible()) {
        m_cameraWindow->endSheet();
    }
    if (item.videoItemCount() > 0 && m_deviceMediaLoadWnd) {
        m_deviceMediaLoadWnd->runModal(mainWindowFrame(), false);
        takeBackCameraShowInfo();
    }
}

// No item comes with this call, so the device window runs without the video count test of
// notifyShowCameraInfomation.
void MainWindowCtrl::notifyShowCameraInfoForID()
{
    if (m_cameraWindow) {
        m_cameraWindow->endSheet();
    }
    if (m_deviceMediaLoadWnd) {
        m_deviceMediaLoadWnd->runModal(mainWindowFrame(), false);
        // The window took the show-info role for its run.
        takeBackCameraShowInfo();
    }
}

void MainWindowCtrl::notifyCancelCameraLoader()
{
    if (m_cameraWindow && m_cameraWindow->isSheet()) {
        m_cameraWindow->endSheet();
    }
}

void MainWindowCtrl::notifyCancelLoadCameraVideo()
{
    if (ICameraDeviceManager* manager = m_registry.cameraDeviceManager ? m_registry.cameraDeviceManager() : nullptr) {
        manager->cancelLoadCameraMediaVideo();
    }
}

// Asks for a folder, starting at the given path, and returns an empty string on cancel. With
// DontResolveSymlinks a chosen link comes back under its own path, not its target's.
QString MainWindowCtrl::authorizationPathWindow(const QString& path)
{
    QFileDialog panel(m_window, tr("Load"), path);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setOption(QFileDialog::DontResolveSymlinks);
    panel.setLabelText(QFileDialog::Accept, tr("Load"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
        return {};
    }
    return panel.selectedFiles().constFirst();
}

// ---- after-tasks action

bool MainWindowCtrl::isModalRunning()
{
    return QApplication::activeModalWidget() != nullptr;
}

void MainWindowCtrl::stopModalWindows()
{
    ApplicationTerminate::stopModalWindows();
}

void MainWindowCtrl::showTimingWnd()
{
    // The scheduled action waits for the work to end: while tasks remain, nothing below happens.
    if (isHasTask()) {
        return;
    }
    // This runs before the mode is looked at, so it also takes effect when no after-tasks action
    // is chosen.
    MacOSXManager::enabledPowersave(true);
    const int32_t mode = TimeSchedulerViewCtrl::share().timeMode();
    if (mode != TimeSchedulerModeShutdown && mode != TimeSchedulerModeSleep && mode != TimeSchedulerModeQuit) {
        return;
    }
    if (!m_timingAlert) {
        m_timingAlert = std::make_unique<TimingAlertWnd>();
        m_timingAlert->setDelegate(this);
    }
    // Open modal windows are ended first, as they would block input to the countdown.
    stopModalWindows();
    // A window at zero opacity would stay invisible even after show().
    if (m_window->windowOpacity() <= 0) {
        m_window->setWindowOpacity(1);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_timingAlert->countDownByCode(mode, kCountDownSeconds, m_window);
}

// Carries out the chosen action at once, without asking again; a code other than the three modes
// does nothing.
void MainWindowCtrl::excuteTaskRightNowByCode(int32_t code)
{
    switch (code) {
    case TimeSchedulerModeQuit:
        IM_Logger::share().logInfo("after tasks: quit");
        // The application's quit ends the modal windows and closes the main window (its
        // closing steps run) before the quit steps.
        stopModalWindows();
        m_window->close();
        break;
    case TimeSchedulerModeSleep:
    case TimeSchedulerModeShutdown: {
        const bool sleep = code == TimeSchedulerModeSleep;
        // The status is only logged: a refused sleep or shut-down request is not repeated.
        const int32_t status = SendAppleEventToSystemProcess(sleep ? kAESleep : kAEShutDown);
        IM_Logger::share().logInfo("after tasks: %s sent, status %d", sleep ? "sleep" : "shut down", status);
        break;
    }
    default:
        break;
    }
}

// ---- device bubble

void MainWindowCtrl::showDeviceConnectBubble(const QString& deviceName)
{
    if (deviceName.isEmpty() || isModalRunning()) {
        return;
    }
    // The middle of the bar's lower edge, or, with a Transfer tab, of that tab's frame raised to a
    // third of its height above the header's bottom.
    const QRect bar = m_toolBar->geometry();
    QPoint inHeader(bar.x() + bar.width() / 2, bar.y() + bar.height());
    const QRect item = toolBarItemFrame(TagTransfer);
    if (!item.isNull()) {
        // With the bar at x 10, a tab at x 100 that is 60 wide and 30 high, and a header 90 high,
        // the point is (10 + 100 + 30, 90 - 10), that is (140, 80).
        inHeader = QPoint(bar.x() + item.x() + item.width() / 2, m_header->height() - item.height() / 3);
    }
    const QPoint point = m_header->mapTo(m_window, inHeader);
    ShowTipMessage::share().showTipWithStringPoint(tr("%1 is connected!").arg(deviceName), point, m_window);
    m_deviceBubbleShown = true;
    // A new QTimer is not single-shot, so this test holds only the first time and the timeout is
    // connected once. A second connection would call hiddenTipsWindow twice.
    if (!m_deviceBubbleTimer.isSingleShot()) {
        m_deviceBubbleTimer.setSingleShot(true);
        connect(&m_deviceBubbleTimer, &QTimer::timeout, this, &MainWindowCtrl::hiddenTipsWindow);
    }
    // Starting a running timer restarts it, so another device connecting gives the new bubble its
    // full time.
    m_deviceBubbleTimer.start(kDeviceBubbleShowMs);
}

void MainWindowCtrl::hiddenTipsWindow()
{
    m_deviceBubbleTimer.stop();
    // The tip window is shared, so a call with no bubble up must not close a tip shown by
    // something else.
    if (!m_deviceBubbleShown) {
        return;
    }
    m_deviceBubbleShown = false;
    ShowTipMessage::share().closeTipWindow();
}
