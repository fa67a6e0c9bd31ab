// The Transfer page: its bar and body, the device callbacks, switching and the device menu.
#include "MainModule/Transfer/TransferViewCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/ATBorderView.h"
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/DeviceListMenu.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include "Devorin/Devorin.h"
#include "Devorin/IMobileDevice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Turns device events into one of two bodies: the connection flow, or the task list once the
// device is connected. Device callbacks change the device list and m_curDeviceItem at once on
// their own thread, then queue the view work with onMainQueue(), where the current device is read
// again because it may have changed meanwhile. switchViewByDevice() picks the body, and
// addSubviewToBodyView() swaps it in. The widgets are built by the first view() call.
// eventFilter() keeps m_isShown, which tells the callbacks whether the page itself should react.
QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Runs `work` on the GUI thread while `owner` lives.
template <class F> void onMainQueue(QObject* owner, F work)
{
    // The guard is tested on the GUI thread just before the work runs, so work queued for a page
    // that has since been destroyed is dropped.
    MainQueue::async([guard = QPointer<QObject>(owner), work = std::move(work)]() mutable {
        if (guard) {
            work();
        }
    });
}

} // namespace

TransferViewCtrl::TransferViewCtrl(IMobileDeviceMgr* manager, QVMobileDeviceDataSource* devices, QObject* parent)
    : QObject(parent), m_manager(manager ? manager : &Devorin::defaultManager()),
      m_devices(devices ? devices : &QVMobileDeviceDataSource::share())
{
    m_services.warning = [](const QString& message, const QString& title, const QString& button,
                            const QRect& parentRect) {
        return MGMessageBox::warning(message, title, QString(), button, QImage(), parentRect);
    };
    // Made here and not on first use, because isHasTask() and the destructor use it without a null
    // check.
    m_transferManagerViewCtrl = new TransferManagerViewCtrl(this);
    m_transferManagerViewCtrl->setOwner(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kMobileDeviceConnectSuccessed, [this](const Notification& note) {
        const auto item = note.object.value<MobileDeviceItemPtr>();
        // The item is captured by value: the notification may be gone when the queued work runs.
        onMainQueue(this, [this, item] { mobileDeviceConnectSuccessed(item); });
    });
    center.addObserver(this, kMobileDeviceDisConnected, [this](const Notification& note) {
        // Runs directly on the posting thread, since the method changes the device list there and
        // queues its view part itself.
        mobileDeviceDisConnected(note.object.value<MobileDevicePtr>());
    });
    center.addObserver(this, kAppThemeDidChange,
                       [this](const Notification&) { QMetaObject::invokeMethod(this, [this] { theme(); }); });
    // Comes last, because callbacks may arrive on another thread as soon as the page is registered
    // and need its members ready.
    m_manager->addDeletegate(this);
}

TransferViewCtrl::~TransferViewCtrl()
{
    // The sources of events are cut off first, before the widgets they would reach are taken down.
    m_manager->removeDelegate(this);
    NotificationCenter::defaultCenter().removeObserver(this);
    // Needs m_view alive, as it takes the event filter off the main window through it.
    closeWaitPopup();
    // What goes below reports to the filter no more.
    if (m_view) {
        m_view->removeEventFilter(this);
    }
    if (m_boxBody) {
        m_boxBody->removeEventFilter(this);
    }
    if (m_tableView) {
        m_tableView->viewport()->removeEventFilter(this);
    }
    if (m_popupWindow) {
        m_popupWindow->removeEventFilter(this);
    }
    // eventFilter() tests this pointer before it asks for the viewport, so events during the
    // deletions below do not reach a dying table.
    m_tableView = nullptr;
    // Once opened, the pop-up holds m_arrowView as its content and deletes it along with itself;
    // otherwise the view has no parent and is deleted here.
    if (m_popupWindow) {
        delete m_popupWindow.data();
    } else {
        delete m_arrowView;
    }
    // The bodies belong to their controllers.
    if (m_connectManagerViewCtrl && m_connectManagerViewCtrl->view()) {
        // Without detaching, deleting m_view would delete this body too, as a child widget.
        m_connectManagerViewCtrl->view()->setParent(nullptr);
    }
    if (m_transferManagerViewCtrl->view()) {
        m_transferManagerViewCtrl->view()->setParent(nullptr);
    }
    // The QPointer is null if a parent widget has already deleted the view, and then this does
    // nothing.
    delete m_view.data();
}

