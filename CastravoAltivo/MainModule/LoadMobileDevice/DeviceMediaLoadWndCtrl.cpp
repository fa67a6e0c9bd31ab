// The device media window: its pages, the device pull-down, the device and camcorder callbacks,
// playing and the hand-over.
#include "MainModule/LoadMobileDevice/DeviceMediaLoadWndCtrl.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/CameraDevice/CameraDeviceManager.h"
#include "DataModule/CameraDevice/cameraMediaItem+MediaNode.h"
#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadCamDevice/CameraWindowController.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTexts.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewCrtl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectManagerViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/DeviceListMenu.h"
#include "MainModule/Transfer/TransferConstants.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"

#include "Devorin/Devorin.h"
#include "Devorin/IMobileDevice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using DeviceMediaTexts::filled;
using DeviceMediaTexts::localized;

// Runs `work` on the GUI thread while `owner` lives.
template <class F> void onMainQueue(QObject* owner, F work)
{
    // The guard is tested when the queued call runs, not when it is posted, so `work` may capture
    // a plain `this`: a controller deleted in the meantime just drops the call.
    MainQueue::async([guard = QPointer<QObject>(owner), work = std::move(work)]() mutable {
        if (guard) {
            work();
        }
    });
}

// The Off picture shows while a checkable button is unchecked and the On picture while it is
// checked, so the view buttons change their look through setChecked alone.
QIcon twoStateIcon(const QString& normal, const QString& alternate)
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(normal)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(alternate)), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace

// Each of the three sources may be null here; joinSources puts the shared instance in its place on
// the first modal run. Until then the helpers that can be reached earlier, such as cameraCount,
// answer as if there were no device.
DeviceMediaLoadWndCtrl::DeviceMediaLoadWndCtrl(IMobileDeviceMgr* manager, QVMobileDeviceDataSource* devices,
                                               CameraDeviceManager* cameras, QObject* parent)
    : QObject(parent), m_manager(manager), m_devices(devices), m_cameras(cameras)
{
    m_services.warning = [](const QString& message, const QString& title, const QString& button,
                            const QRect& parentRect) {
        return MGMessageBox::warning(message, title, QString(), button, QImage(), parentRect);
    };
    m_services.makePlayer = [] { return std::make_unique<MTPlayerViewController>(); };
    // The window is read when the panel opens, not when this callback is made, because it is built
    // later. An empty string means the user dismissed the panel or chose nothing.
    m_services.chooseFolder = [this](const QString& path) {
        QFileDialog panel(m_window, localized("Load"), path);
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly);
        panel.setOption(QFileDialog::DontResolveSymlinks);
        panel.setLabelText(QFileDialog::Accept, localized("Load"));
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) {
            return QString();
        }
        return panel.selectedFiles().first();
    };
}

DeviceMediaLoadWndCtrl::~DeviceMediaLoadWndCtrl()
{
    // Nobody calls in any more: the device manager waits for a delivery under way.
    if (m_joined) {
        // Only a joined controller has anything to undo, and only then are the source pointers
        // sure to be filled. The info delegate is cleared only while it is still this object, so
        // another window that has taken the role keeps it.
        m_manager->removeDelegate(this);
        NotificationCenter::defaultCenter().removeObserver(this);
        m_cameras->deleteDelegate(this);
        if (m_cameras->showInfoDelegate() == this) {
            m_cameras->setShowInfoDelegate(nullptr);
        }
    }
    // The camera window and the player are destroyed after this body has run. Their delegate is
    // cut first, so that closing down they do not call into a half-destroyed controller.
    if (m_cameraWindow) {
        m_cameraWindow->setDelegate(nullptr);
    }
    if (m_player) {
        m_player->setDelegate(nullptr);
        // The player's view was reparented into the body when it was shown. It is taken out again
        // here, as deleting the window would otherwise delete it under its controller.
        if (m_player->view()) {
            m_player->view()->setParent(nullptr);
        }
    }
    // The views belong to their controllers.
    if (m_connectManagerViewCtrl && m_connectManagerViewCtrl->view()) {
        m_connectManagerViewCtrl->view()->setParent(nullptr);
    }
    // The page controllers are children of this object and die in QObject's destructor, after the
    // window. Their views must therefore leave the window before it is deleted below.
    if (m_tableViewCtrl && m_tableViewCtrl->view()) {
        m_tableViewCtrl->view()->setParent(nullptr);
    }
    if (m_imageBrowserViewCtrl && m_imageBrowserViewCtrl->view()) {
        m_imageBrowserViewCtrl->view()->setParent(nullptr);
    }
    delete m_window.data();
}

// An empty callback keeps the one already set, so a caller can replace a single service. The load
// queue is not merged this way: it is taken as given, and null makes the export fall back to the
// shared queue.
void DeviceMediaLoadWndCtrl::setServices(Services services)
{
    if (!services.warning) {
        services.warning = m_services.warning;
    }
    if (!services.makePlayer) {
        services.makePlayer = m_services.makePlayer;
    }
    if (!services.chooseFolder) {
        services.chooseFolder = m_services.chooseFolder;
    }
    m_services = std::move(services);
}

// ---- the window

ModalRunDialog* DeviceMediaLoadWndCtrl::window()
{
    // The window is built on first use, and nearly every page method calls this first. buildWindow
    // sets m_window in its first statement, so a nested call finds the window and does not build a
    // second one.
    if (!m_window) {
        buildWindow();
        windowDidLoad();
    }
    return m_window;
}

