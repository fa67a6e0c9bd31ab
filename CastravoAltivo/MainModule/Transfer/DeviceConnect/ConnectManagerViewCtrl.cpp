/*
 * Guides a device from selection to a loaded connection and shows the page for each stage.
 * startConnectDevice() checks the device and either shows a page or starts connect() on a pool
 * thread; the device then reports through the relay to mobileDeviceEndConnected(), which loads its
 * data and announces it, or picks a failure page. Device callbacks may arrive on other threads, so
 * page changes are posted to the GUI thread, and the current device, its list item and the collect
 * callback are read and written under m_mutex. Pages are made on first use and kept.
 */
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Foundation/CocoaAdditions/ViewFrame.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "MainModule/Transfer/DeviceConnect/ConnectFailedViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectingViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/StartConnectViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/USBDebugViewCtrl.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "Devorin/IMobileDevice.h"
#include "Devorin/MobileDeviceDelegate.h"

#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#include <shared_mutex>
#include <vector>

// The device's delegate in the flow's place. Devices keep a plain pointer to it and may read it
// just before the flow clears itself, so a relay is never freed: a flow that goes leaves its relay
// without a target (calls under way are waited for), and late calls end there.
class ConnectManagerViewCtrl::Relay : public MobileDeviceDelegate {
public:
    explicit Relay(ConnectManagerViewCtrl* target) : m_target(target) {}

    // Taking the lock exclusively waits for each with() call still running. A callback must
    // therefore not wait for the thread that destroys the flow, or neither would go on.
    void detach()
    {
        std::unique_lock lock(m_mutex);
        m_target = nullptr;
    }

    // The shared lock is held for the whole of f, so the flow cannot finish its destructor while f
    // uses it, yet several device threads can call in at once. After detach() f is not run.
    template <class F> void with(F f)
    {
        std::shared_lock lock(m_mutex);
        if (m_target) {
            f(*m_target);
        }
    }

    // This event and the next four are only logged; they do not touch the flow and take no lock.
    void mobileDeviceBeginConnected(const std::shared_ptr<IMobileDevice>& device) override
    {
        log("mobileDeviceBeginConnected", device);
    }
    void mobileDeviceConnected(const std::shared_ptr<IMobileDevice>& device) override
    {
        log("mobileDeviceConnected", device);
    }
    void mobileDeviceEnteredRestoreMode(const std::shared_ptr<IMobileDevice>& device) override
    {
        log("mobileDeviceEnteredRestoreMode", device);
    }
    void mobileDeviceLeavedRestoreMode(const std::shared_ptr<IMobileDevice>& device) override
    {
        log("mobileDeviceLeavedRestoreMode", device);
    }
    void mobileDeviceConnectionStepChanged(const std::shared_ptr<IMobileDevice>& device,
                                           const QString& notification) override
    {
        IM_Logger::share().logInfo("ConnectManagerViewCtrl mobileDeviceConnectionStepChanged:%p OSPlatform:%d "
                                   "notification:%s",
                                   static_cast<const void*>(device.get()), device ? int(device->OSPlatform()) : 0,
                                   qUtf8Printable(LoggedValue::capped(notification)));
    }
    void mobileDeviceEndConnected(const std::shared_ptr<IMobileDevice>& device) override
    {
        with([&](ConnectManagerViewCtrl& flow) { flow.mobileDeviceEndConnected(device); });
    }
    void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device) override
    {
        with([&](ConnectManagerViewCtrl& flow) { flow.mobileDeviceDisConnected(device); });
    }
    bool mobileDevicePreventScreenOff(const std::shared_ptr<IMobileDevice>& device) override
    {
        bool prevent = false;
        with([&](ConnectManagerViewCtrl& flow) { prevent = flow.mobileDevicePreventScreenOff(device); });
        return prevent;
    }