void TransferViewCtrl::setServices(Services services)
{
    // A set without a warning box keeps the present one, so m_services.warning stays callable.
    if (!services.warning) {
        services.warning = m_services.warning;
    }
    m_services = std::move(services);
}

// Builds the page on the first call. theme() runs last because it colours widgets from both
// building steps. m_view is set at the start of buildView(), so a nested call returns at once.
QWidget* TransferViewCtrl::view()
{
    if (!m_view) {
        buildView();
        setupWaitTransferUI();
        theme();
    }
    return m_view;
}

void TransferViewCtrl::buildView()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("TransferView"));
    m_view->resize(900, 564);
    // Installed before the page is put into a window, so the ParentChange and Show events that set
    // m_isShown are seen.
    m_view->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topBox = new BackgroundView(m_view);
    m_topBox->setFixedHeight(kTopBarHeight);
    auto* bar = new QHBoxLayout(m_topBox);
    bar->setContentsMargins(16, 7, 16, 7);
    m_btnDeviceList = new MGPullDownButton(m_topBox);
    m_btnDeviceList->setMainBarLook();
    m_btnDeviceList->setFixedSize(230, 30);
    m_btnDeviceList->setCmmenu(std::make_shared<CMMenu>());
    QFont titleFont = m_btnDeviceList->font();
    titleFont.setPointSize(11);
    m_btnDeviceList->setFont(titleFont);
    bar->addWidget(m_btnDeviceList);
    bar->addStretch(1);

    m_boxWaitTransfer = new QWidget(m_topBox);
    auto* notice = new QHBoxLayout(m_boxWaitTransfer);
    notice->setContentsMargins(0, 0, 0, 0);
    notice->setSpacing(6);
    m_imgvWaitTransfer = new QLabel(m_boxWaitTransfer);
    m_imgvWaitTransfer->setFixedSize(16, 16);
    m_lblWaitTransfer = new QVUrlLabel(m_boxWaitTransfer);
    m_lblWaitTransfer->setClickURLAction(this, [this](QObject*) { showWaitTransferView(); });
    notice->addWidget(m_imgvWaitTransfer);
    notice->addWidget(m_lblWaitTransfer);
    m_boxWaitTransfer->hide();
    bar->addWidget(m_boxWaitTransfer);
    bar->addStretch(1);

    m_btnAddFiles = new MGPopupButton(m_topBox);
    m_btnAddFiles->setText(localized("Add Files"));
    // The text's width plus 16 on either side and 16 more: a text of 60 pixels gives a button of
    // 108.
    m_btnAddFiles->setFixedSize(m_btnAddFiles->fontMetrics().horizontalAdvance(m_btnAddFiles->text()) + 2 * 16 + 16,
                                30);
    m_btnAddFiles->setAction([this](MGPopupButton*) { addFiles(); });
    m_btnAddFiles->hide();
    bar->addWidget(m_btnAddFiles);
    layout->addWidget(m_topBox);

    m_boxBody = new QWidget(m_view);
    // The body has no layout; its content follows a new size only through the Resize case in
    // eventFilter().
    m_boxBody->installEventFilter(this);
    layout->addWidget(m_boxBody, 1);
    m_btnDeviceList->hide();
}

void TransferViewCtrl::theme()
{
    // The theme may change before the page is built; view() applies the current colours then.
    if (!m_view) {
        return;
    }
    m_topBox->setBackgroundColor(ThemeColor::darkerBoxContentColor());
    m_topBox->setBoundsLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    m_btnDeviceList->setTitleColor(ThemeColor::commonTextColor());
    m_lblWaitTransfer->setNormalForegroundColor(ThemeColor::orangeTextColor());
    m_lblWaitTransfer->resetAttributedString();
    m_btnAddFiles->changeTextColor(ThemeColor::commonTextColor());
    m_btnAddFiles->changeShowArrow(false);
    m_imgvWaitTransfer->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-517_"))));
    if (m_deleteButton) {
        m_deleteButton->setIcon(
            QIcon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-31_")))));
    }
}

// An atomic copy of the widget's state, because device threads must not ask the widget itself.
bool TransferViewCtrl::isShown() const
{
    return m_isShown.load();
}

bool TransferViewCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view.data()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            // isHidden() tells only whether the view itself was hidden, unlike isVisible(), so a
            // page in a minimized main window still counts as shown. Without a parent it does not.
            m_isShown.store(m_view->parentWidget() && !m_view->isHidden());
            break;
        default:
            break;
        }
    } else if (m_tableView && watched == m_tableView->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            waitTableMouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            waitTableMouseExited();
        }
    } else if (watched == m_popupWindow.data() && event->type() == QEvent::WindowDeactivate) {
        closeWaitPopup();
    } else if (m_view && watched == m_view->window() && event->type() == QEvent::WindowStateChange &&
               m_view->window()->isMinimized()) {
        closeWaitPopup();
    } else if (watched == m_boxBody && event->type() == QEvent::Resize) {
        if (QWidget* content = bodyContent()) {
            content->setGeometry(m_boxBody->rect());
        }
    }
    // The events are only watched; the base class returns false, so they go on to their targets.
    return QObject::eventFilter(watched, event);
}