// Three boxes are nested, each a stack showing one widget. The body holds the device page, the
// player or the full-size connect view; the device switch box under the banner holds the media
// page or the connect view; the media box holds the table or the grid. The pages' controllers are
// not made here but on first need.
void DeviceMediaLoadWndCtrl::buildWindow()
{
    m_window = new ModalRunDialog(0);
    m_window->setObjectName(QStringLiteral("DeviceMediaLoadWnd"));
    m_window->resize(kWidth, kHeight);
    m_window->setMinimumSize(640, 420);
    // The close box goes through closeWindow, so a video that is playing is stopped before the
    // modal run ends.
    m_window->onCloseBox = [this] { closeWindow(); };
    auto* root = new QVBoxLayout(m_window);
    root->setContentsMargins(0, 0, 0, 0);
    m_boxBody = new QWidget(m_window);
    m_boxBody->setObjectName(QStringLiteral("DeviceMediaBody"));
    // The constructor installs the stack as the box's layout. setBoxContent and boxContent cast
    // that layout without a check, so each box must get a QStackedLayout before it is used.
    new QStackedLayout(m_boxBody);
    root->addWidget(m_boxBody);

    // The device page: the banner over the device switch box.
    // Owned by the body from the start; the boxes' layouts move the pages where they show.
    m_devicePage = new QWidget(m_boxBody);
    // Until a stack takes the page it is a plain child of the body, and would show in the corner
    // together with the window if it were not hidden.
    m_devicePage->hide();
    m_devicePage->setObjectName(QStringLiteral("DevicePage"));
    auto* page = new QVBoxLayout(m_devicePage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_banner = new BackgroundView(m_devicePage);
    m_banner->setFixedHeight(kBannerHeight);
    auto* banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(16, 10, 16, 10);
    m_btnDeviceList = new MGPullDownButton(m_banner);
    m_btnDeviceList->setMainBarLook();
    m_btnDeviceList->setFixedSize(260, 30);
    m_btnDeviceList->setCmmenu(std::make_shared<CMMenu>());
    banner->addWidget(m_btnDeviceList);
    banner->addStretch(1);
    m_btnList = new QToolButton(m_banner);
    m_btnThumbnail = new QToolButton(m_banner);
    // The two buttons are in no exclusive group, so nothing unchecks one when the other is
    // clicked; clickViewButton and showMediaView set both states themselves.
    for (QToolButton* button : {m_btnList, m_btnThumbnail}) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(30, 30);
        button->setIconSize(QSize(20, 20));
        button->setFocusPolicy(Qt::NoFocus);
        banner->addWidget(button);
    }
    m_btnList->setObjectName(QStringLiteral("DeviceMediaListButton"));
    m_btnThumbnail->setObjectName(QStringLiteral("DeviceMediaThumbnailButton"));
    connect(m_btnList, &QToolButton::clicked, this, [this] { clickViewButton(true); });
    connect(m_btnThumbnail, &QToolButton::clicked, this, [this] { clickViewButton(false); });
    page->addWidget(m_banner);
    m_boxDeviceSwitch = new QWidget(m_devicePage);
    new QStackedLayout(m_boxDeviceSwitch);
    page->addWidget(m_boxDeviceSwitch, 1);

    // The media page: the media box over the button banner.
    m_mediaPage = new QWidget(m_boxBody);
    m_mediaPage->hide();
    m_mediaPage->setObjectName(QStringLiteral("MediaPage"));
    auto* media = new QVBoxLayout(m_mediaPage);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(0);
    m_boxMedia = new QWidget(m_mediaPage);
    new QStackedLayout(m_boxMedia);
    media->addWidget(m_boxMedia, 1);
    m_buttonBanner = new BackgroundView(m_mediaPage);
    m_buttonBanner->setFixedHeight(kButtonBannerHeight);
    auto* buttons = new QHBoxLayout(m_buttonBanner);
    buttons->setContentsMargins(16, 12, 16, 12);
    m_lblStatus = new QLabel(m_buttonBanner);
    m_lblStatus->setTextFormat(Qt::PlainText);
    buttons->addWidget(m_lblStatus, 1);
    m_btnAddToList = new MGHoverButton(m_buttonBanner);
    m_btnAddToList->setFixedSize(130, 32);
    connect(m_btnAddToList, &QAbstractButton::clicked, this, [this] { clickAddToList(); });
    buttons->addWidget(m_btnAddToList);
    media->addWidget(m_buttonBanner);
}

void DeviceMediaLoadWndCtrl::windowDidLoad()
{
    WindowCommon::zoomButtonHidden(m_window, true);
    WindowCommon::miniButtonHidden(m_window, true);
    m_window->setWindowTitle(QString());
    QFont font = m_lblStatus->font();
    font.setPointSize(13);
    m_lblStatus->setFont(font);
    m_btnDeviceList->setFont(font);
    m_btnAddToList->setText(localized("Add To List"));
    m_btnAddToList->setButtonDisplayType(5);
    theme();
}