private:
    static void log(const char* what, const std::shared_ptr<IMobileDevice>& device)
    {
        IM_Logger::share().logInfo("ConnectManagerViewCtrl %s:%p OSPlatform:%d", what,
                                   static_cast<const void*>(device.get()), device ? int(device->OSPlatform()) : 0);
    }

    std::shared_mutex m_mutex;
    ConnectManagerViewCtrl* m_target;
};

ConnectManagerViewCtrl::ConnectManagerViewCtrl(QVMobileDeviceDataSource* devices, QObject* parent)
    : QObject(parent), m_devices(devices ? devices : &QVMobileDeviceDataSource::share()),
      m_relay(std::make_shared<Relay>(this))
{
}

ConnectManagerViewCtrl::~ConnectManagerViewCtrl()
{
    // The relay is cut off first, so no device callback can enter the flow while the rest is taken
    // down. Only the current device's delegate is cleared: a device replaced by a later
    // startConnectDevice() call may still point at the relay.
    m_relay->detach();
    if (const auto device = currentDevice()) {
        device->setDeviceDelegate(nullptr);
    }
    {
        // Kept for the rest of the process (see Relay).
        static std::mutex retiredMutex;
        static std::vector<std::shared_ptr<Relay>> retired;
        std::lock_guard lock(retiredMutex);
        retired.push_back(std::move(m_relay));
    }
    if (m_failedPage) {
        m_failedPage->setDelegate(nullptr);
    }
    // This also deletes the page view then shown, as it is a child of m_view.
    // ConnectFailedViewCtrl tracks its view with a QPointer and so does not delete it twice.
    delete m_view.data();
}

QWidget* ConnectManagerViewCtrl::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("ConnectManagerView"));
        m_view->resize(900, 520);
        m_view->installEventFilter(this);
    }
    return m_view;
}

void ConnectManagerViewCtrl::setCollect(Collect collect)
{
    std::lock_guard lock(m_mutex);
    m_collect = std::move(collect);
}

void ConnectManagerViewCtrl::collect(const QString& action, const QString& label)
{
    // The callback is copied under the lock and called outside it, so it may itself call
    // setCollect() or currentDevice() without a deadlock on m_mutex.
    Collect collect;
    {
        std::lock_guard lock(m_mutex);
        collect = m_collect;
    }
    if (collect) {
        collect(kTransferCollectCategory, action, label);
    } else {
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(kTransferCollectCategory, action,
                                                                                    label, QStringLiteral("0"));
    }
}

std::shared_ptr<IMobileDevice> ConnectManagerViewCtrl::currentDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_currentDevice;
}

std::shared_ptr<QVMobileDeviceItem> ConnectManagerViewCtrl::curDeviceItem() const
{
    std::lock_guard lock(m_mutex);
    return m_curDeviceItem;
}

// ---- pages

StartConnectViewCtrl* ConnectManagerViewCtrl::startPage()
{
    if (!m_startPage) {
        m_startPage = new StartConnectViewCtrl(this);
    }
    return m_startPage;
}

ConnectingViewCtrl* ConnectManagerViewCtrl::connectingPage()
{
    if (!m_connectingPage) {
        m_connectingPage = new ConnectingViewCtrl(this);
    }
    return m_connectingPage;
}

USBDebugViewCtrl* ConnectManagerViewCtrl::usbDebugPage()
{
    if (!m_usbDebugPage) {
        m_usbDebugPage = new USBDebugViewCtrl(this);
    }
    return m_usbDebugPage;
}

ConnectFailedViewCtrl* ConnectManagerViewCtrl::failedPage()
{
    if (!m_failedPage) {
        m_failedPage = new ConnectFailedViewCtrl(this);
        m_failedPage->setDelegate(this);
    }
    return m_failedPage;
}