bool TransferViewCtrl::isHasTask() const
{
    return m_transferManagerViewCtrl->hasTransferTask();
}

ConnectManagerViewCtrl* TransferViewCtrl::connectManager()
{
    if (!m_connectManagerViewCtrl) {
        m_connectManagerViewCtrl = new ConnectManagerViewCtrl(m_devices, this);
    }
    return m_connectManagerViewCtrl;
}

std::shared_ptr<QVMobileDeviceItem> TransferViewCtrl::curDeviceItem() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the item stays alive even if another thread replaces
    // it. Callers that need one consistent device keep this copy instead of asking twice.
    return m_curDeviceItem;
}

void TransferViewCtrl::setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    std::lock_guard lock(m_mutex);
    m_curDeviceItem = item;
}

// ---- the body

QWidget* TransferViewCtrl::bodyContent() const
{
    if (!m_boxBody) {
        return nullptr;
    }
    // addSubviewToBodyView() leaves at most one child that is not hidden. isHidden() also gives
    // the right answer while the whole page is off screen.
    for (QWidget* child : m_boxBody->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) {
            return child;
        }
    }
    return nullptr;
}

void TransferViewCtrl::addSubviewToBodyView(QWidget* content)
{
    // Widgets may be touched only on the GUI thread, so a call from elsewhere posts itself there,
    // and is dropped if the content has been deleted by then.
    if (!MainQueue::isMainThread()) {
        onMainQueue(this, [this, guarded = QPointer<QWidget>(content)] {
            if (guarded) {
                addSubviewToBodyView(guarded);
            }
        });
        return;
    }
    view();
    for (QWidget* child : m_boxBody->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != content) {
            // Hidden, not deleted: the bodies belong to their controllers and are shown again
            // later.
            child->hide();
        }
    }
    // Null content leaves the body empty. show() comes last because a widget that gets a new
    // parent is hidden by Qt.
    if (content) {
        content->setParent(m_boxBody);
        content->setGeometry(m_boxBody->rect());
        content->show();
    }
}

void TransferViewCtrl::addFiles()
{
    m_transferManagerViewCtrl->importFile();
}

void TransferViewCtrl::loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos)
{
    // Media is taken only while the task list is in the body. The first test keeps two null
    // pointers from counting as a match.
    if (bodyContent() && bodyContent() == m_transferManagerViewCtrl->view()) {
        m_transferManagerViewCtrl->loadMediaFromMediaBrowers(infos);
    }
}

// Picks the body when the page opens. The page's own device comes first, then the device list's;
// an online one goes straight to the task list, another one to the connection flow. Only with no
// device at all is the manager asked.
void TransferViewCtrl::startShowView()
{
    view();
    if (!curDeviceItem()) {
        setCurDeviceItem(m_devices->curDeviceItem());
    }
    const auto current = curDeviceItem();
    if (current && current->isOnline()) {
        goToDeviceTranferView();
        return;
    }
    m_btnAddFiles->hide();
    m_boxWaitTransfer->hide();
    if (current) {
        goToConnectView(current);
        return;
    }
    const auto added = m_devices->addConnectedDevices(m_manager->getConnectDevices());
    if (!added) {
        goToConnectView(nullptr);
        return;
    }
    // Set before the view work is queued, so a device inserted in between finds a current device
    // and does not take its place.
    setCurDeviceItem(added);
    onMainQueue(this, [this, added] {
        goToConnectView(added);
        refreshDeviceList();
    });
}