// Runs when the window is built and again before each modal run, so colours that changed between
// two runs are picked up by a window that is kept.
void DeviceMediaLoadWndCtrl::theme()
{
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    QPalette text = m_lblStatus->palette();
    text.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_lblStatus->setPalette(text);
    m_btnDeviceList->setTitleColor(ThemeColor::commonTextColor());
    for (BackgroundView* banner : {m_banner, m_buttonBanner}) {
        banner->setBackgroundColor(ThemeColor::backgroundColor());
        banner->setBoundsLineColor(ThemeColor::mediaInfoboxLineColor(), true);
    }
    m_btnList->setIcon(twoStateIcon(QStringLiteral("Slice-picture-266_"), QStringLiteral("Slice-picture-270_")));
    m_btnThumbnail->setIcon(twoStateIcon(QStringLiteral("Slice-picture-272_"), QStringLiteral("Slice-picture-276_")));
    // The table is themed here once it exists. The grid is not, since showMediaView themes it each
    // time it comes up.
    if (m_tableViewCtrl) {
        m_tableViewCtrl->theme();
    }
}

// Runs its body once per controller, however often the window is opened; m_joined also tells the
// destructor that there is something to unregister. The sources are filled before any
// registration, because the device callbacks use m_devices without a null test.
void DeviceMediaLoadWndCtrl::joinSources()
{
    if (m_joined) {
        return;
    }
    m_joined = true;
    if (!m_manager) {
        m_manager = &Devorin::defaultManager();
    }
    if (!m_devices) {
        m_devices = &QVMobileDeviceDataSource::share();
    }
    if (!m_cameras) {
        m_cameras = &CameraDeviceManager::sharedCameraDeviceManager();
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The connect note is moved to the GUI thread here because its handler changes pages at once.
    // The disconnect note is handled on the posting thread, as its handler queues its own window
    // work.
    center.addObserver(this, kMobileDeviceConnectSuccessed, [this](const Notification& note) {
        const auto item = note.object.value<MobileDeviceItemPtr>();
        onMainQueue(this, [this, item] { mobileDeviceConnectSuccessed(item); });
    });
    center.addObserver(this, kMobileDeviceDisConnected, [this](const Notification& note) {
        mobileDeviceDisConnected(note.object.value<MobileDevicePtr>());
    });
    m_cameras->addDelegate(this);
    m_manager->addDeletegate(this);
}

// The sources are joined before startShowView, which may need the manager and the device list.
// Pages are placed before exec, so work that needs the running modal loop is deferred by the page
// methods themselves.
void DeviceMediaLoadWndCtrl::runModal(const QRect& parentRect, bool isMobileDevice)
{
    window();
    joinSources();
    m_parentRect = parentRect;
    WindowCommon::moveWindowToCenter(m_window, parentRect);
    m_isMobileDevice = isMobileDevice;
    m_cameras->setShowInfoDelegate(this);
    startShowView();
    theme();
    // Read by mobileDeviceDisConnected on other threads, hence atomic. A click on Add To List is
    // handled inside exec, so the export and the hand-over are done, and the flag is still set,
    // before exec returns 1 here; closing the window gives 0.
    m_isShown.store(true);
    m_lastResult = m_window->exec();
    m_isShown.store(false);
}

bool DeviceMediaLoadWndCtrl::isVisible() const
{
    return m_window && m_window->isVisible();
}

QRect DeviceMediaLoadWndCtrl::windowFrame() const
{
    return m_window ? m_window->frameGeometry() : QRect();
}

void DeviceMediaLoadWndCtrl::closeWindow()
{
    // The player object is kept between videos, so its existence does not mean that it is in use;
    // only a player whose view fills the body is closed.
    if (m_player && boxContent(m_boxBody) == m_player->view()) {
        m_player->close();
    }
    if (m_window) {
        m_window->done(0);
        m_window->close();
    }
}

bool DeviceMediaLoadWndCtrl::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}

// ---- boxes

void DeviceMediaLoadWndCtrl::setBoxContent(QWidget* box, QWidget* content)
{
    // A widget is added once and afterwards only brought to the front. Adding reparents it and
    // takes it out of the stack it was in, which is how the one connect view moves between the
    // body and the device switch box; the index test then fails in the old box and adds it afresh
    // next time.
    auto* stack = static_cast<QStackedLayout*>(box->layout());
    if (stack->indexOf(content) < 0) {
        stack->addWidget(content);
    }
    stack->setCurrentWidget(content);
}

// Null for a box not built yet and for an empty one, so callers can compare the result with a view
// before the window exists.
QWidget* DeviceMediaLoadWndCtrl::boxContent(const QWidget* box)
{
    if (!box) {
        return nullptr;
    }
    return static_cast<QStackedLayout*>(box->layout())->currentWidget();
}

QWidget* DeviceMediaLoadWndCtrl::bodyContent() const
{
    return boxContent(m_boxBody);
}

QWidget* DeviceMediaLoadWndCtrl::deviceSwitchContent() const
{
    return boxContent(m_boxDeviceSwitch);
}

QWidget* DeviceMediaLoadWndCtrl::mediaBoxContent() const
{
    return boxContent(m_boxMedia);
}

// Tells what the body holds, not what is on screen: it stays true for a hidden window and is false
// while the player or the full-size connect view is in front.
bool DeviceMediaLoadWndCtrl::isDevicePagePlaced() const
{
    return m_window && bodyContent() == m_devicePage;
}

bool DeviceMediaLoadWndCtrl::isMediaPagePlaced() const
{
    return isDevicePagePlaced() && deviceSwitchContent() == m_mediaPage;
}