void ConnectManagerViewCtrl::setContentView(QWidget* page)
{
    // On the GUI thread a null page just empties the view. A call from another thread is repeated
    // there later, and is dropped if the flow or the page has gone by then.
    if (!MainQueue::isMainThread()) {
        MainQueue::async([self = QPointer<ConnectManagerViewCtrl>(this), target = QPointer<QWidget>(page)] {
            if (self && target) {
                self->setContentView(target);
            }
        });
        return;
    }
    QWidget* host = view();
    // The pages belong to their controllers: they are taken out, never deleted.
    for (QWidget* child : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // hide() comes before setParent(nullptr), which turns the child into a top-level widget.
        // The new page is skipped, so showing the same page twice does not take it out.
        if (child != page) {
            child->hide();
            child->setParent(nullptr);
        }
    }
    m_content = page;
    if (page) {
        // setParent() hides the page, so it is centred first and shown last, already in its place.
        page->setParent(host);
        centreContent();
        page->show();
    }
}

QWidget* ConnectManagerViewCtrl::contentView() const
{
    return m_content;
}

void ConnectManagerViewCtrl::centreContent()
{
    if (m_content && m_view) {
        ViewFrame::moveToViewCenter(m_content, m_view);
    }
}

bool ConnectManagerViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data() && event->type() == QEvent::Resize) {
        centreContent();
    }
    return QObject::eventFilter(watched, event);
}

// The page changes below may be asked for on a device thread: each runs its work on the GUI thread.
namespace {

// On the GUI thread the work runs before this returns; otherwise it runs later, and not at all if
// the owner has been destroyed. The lambdas passed in hold a plain this and depend on that check.
template <class F> void onGuiThread(QObject* owner, F work)
{
    if (MainQueue::isMainThread()) {
        work();
        return;
    }
    MainQueue::async([guard = QPointer<QObject>(owner), work = std::move(work)] {
        if (guard) {
            work();
        }
    });
}

} // namespace

void ConnectManagerViewCtrl::showStartPage()
{
    onGuiThread(this, [this] {
        if (m_isShowUSBCameraSupport) {
            startPage()->showUSBCameraSupport();
        }
        setContentView(startPage()->view());
    });
}

void ConnectManagerViewCtrl::showConnectingPage()
{
    onGuiThread(this, [this] {
        connectingPage()->startConnectAnimation();
        setContentView(connectingPage()->view());
    });
}

void ConnectManagerViewCtrl::showFailurePage(int variant)
{
    onGuiThread(this, [this, variant] {
        failedPage()->swithViewWithType(variant);
        setContentView(failedPage()->view());
    });
}

void ConnectManagerViewCtrl::showUSBDebugPage()
{
    onGuiThread(this, [this] {
        usbDebugPage()->selectTab(0);
        setContentView(usbDebugPage()->view());
    });
}

void ConnectManagerViewCtrl::stopConnectAnimation()
{
    onGuiThread(this, [this] {
        // Asks for the field and not connectingPage(), so that stopping does not create the page.
        if (m_connectingPage) {
            m_connectingPage->stopConnectAnimation();
        }
    });
}

// ---- the flow

void ConnectManagerViewCtrl::startConnectDevice(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    const auto device = item ? item->mobileDevice() : nullptr;
    if (!device) {
        stopConnectAnimation();
        showStartPage();
        return;
    }
    {
        // The current device is set before the delegate, as mobileDeviceEndConnected() compares
        // against it. The delegate in turn is in place before the status is read, so a result that
        // comes in between still reaches the flow.
        std::lock_guard lock(m_mutex);
        m_currentDevice = device;
    }
    device->setDeviceDelegate(m_relay.get());
    const uint64_t status = device->connectionStatus();
    const uint64_t check = device->connectPrepareCheck();
    IM_Logger::share().logInfo("connectionStatus:%d connectPrepareCheck:%d", int(status), int(check));
    if (status == DeviceConnectionConnected || status == DeviceConnectionConnecting) {
        showConnectingPage();
        return;
    }
    const uint64_t platform = device->OSPlatform();
    if (platform == DevicePlatformCar) {
        tryConnectDevice(device);
        return;
    }
    // Only Android is held back by the prepare checks. With a check missing, an Android device
    // counts as Failed and gets the USB debugging page, while any other platform goes on to
    // connect().
    if (platform == DevicePlatformAndroid && check != IMobileDevice::kAllPrepareChecksPassed) {
        collect(kTransferConnectStateAction, QStringLiteral("Failed"));
        showUSBDebugPage();
        return;
    }
    tryConnectDevice(device);
}