void TransferViewCtrl::goToConnectView(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    ConnectManagerViewCtrl* flow = connectManager();
    addSubviewToBodyView(flow->view());
    flow->startConnectDevice(item);
    setConnectDeviceTitle(item ? item->mobileDevice() : nullptr);
    // The notice belongs to the state without a device. With one, the flow is already under way
    // and the notice and pop-up go away.
    if (!item && !m_waitTransferItemList.isEmpty()) {
        reloadWaitTable();
        updateVideoCountLabel();
    } else {
        closeWaitPopup();
        m_boxWaitTransfer->hide();
    }
}

void TransferViewCtrl::goToDeviceTranferView()
{
    view();
    m_btnAddFiles->show();
    m_btnDeviceList->show();
    closeWaitPopup();
    m_boxWaitTransfer->hide();
    addSubviewToBodyView(m_transferManagerViewCtrl->view());
    const auto current = curDeviceItem();
    // The waiting files are passed on each time the task list is opened, together with the device
    // they are meant for.
    m_transferManagerViewCtrl->addTransferItem(m_waitTransferItemList, current);
    setConnectDeviceTitle(current ? current->mobileDevice() : nullptr);
}

void TransferViewCtrl::switchViewByDevice(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    // A device that is still connecting counts as not connected and stays in the flow, as does a
    // null item.
    if (!item || item->connectStatus() != DeviceConnectionConnected) {
        m_btnAddFiles->hide();
        goToConnectView(item);
        return;
    }
    m_transferManagerViewCtrl->startShowTransferView();
    goToDeviceTranferView();
}

// ---- the device pull-down

QString TransferViewCtrl::checkDeviceTitle(const std::shared_ptr<IMobileDevice>& device)
{
    return QVMobileDeviceItem::deviceTitle(device);
}

void TransferViewCtrl::setConnectDeviceTitle(const std::shared_ptr<IMobileDevice>& device)
{
    view();
    // Without a device there is nothing to name or add files to, so both buttons go.
    if (!device) {
        m_btnAddFiles->hide();
        m_btnDeviceList->hide();
        return;
    }
    m_btnDeviceList->show();
    refreshDeviceList();
    const QString title = checkDeviceTitle(device);
    m_btnDeviceList->setTitle(title);
    m_btnDeviceList->update();
    // The name comes from the device, so it is capped before it goes into the log.
    IM_Logger::share().logInfo("setDeviceListButtonTitle:%s", qUtf8Printable(LoggedValue::capped(title)));
}

void TransferViewCtrl::refreshDeviceList()
{
    view();
    auto menu = std::make_shared<CMMenu>();
    const auto items = m_devices->allItems();
    // A single device leaves the menu empty, as there is nothing to switch to; with two, both are
    // listed.
    const bool several = items.size() >= 2;
    if (several) {
        DeviceListMenu::addPhoneEntries(*menu, items, this, [this](CMMenuItem* picked) { deviceItemSelected(picked); });
    }
    DeviceListMenu::apply(m_btnDeviceList, menu, several);
}

void TransferViewCtrl::deviceItemSelected(CMMenuItem* menuItem)
{
    // An entry that carries no device item gives null here and is ignored.
    const auto item = menuItem ? menuItem->representedObject().value<MobileDeviceItemPtr>() : nullptr;
    if (!item || !item->mobileDevice()) {
        return;
    }
    const auto current = curDeviceItem();
    // A running transfer blocks the switch. The button's title is set back to the current device,
    // which stays selected.
    if (m_transferManagerViewCtrl->hasTransferTask()) {
        warn(localized("Can't switch device when it is transferring!"), QString(), localized("OK"));
        if (current) {
            m_btnDeviceList->setTitle(checkDeviceTitle(current->mobileDevice()));
        }
        return;
    }
    // Picking the connected current device only restores the title. If it is current but not
    // connected, the code goes on and starts its connection flow again.
    if (item == current && item->connectStatus() == DeviceConnectionConnected) {
        m_btnDeviceList->setTitle(checkDeviceTitle(current->mobileDevice()));
        return;
    }
    setCurDeviceItem(item);
    // The page and the device list each keep a current device, and both must change together.
    m_devices->setCurDeviceItem(item);
    switchViewByDevice(item);
}

void TransferViewCtrl::warn(const QString& message, const QString& title, const QString& button)
{
    if (m_services.warning) {
        m_services.warning(message, title, button, pageWindowFrame());
    }
}