void DeviceMediaLoadWndCtrl::placeMediaPage()
{
    setBoxContent(m_boxBody, m_devicePage);
    setBoxContent(m_boxDeviceSwitch, m_mediaPage);
}

void DeviceMediaLoadWndCtrl::setViewButtonsHidden(bool hidden)
{
    m_btnList->setHidden(hidden);
    m_btnThumbnail->setHidden(hidden);
}

// ---- state

std::shared_ptr<QVMobileDeviceItem> DeviceMediaLoadWndCtrl::curDeviceItem() const
{
    // The lock covers just the copying of the pointer. A device thread may change the current
    // phone between two calls, so a method should take one copy, test it and go on with that same
    // copy.
    std::lock_guard lock(m_mutex);
    return m_curDeviceItem;
}

void DeviceMediaLoadWndCtrl::setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    std::lock_guard lock(m_mutex);
    m_curDeviceItem = item;
}

// The list is a copy but its nodes are shared: artwork set on a node through one copy is seen by
// every holder of that node.
DeviceMediaLoadWndCtrl::NodeList DeviceMediaLoadWndCtrl::deviceMedias() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceMedias;
}

void DeviceMediaLoadWndCtrl::setDeviceMedias(const NodeList& nodes)
{
    std::lock_guard lock(m_mutex);
    m_deviceMedias = nodes;
}

int DeviceMediaLoadWndCtrl::cameraCount() const
{
    return m_cameras ? m_cameras->cameraMediaItemCount() : 0;
}

std::shared_ptr<cameraMediaItem> DeviceMediaLoadWndCtrl::cameraAt(int index) const
{
    return m_cameras ? m_cameras->cameraMediaItemAtIndex(index) : nullptr;
}

DeviceMediaTableViewCtrl* DeviceMediaLoadWndCtrl::tableViewCtrl()
{
    if (!m_tableViewCtrl) {
        m_tableViewCtrl = new DeviceMediaTableViewCtrl(this);
        m_tableViewCtrl->setDelegate(this);
    }
    return m_tableViewCtrl;
}

DeviceImageBrowserViewCrtl* DeviceMediaLoadWndCtrl::imageBrowserViewCtrl()
{
    if (!m_imageBrowserViewCtrl) {
        m_imageBrowserViewCtrl = new DeviceImageBrowserViewCrtl(this);
        m_imageBrowserViewCtrl->setDelegate(this);
    }
    return m_imageBrowserViewCtrl;
}

// The flow gets m_devices as it is at first use and is then kept, so the sources should be joined
// before the first connect page is asked for.
ConnectManagerViewCtrl* DeviceMediaLoadWndCtrl::connectManager()
{
    if (!m_connectManagerViewCtrl) {
        m_connectManagerViewCtrl = new ConnectManagerViewCtrl(m_devices, this);
        m_connectManagerViewCtrl->setIsShowUSBCameraSupport(true);
    }
    return m_connectManagerViewCtrl;
}

// ---- pages

void DeviceMediaLoadWndCtrl::startShowView()
{
    window();
    // A window opened for camcorders takes the first one and drops the current phone. With no
    // camcorder attached it goes on to the phone choice below, so the request is a preference and
    // not a condition.
    if (!m_isMobileDevice && cameraCount() > 0) {
        setCurDeviceItem(nullptr);
        showCameraMediaView(cameraAt(0));
        return;
    }
    // The window's own choice comes first, then the data source's current phone. Only when neither
    // exists does a camcorder get its turn, and the connect page is the last resort.
    if (!curDeviceItem() && m_devices) {
        setCurDeviceItem(m_devices->curDeviceItem());
    }
    if (const auto item = curDeviceItem()) {
        m_curCameraItem.reset();
        if (item->connectStatus() == DeviceConnectionConnected) {
            showDeviceMediaView(item);
        } else {
            goToConnectView(item);
        }
        return;
    }
    if (cameraCount() > 0) {
        showCameraMediaView(cameraAt(0));
        return;
    }
    showConnectView();
}

// A null item leaves the present page untouched. A phone without a video album gets an empty list,
// so the previous device's videos do not stay. The title is set before showMediaView, because
// setting it clears the status text that showMediaView then fills in.
void DeviceMediaLoadWndCtrl::showDeviceMediaView(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    window();
    if (!item) {
        return;
    }
    m_curCameraItem.reset();
    const auto album = item->cameraVideoNode();
    setDeviceMedias(album ? album->mediaItems() : NodeList());
    setDeviceListTitle(QVMobileDeviceItem::deviceTitle(item->mobileDevice()));
    placeMediaPage();
    setViewButtonsHidden(false);
    showMediaView(true);
}

// Becomes the place for both a finished and an unfinished camcorder: a loaded one fills the list,
// any other shows an empty list and starts its load. The callers clear the current phone or check
// that there is none; m_curCameraItem being set is what makes playing and Add To List treat the
// nodes as camcorder clips.
void DeviceMediaLoadWndCtrl::showCameraMediaView(const std::shared_ptr<cameraMediaItem>& camera)
{
    window();
    if (!camera) {
        return;
    }
    m_curCameraItem = camera;
    if (camera->loadstart() == cameraMediaItem::Loaded) {
        setDeviceMedias(cameraMediaItemMediaNode::mediaNodeArray(*camera));
    } else {
        setDeviceMedias({});
        // runModal places the page before exec, when no modal window is up yet. The load with its
        // sheet then waits for a zero timer, which fires once the event loop runs.
        if (QApplication::activeModalWidget()) {
            loadCamerDevice();
        } else {
            // Once the window's own modal run is up.
            QTimer::singleShot(0, this, [this] {
                // The device may have been removed, replaced or loaded by the time the timer
                // fires, so both conditions are tested again.
                if (m_curCameraItem && m_curCameraItem->loadstart() != cameraMediaItem::Loaded) {
                    loadCamerDevice();
                }
            });
        }
    }
    setDeviceListTitle(cameraTitle(*camera));
    placeMediaPage();
    showMediaView(true);
}