void ConnectManagerViewCtrl::tryConnectDevice(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    showConnectingPage();
    // connect() runs on a pool thread so that it does not block the GUI. The lambda holds a shared
    // pointer that keeps the device alive until it returns, and the outcome comes back through the
    // delegate.
    QThreadPool::globalInstance()->start([device] { device->connect(); });
}

void ConnectManagerViewCtrl::reconnectDevice()
{
    tryConnectDevice(currentDevice());
}

// Gives the first part of the device label in loadDeviceInfo(). DevicePlatformCar has no case here
// and becomes Other.
QString ConnectManagerViewCtrl::platformWord(uint64_t platform)
{
    switch (platform) {
    case DevicePlatformUnknown:
        return QStringLiteral("Unknown");
    case DevicePlatformAndroid:
        return QStringLiteral("Android");
    case DevicePlatformIOS:
        return QStringLiteral("iOS");
    case DevicePlatformMTK:
        return QStringLiteral("MTK");
    case DevicePlatformIPod:
        return QStringLiteral("iPod");
    default:
        return QStringLiteral("Other");
    }
}

int ConnectManagerViewCtrl::failureVariant(uint64_t status, uint64_t platform)
{
    switch (status) {
    case DeviceConnectionAsleep:
        return ConnectFailedViewCtrl::Asleep;
    case DeviceConnectionPasscodeRequired:
        return ConnectFailedViewCtrl::IOSPasscode;
    case DeviceConnectionNotAuthorized:
        // The same status leads to two pages: iOS gives IOSTrust (4), every other platform
        // AndroidAuthorization (1), which also starts the automatic retry.
        return platform == DevicePlatformIOS ? ConnectFailedViewCtrl::IOSTrust
                                             : ConnectFailedViewCtrl::AndroidAuthorization;
    default:
        return ConnectFailedViewCtrl::Generic;
    }
}

// Reached through the relay while its shared lock is held, on the thread the device reports from.
// It blocks while data loads, which would freeze the window if it ran on the GUI thread.
void ConnectManagerViewCtrl::mobileDeviceEndConnected(const std::shared_ptr<IMobileDevice>& device)
{
    IM_Logger::share().logInfo("ConnectManagerViewCtrl mobileDeviceEndConnected:%p OSPlatform:%d",
                               static_cast<const void*>(device.get()), device ? int(device->OSPlatform()) : 0);
    if (!device || device->IsDeviceRemoved()) {
        return;
    }
    const uint64_t status = device->connectionStatus();
    const uint64_t platform = device->OSPlatform();
    if (status != DeviceConnectionConnected) {
        IM_Logger::share().logDebug("ConnectManagerViewCtrl mobileDeviceEndConnected failed: %p OSPlatform:%d",
                                    static_cast<const void*>(device.get()), int(platform));
        // A failure is counted for whichever device reports it, but only the current device
        // changes the page or posts the notification.
        collect(kTransferConnectStateAction, QStringLiteral("Failed"));
        if (device == currentDevice()) {
            NotificationCenter::defaultCenter().postNotification(kMobileDeviceConnectEndAndFailed,
                                                                 QVariant::fromValue(MobileDevicePtr(device)));
            const int variant = failureVariant(status, platform);
            showFailurePage(variant);
            if (variant == ConnectFailedViewCtrl::AndroidAuthorization) {
                // Once the user allows this computer on the phone, the flow tries again by itself.
                std::weak_ptr<Relay> relay = m_relay;
                // The state holds the device weakly, so it does not keep the device alive; if the
                // device is gone when the callback runs, no retry follows. The relay is weak too,
                // and the retry is posted to the GUI thread, where the flow is checked once more.
                device->waitReady(2, std::any(std::weak_ptr<IMobileDevice>(device)), [relay](const std::any& state) {
                    const auto* weak = std::any_cast<std::weak_ptr<IMobileDevice>>(&state);
                    const auto ready = weak ? weak->lock() : nullptr;
                    if (const auto target = relay.lock(); target && ready) {
                        target->with([&](ConnectManagerViewCtrl& flow) {
                            MainQueue::async([guard = QPointer<ConnectManagerViewCtrl>(&flow), ready] {
                                if (guard) {
                                    guard->tryConnectDevice(ready);
                                }
                            });
                        });
                    }
                    return true;
                });
            }
        }
        stopConnectAnimation();
        return;
    }
    collect(kTransferConnectStateAction, QStringLiteral("Success"));
    loadDeviceInfo(device);
    const auto item = m_devices->findDevicesItem(device);
    {
        // A device not in the list stores null here, so curDeviceItem() does not keep the item of
        // an earlier device.
        std::lock_guard lock(m_mutex);
        m_curDeviceItem = item;
    }
    if (!item) {
        IM_Logger::share().logError("ConnectManagerViewCtrl: the connected device is not listed");
        return;
    }
    if (device->IsDeviceRemoved()) {
        return;
    }
    item->syncLoadDeviceItemData();
    item->adjustDeviceScreenOffTimeout();
    MainQueue::async([guard = QPointer<ConnectManagerViewCtrl>(this), device, item] {
        // Much can change before this runs. If the user started device B while A was loading, A
        // differs from currentDevice() and its success is not announced.
        if (!guard || device->IsDeviceRemoved() || device != guard->currentDevice()) {
            return;
        }
        guard->stopConnectAnimation();
        NotificationCenter::defaultCenter().postNotification(kMobileDeviceConnectSuccessed,
                                                             QVariant::fromValue(MobileDeviceItemPtr(item)));
    });
}