QRect TransferViewCtrl::pageWindowFrame() const
{
    // Before the page is built this gives an empty rectangle.
    return m_view && m_view->window() ? m_view->window()->frameGeometry() : QRect();
}

// ---- device callbacks (device layer threads)

void TransferViewCtrl::mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    // The device joins the list even if the tests below end the callback, so an iPod or a device
    // already connecting is listed but does not start the flow.
    const auto item = m_devices->addDeviceItem(device);
    const uint64_t status = device->connectionStatus();
    if (!item || item->isiPod() || status == DeviceConnectionConnected || status == DeviceConnectionConnecting) {
        return;
    }
    // A device in use is not displaced; the new one only appears in the pull-down.
    if (curDeviceItem()) {
        onMainQueue(this, [this] { refreshDeviceList(); });
        return;
    }
    setCurDeviceItem(item);
    m_devices->setCurDeviceItem(item);
    onMainQueue(this, [this, item] {
        // The device may have been removed or replaced before this runs. If the page is not shown,
        // startShowView() finds the current device later.
        if (isShown() && curDeviceItem() == item) {
            refreshDeviceList();
            goToConnectView(item);
        }
    });
}

void TransferViewCtrl::mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    // Ends a connection attempt still running for the device; the cast gives null for devices that
    // do not offer this.
    if (auto* cancel = dynamic_cast<ICancelConnect*>(device.get())) {
        cancel->cancelConnect();
    }
    const auto current = curDeviceItem();
    // Another device went, so the current one and its body stay and only the menu changes.
    if (!current || current->mobileDevice() != device) {
        m_devices->removeDeviceItem(device);
        onMainQueue(this, [this] { refreshDeviceList(); });
        return;
    }
    // Cleared before the list drops the device, so other threads do not pick up the removed one as
    // current. If devices remain, the list names the next; otherwise the page goes to the
    // connection flow with null.
    setCurDeviceItem(nullptr);
    m_devices->removeDeviceItem(device);
    if (m_devices->count() > 0) {
        setCurDeviceItem(m_devices->switchDeviceItem());
    }
    onMainQueue(this, [this] {
        // The runs for the device that went are stopped, shown or not.
        m_transferManagerViewCtrl->onDeviceDisConnect();
        if (isShown()) {
            refreshDeviceList();
            switchViewByDevice(curDeviceItem());
        }
    });
}

void TransferViewCtrl::mobileDeviceConnectSuccessed(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    // With the page out of sight its body stays as it is, and the main window is told the device's
    // name: the current device's, or the connected item's if there is none.
    if (!isShown()) {
        const auto current = curDeviceItem();
        const QString name = current ? current->deviceName() : (item ? item->deviceName() : QString());
        NotificationCenter::defaultCenter().postNotification(MainWindowHandOff::kMobileDeviceConnectBubbleNotification,
                                                             name);
        return;
    }
    // A success for a device that is no longer the current one does not change the body.
    if (item && item == curDeviceItem()) {
        goToDeviceTranferView();
    }
}

void TransferViewCtrl::mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device)
{
    // An unplugged device is left to mobileDeviceRemoved(); this handles a lost connection with
    // the device still present.
    if (!device || device->IsDeviceRemoved()) {
        return;
    }
    const auto current = curDeviceItem();
    if (!isShown()) {
        // Out of sight there is no one to ask, so the device is dropped and startShowView() looks
        // for devices afresh.
        m_devices->removeDeviceItem(device);
        if (current && current->mobileDevice() == device) {
            setCurDeviceItem(nullptr);
        }
        return;
    }
    if (!current || current->mobileDevice() != device) {
        return;
    }
    onMainQueue(this, [this, device] {
        // Tested again on the GUI thread: no second box opens over another dialog, and none for a
        // device unplugged in the meantime.
        if (QApplication::activeModalWidget() || device->IsDeviceRemoved()) {
            return;
        }
        const int answer =
            m_services.warning
                ? m_services.warning(
                      localized("Your phone is disconnected. Please unlock your phone and re-connect it."),
                      localized("Warning"), localized("OK"), pageWindowFrame())
                : 0;
        // The device may change while the box is open, so it is read after the answer. Only 1, the
        // box's button, leads to a new attempt; the 0 used without a box does not.
        const auto now = curDeviceItem();
        if (answer == 1 && !device->IsDeviceRemoved() && now) {
            now->settingDeviceScreenOffUserDefaults();
            switchViewByDevice(now);
        }
    });
}