void DeviceMediaLoadWndCtrl::loadCamerDevice()
{
    // An earlier sheet loses its delegate before it is ended, so that its closing is not reported
    // as an event of the new load.
    if (m_cameraWindow) {
        m_cameraWindow->setDelegate(nullptr);
        m_cameraWindow->endSheet();
    }
    m_cameraWindow = std::make_unique<CameraWindowController>();
    m_cameraWindow->setDelegate(this);
    m_cameraWindow->setHiddenCancel();
    m_cameraWindow->runModalWindow(m_window);
    // A camcorder whose load is already under way only gets a new sheet; starting it again is left
    // out.
    if (m_curCameraItem && m_curCameraItem->loadstart() != cameraMediaItem::Loading) {
        m_curCameraItem->startLoadDiveceVideo();
    }
}

void DeviceMediaLoadWndCtrl::showConnectView()
{
    // A current phone that is online needs nothing from here. Without a current phone, those the
    // manager already knows are put in the data source, and one of them becomes current.
    if (const auto item = curDeviceItem()) {
        if (!item->isOnline()) {
            goToConnectView(item);
        }
        return;
    }
    const auto added = m_devices->addConnectedDevices(m_manager->getConnectDevices());
    if (!added) {
        goToConnectView(nullptr);
        return;
    }
    setCurDeviceItem(added);
    // Queued so that the connect flow starts after the present call has returned. The phone is
    // already current by then, which mobileDeviceConnectSuccessed needs in order to accept its
    // answer.
    onMainQueue(this, [this, added] {
        goToConnectView(added);
        freshDevceListArrow();
    });
}

// With a phone the connect view sits under the banner, so the pull-down stays within reach for
// changing devices. Without one it takes the whole body and the banner disappears. The flow is
// started last, when its view is in place, and is started with null as well.
void DeviceMediaLoadWndCtrl::goToConnectView(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    window();
    ConnectManagerViewCtrl* flow = connectManager();
    setViewButtonsHidden(true);
    if (item) {
        setBoxContent(m_boxDeviceSwitch, flow->view());
        setBoxContent(m_boxBody, m_devicePage);
        setDeviceListTitle(QVMobileDeviceItem::deviceTitle(item->mobileDevice()));
    } else {
        setBoxContent(m_boxBody, flow->view());
    }
    flow->startConnectDevice(item);
}

// Null is a valid argument and leads to the connect page without a device; mobileDeviceRemoved
// counts on this when the last phone has gone.
void DeviceMediaLoadWndCtrl::switchViewWithDevice(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    if (!item || item->connectStatus() != DeviceConnectionConnected) {
        goToConnectView(item);
        return;
    }
    showDeviceMediaView(item);
}

// A click toggles a checkable button by itself, so clicking the view already shown would uncheck
// it. In that case only the button states are restored; the list is not reloaded and the selection
// survives. The conditional asks for one controller only, so the other is not created just for the
// comparison.
void DeviceMediaLoadWndCtrl::clickViewButton(bool list)
{
    const bool shown = isMediaPagePlaced() && mediaBoxContent() &&
                       mediaBoxContent() == (list ? tableViewCtrl()->view() : imageBrowserViewCtrl()->view());
    if (shown) {
        m_btnList->setChecked(list);
        m_btnThumbnail->setChecked(!list);
        return;
    }
    showMediaView(list);
}

// Each call reloads the nodes and drops the selection, so switching between list and grid starts
// with nothing selected.
void DeviceMediaLoadWndCtrl::showMediaView(bool list)
{
    window();
    m_btnList->setChecked(list);
    m_btnThumbnail->setChecked(!list);
    if (list) {
        DeviceMediaTableViewCtrl* table = tableViewCtrl();
        // notifyUpdataThumbnail uses this to choose which of the two views to repaint.
        m_listShown = true;
        setBoxContent(m_boxMedia, table->view());
        table->reloadDataWithItems(deviceMedias());
        table->tableView()->clearSelection();
    } else {
        DeviceImageBrowserViewCrtl* grid = imageBrowserViewCtrl();
        m_listShown = false;
        setBoxContent(m_boxMedia, grid->view());
        grid->theme();
        grid->reloadDataWithItems(deviceMedias());
        grid->clearSelection();
    }
    // Called with an empty selection to write the total of the whole list; the media page must
    // have been placed before, or the text is not set.
    controlSelectionDidChanged(nullptr, {});
}

// ---- the device pull-down

QString DeviceMediaLoadWndCtrl::cameraTitle(const cameraMediaItem& camera)
{
    return cameraMediaItemMediaNode::displayname(camera);
}