void ConnectManagerViewCtrl::loadDeviceInfo(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    // Blocks until the load is done. The flag forces a new load even when synchronised: storage
    // figures are read afresh each time, while info and statistics are loaded only when not yet
    // synchronised.
    const auto wait = [](const std::shared_ptr<ILoadable>& loadable, bool always) {
        if (loadable && (always || loadable->syncState() != ILoadable::kSyncStateSynchronised)) {
            if (const auto task = loadable->load({}, {})) {
                task->waitDone();
            }
        }
    };
    const auto info = device->deviceInfo();
    wait(info, false);
    wait(device->deviceStorageInfos(), true);
    QString label = platformWord(device->OSPlatform());
    // The info was waited for above because the label needs it: Android with brand B and version
    // 13 gives Android_B_13, and without info just Android. Passing both values to one arg() keeps
    // a %2 inside the brand from being replaced.
    if (info) {
        label += QStringLiteral("_%1_%2").arg(info->brand(), info->OSVersion());
    }
    collect(kTransferDeviceinfoAction, label);
    wait(device->deviceStatistics(), false);
}

void ConnectManagerViewCtrl::mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device)
{
    IM_Logger::share().logInfo("ConnectManagerViewCtrl mobileDeviceDisConnected:%p OSPlatform:%d",
                               static_cast<const void*>(device.get()), device ? int(device->OSPlatform()) : 0);
    // Posted for whichever device reports it. The current device and item stay set, so
    // reconnectDevice() can still try the same device.
    NotificationCenter::defaultCenter().postNotification(kMobileDeviceDisConnected,
                                                         QVariant::fromValue(MobileDevicePtr(device)));
}

bool ConnectManagerViewCtrl::mobileDevicePreventScreenOff(const std::shared_ptr<IMobileDevice>& device)
{
    const auto current = currentDevice();
    if (!current || current != device || current->OSPlatform() != DevicePlatformAndroid) {
        return false;
    }
    // The setting is looked up by serial number, so without device info there is no key to ask for
    // and the answer is false.
    const auto info = current->deviceInfo();
    return info && UserDefaults::standard().boolForKey(QVMobileDeviceItem::screenOffTimeoutKey(info->serialNumber()));
}