void DeviceMediaLoadWndCtrl::setDeviceListTitle(const QString& title)
{
    window();
    m_btnDeviceList->setTitle(title);
    m_btnDeviceList->update();
    m_lblStatus->clear();
    IM_Logger::share().logInfo("setDeviceListButtonTitle:%s", qUtf8Printable(LoggedValue::capped(title)));
    freshDevceListArrow();
}

// The menu is built anew from the current phones and camcorders, so it must be called after each
// change of either.
void DeviceMediaLoadWndCtrl::freshDevceListArrow()
{
    window();
    auto menu = std::make_shared<CMMenu>();
    const auto phones = m_devices ? m_devices->allItems() : QList<std::shared_ptr<QVMobileDeviceItem>>();
    const int cameras = cameraCount();
    // One device leaves nothing to choose, so the menu stays empty. One phone and one camcorder
    // make 2 and give a menu with both; a single phone makes 1 and gives none.
    const bool several = phones.size() + cameras >= 2;
    if (several) {
        const auto picked = [this](CMMenuItem* entry) { deviceItemSelected(entry); };
        DeviceListMenu::addPhoneEntries(*menu, phones, this, picked);
        for (int i = 0; i < cameras; ++i) {
            if (const auto camera = cameraAt(i)) {
                auto entry = DeviceListMenu::entry(cameraTitle(*camera), QVariant::fromValue(camera), this, picked);
                // A serial that does not parse as a number gives the tag 0. The pick does not
                // depend on it: deviceItemSelected goes by the represented object.
                entry->setTag(camera->serialNumberID().toLongLong());
                menu->addItem(entry);
            }
        }
    }
    DeviceListMenu::apply(m_btnDeviceList, menu, several);
}

void DeviceMediaLoadWndCtrl::deviceItemSelected(CMMenuItem* entry)
{
    if (!entry) {
        return;
    }
    const QVariant object = entry->representedObject();
    // A variant holding another type yields a null pointer, which is how a phone entry is told
    // from a camcorder entry.
    const auto phone = object.value<MobileDeviceItemPtr>();
    if (!phone) {
        const auto camera = object.value<std::shared_ptr<cameraMediaItem>>();
        if (camera) {
            setCurDeviceItem(nullptr);
            showCameraMediaView(camera);
        }
        return;
    }
    // Picking the connected current phone changes nothing and keeps the selection. A current phone
    // that is not connected passes through, so picking it again retries the connection.
    if (phone == curDeviceItem() && phone->connectStatus() == DeviceConnectionConnected) {
        return;
    }
    setCurDeviceItem(phone);
    m_devices->setCurDeviceItem(phone);
    m_curCameraItem.reset();
    switchViewWithDevice(phone);
}

// ---- the media views

QString DeviceMediaLoadWndCtrl::statusText(const NodeList& nodes, const QList<int>& selected)
{
    // With nodes of 10, 20 and 30 bytes and the selection {0, 2}, the text says 2 of 3 and a size
    // of 40 bytes; with no selection it says 3 items and 60 bytes. An index outside the list adds
    // no size, and an empty list without a selection gives an empty text.
    int64_t total = 0;
    if (!selected.isEmpty()) {
        for (int index : selected) {
            if (index >= 0 && index < nodes.size()) {
                total += nodes.at(index)->size();
            }
        }
        return filled(localized("%d of %d item(s), %@"), {QString::number(selected.size()),
                                                          QString::number(nodes.size()), convertSizeToMacOSString(total)});
    }
    if (nodes.isEmpty()) {
        return QString();
    }
    for (const auto& node : nodes) {
        total += node->size();
    }
    return filled(localized("%d items, %@"), {QString::number(nodes.size()), convertSizeToMacOSString(total)});
}

// Serves both media views and showMediaView, so the sender is not looked at. A report that arrives
// while another page is in place is dropped, which keeps the label empty there.
void DeviceMediaLoadWndCtrl::controlSelectionDidChanged(QObject*, const QList<int>& indexes)
{
    if (!isMediaPagePlaced()) {
        return;
    }
    m_lblStatus->setText(statusText(deviceMedias(), indexes));
}

// Shows the player at once in its loading state, fetches the video on a pool thread and comes back
// to the GUI thread to play it. The node and the phone are held by shared pointers, so they
// outlive a removal during the copy.
void DeviceMediaLoadWndCtrl::controlDidClickAtIndex(QObject*, int index)
{
    const NodeList nodes = deviceMedias();
    if (index < 0 || index >= nodes.size()) {
        return;
    }
    if (!m_player) {
        m_player = m_services.makePlayer();
        m_player->setDelegate(this);
    }
    setBoxContent(m_boxBody, m_player->view());
    m_player->startLoading();
    const std::shared_ptr<QVMediaNode> node = nodes.at(index);
    const std::shared_ptr<QVMobileDeviceItem> phone = m_curCameraItem ? nullptr : curDeviceItem();
    // Numbers the clicks so that a slow answer cannot replace a later one: if click 4 is still
    // copying when click 5 is made, the answer for 4 finds 5 in m_playRequest and is dropped.
    const uint64_t request = ++m_playRequest;
    QPointer<DeviceMediaLoadWndCtrl> guard(this);
    QThreadPool::globalInstance()->start([guard, node, phone, request] {
        // A camcorder clip is played where it is; a phone video is copied first.
        if (phone) {
            phone->downloadMediaFile(node);
        }
        const std::shared_ptr<IM_MediaItem> media = MTPlayerViewController::loadMediaWithPath(node->localPath());
        MainQueue::async([guard, media, request] {
            // Besides an outdated number, an answer is dropped when the player no longer fills the
            // body, as after the user has gone back to the device page. Playing then would start a
            // video nobody sees.
            if (!guard || request != guard->m_playRequest || !guard->m_player ||
                guard->bodyContent() != guard->m_player->view()) {
                return;
            }
            if (!media) {
                guard->playFailed();
                return;
            }
            guard->m_player->stopLoading();
            guard->m_player->playMediaItem(media);
        });
    });
}

void DeviceMediaLoadWndCtrl::playFailed()
{
    // Nothing to play: the device page comes back and the user hears why.
    IM_Logger::share().logError("a device video could not be copied or read for playing");
    m_player->close();
    // If closing the player has already brought the device page back, there is nothing left to
    // switch. The warning comes after this, so it stands over the device page and not over a dead
    // player.
    if (bodyContent() == m_player->view()) {
        playDidStop();
    }
    if (m_services.warning) {
        m_services.warning(localized("The video could not be read from the device."), localized("Warning"),
                           localized("OK"), windowFrame());
    }
}

// Only the body changes. The boxes inside the device page keep their content, so the list comes
// back as it was left.
void DeviceMediaLoadWndCtrl::playDidStop()
{
    if (m_window) {
        setBoxContent(m_boxBody, m_devicePage);
    }
}

// ---- Add To List

void DeviceMediaLoadWndCtrl::clickAddToList()
{
    // The window is ended with 1 first, so the export window does not open on top of it.
    if (m_window) {
        m_window->done(1);
        m_window->close();
    }
    if (const auto phone = m_curCameraItem ? nullptr : curDeviceItem()) {
        // Lives on the stack for the length of its modal run, and m_exportWindow points to it only
        // during that time. The result arrives through deviceMediaDidExportFinish while runModal
        // is still running; after Cancel nothing is sent.
        DeviceMediaAddCtrl exporter(m_services.loadQueue);
        m_exportWindow = &exporter;
        exporter.setStrLoadType(m_strLoadType);
        exporter.setDelegate(this);
        exporter.runModal(phone, m_parentRect);
        m_exportWindow = nullptr;
        return;
    }
    if (m_curCameraItem) {
        // Camcorder clips already have their media items, so the selected ones are handed over
        // without an export. With nothing selected an empty list is still sent.
        QList<std::shared_ptr<IM_MediaItem>> medias;
        for (const auto& node : deviceMedias()) {
            if (!node->isSelected()) {
                continue;
            }
            const std::any item = node->mediaItem();
            // The pointer form of any_cast gives null for a node that holds another type or
            // nothing, where the value form would throw; such nodes are skipped.
            if (const auto* media = std::any_cast<std::shared_ptr<IM_MediaItem>>(&item); media && *media) {
                medias << *media;
            }
        }
        sendResult(medias);
    }
}

void DeviceMediaLoadWndCtrl::deviceMediaDidExportFinish(DeviceMediaAddCtrl* window)
{
    if (window) {
        sendResult(window->getNeedAddItem());
    }
}

void DeviceMediaLoadWndCtrl::sendResult(const QList<std::shared_ptr<IM_MediaItem>>& medias)
{
    if (m_delegate) {
        m_delegate->deviceMediaNeedAdd(this, medias);
    }
}

// ---- camcorder callbacks (GUI thread)

void DeviceMediaLoadWndCtrl::notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item)
{
    if (m_cameraWindow) {
        m_cameraWindow->endSheet();
    }
    // A new camcorder takes the window only when neither a phone nor another camcorder is current,
    // so plugging one in does not interrupt the user's choice.
    if (!curDeviceItem() && !m_curCameraItem && item) {
        showCameraMediaView(item);
    }
}

// Only the loss of the camcorder on show matters. With none left its state is cleared before
// startShowView, which then looks for a phone; otherwise the first remaining camcorder is shown.
void DeviceMediaLoadWndCtrl::notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item)
{
    if (!item || item != m_curCameraItem) {
        return;
    }
    if (cameraCount() == 0) {
        m_curCameraItem.reset();
        setDeviceMedias({});
        startShowView();
        return;
    }
    showCameraMediaView(cameraAt(0));
}

// The clip is matched by pointer identity, not by path or name. The view on show is only
// repainted, not reloaded, so selection and scroll position stay.
void DeviceMediaLoadWndCtrl::notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& item,
                                                   const std::shared_ptr<IM_MediaItem>& clip)
{
    if (!item || item != m_curCameraItem || !clip) {
        return;
    }
    for (const auto& node : deviceMedias()) {
        const std::any media = node->mediaItem();
        if (const auto* held = std::any_cast<std::shared_ptr<IM_MediaItem>>(&media); held && *held == clip) {
            node->setArtworkPath(clip->thumbnailPath());
            node->setArtworkImage(clip->image());
        }
    }
    if (m_listShown && m_tableViewCtrl) {
        m_tableViewCtrl->tableView()->viewport()->update();
    } else if (m_imageBrowserViewCtrl) {
        m_imageBrowserViewCtrl->refresh();
    }
}

void DeviceMediaLoadWndCtrl::notifyStartCameraLoader()
{
    if (!curDeviceItem() && !m_curCameraItem && cameraCount() > 0) {
        showCameraMediaView(cameraAt(0));
    }
}

// The sheet is ended for whichever camcorder reports, but the page is drawn again only for the
// current one. Once its state is Loaded, this second pass through showCameraMediaView fills the
// list that was empty before.
void DeviceMediaLoadWndCtrl::notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera)
{
    if (m_cameraWindow) {
        m_cameraWindow->endSheet();
    }
    if (!curDeviceItem() && camera && camera == m_curCameraItem) {
        showCameraMediaView(camera);
    }
}

// The ID is not used: the current camcorder is shown again, whichever one the call names.
void DeviceMediaLoadWndCtrl::notifyShowCameraInfoForID(const QString&)
{
    if (m_curCameraItem) {
        showCameraMediaView(m_curCameraItem);
    }
}

void DeviceMediaLoadWndCtrl::notifyCancelCameraLoader()
{
    if (m_cameraWindow && m_cameraWindow->isSheet()) {
        m_cameraWindow->endSheet();
    }
}

// An empty answer stands for no folder, both when the panel was dismissed and when no chooser is
// set.
QString DeviceMediaLoadWndCtrl::authorizationPathWindow(const QString& path)
{
    return m_services.chooseFolder ? m_services.chooseFolder(path) : QString();
}

void DeviceMediaLoadWndCtrl::notifyCancelLoadCameraVideo()
{
    if (m_cameras) {
        m_cameras->cancelLoadCameraMediaVideo();
    }
}

// ---- device callbacks (device layer threads)

void DeviceMediaLoadWndCtrl::mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    // The data source is updated on the calling thread, before the window work is queued, so the
    // queued part already finds the phone in the list.
    const auto item = m_devices->addDeviceItem(device);
    const uint64_t status = device->connectionStatus();
    if (!item || item->isiPod() || status == DeviceConnectionConnected || status == DeviceConnectionConnecting) {
        return;
    }
    onMainQueue(this, [this, item] {
        // Tested on the GUI thread, because another device may have become current since the call
        // was queued. With the window closed the phone is just made current, and the next
        // startShowView opens with it.
        if (!curDeviceItem() && !m_curCameraItem) {
            setCurDeviceItem(item);
            m_devices->setCurDeviceItem(item);
            if (isVisible()) {
                goToConnectView(item);
            }
        }
        if (isDevicePagePlaced()) {
            freshDevceListArrow();
        }
    });
}

void DeviceMediaLoadWndCtrl::mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device)
{
    if (!device) {
        return;
    }
    // Ends a connection attempt still under way for the unplugged device; the cast gives null for
    // a device that does not offer this.
    if (auto* cancel = dynamic_cast<ICancelConnect*>(device.get())) {
        cancel->cancelConnect();
    }
    const auto current = curDeviceItem();
    if (!current || current->mobileDevice() != device) {
        m_devices->removeDeviceItem(device);
        onMainQueue(this, [this] {
            if (isDevicePagePlaced()) {
                freshDevceListArrow();
            }
        });
        return;
    }
    // Cleared before the item leaves the data source, so no other thread is given a phone that is
    // no longer listed. If phones remain, the data source names the next one; otherwise the
    // current phone stays null.
    setCurDeviceItem(nullptr);
    m_devices->removeDeviceItem(device);
    if (m_devices->count() > 0) {
        setCurDeviceItem(m_devices->switchDeviceItem());
    }
    onMainQueue(this, [this] {
        // The current phone is read again here, since it may have changed while the call was
        // queued. With no phone left a camcorder is preferred; with neither, the null item leads
        // to the connect page.
        if (!curDeviceItem() && cameraCount() > 0) {
            showCameraMediaView(cameraAt(0));
            return;
        }
        if (isVisible()) {
            freshDevceListArrow();
            switchViewWithDevice(curDeviceItem());
        }
    });
}

void DeviceMediaLoadWndCtrl::mobileDeviceConnectSuccessed(const std::shared_ptr<QVMobileDeviceItem>& item)
{
    // A phone that finishes connecting in the background does not take over the window; it must
    // still be the current one.
    if (item && item == curDeviceItem()) {
        showDeviceMediaView(item);
    }
}

void DeviceMediaLoadWndCtrl::mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device)
{
    // An unplugged device also disconnects, but that case belongs to mobileDeviceRemoved. What
    // remains is a phone that is still attached and has lost its connection.
    if (!device || device->IsDeviceRemoved()) {
        return;
    }
    const auto current = curDeviceItem();
    // Without a modal run there is nobody to ask, so the phone is dropped from the data source and
    // from this window, and the next run chooses afresh.
    if (!m_isShown.load()) {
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
        // Only under this window's own modal run; a box or sheet above it keeps the message back.
        if (!m_window || QApplication::activeModalWidget() != m_window.data() || device->IsDeviceRemoved()) {
            return;
        }
        const int answer =
            m_services.warning
                ? m_services.warning(
                      localized("Your phone is disconnected. Please unlock your phone and re-connect it."),
                      localized("Warning"), localized("OK"), windowFrame())
                : 0;
        // The message box runs its own event loop, so the phone may have been changed or unplugged
        // while it was open; both are checked again before reconnecting. With no warning service
        // the answer is 0 and nothing more happens.
        const auto now = curDeviceItem();
        if (answer == 1 && now && !device->IsDeviceRemoved()) {
            now->settingDeviceScreenOffUserDefaults();
            goToConnectView(now);
        }
    });
}
