#pragma once

#include "DataModule/CameraDevice/CameraDeviceManagerDelegate.h"
#include "DataModule/CameraDevice/CameraDeviceShowInfoDelegate.h"
#include "MainModule/AppEntry/ICameraWindowController.h"
#include "MainModule/AppEntry/IDeviceMediaLoadWndCtrl.h"
#include "MainModule/LoadCamDevice/MTPlayerViewControllerDelegate.h"
#include "MainModule/LoadMobileDevice/DeviceMediaAddCtrl.h"
#include "MainModule/LoadMobileDevice/DeviceMediaPreviewDelegate.h"

#include "Devorin/IMobileDeviceMgr.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class BackgroundView;
class CMMenuItem;
class CameraDeviceManager;
class CameraWindowController;
class ConnectManagerViewCtrl;
class DeviceImageBrowserViewCrtl;
class DeviceMediaTableViewCtrl;
class IMobileDevice;
class MGHoverButton;
class MGPullDownButton;
class MTPlayerViewController;
class MediaLoadQueue;
class ModalRunDialog;
class QLabel;
class QToolButton;
class QVMediaNode;
class QVMobileDeviceDataSource;
class QVMobileDeviceItem;
class QWidget;
class cameraMediaItem;

// The modal window behind "Add from Device" and "Add from Camcorder": the videos of one phone or
// camcorder as a list or thumbnails, one played in an embedded player, the chosen ones handed to
// the delegate (phone videos copied and loaded by the export window first, camcorder clips as they
// are). Without a phone to show, the body holds the device connection flow. Made once by the main
// window and reused for every opening; it joins the device manager, the connection flow's
// notifications and the camcorder import's listeners at its first opening, and leaves them when
// it goes.
//
// Threads: the device manager and the "MobileDeviceDisConnected" notification call it on the
// device layer's threads; those callbacks change the device list there and queue every view
// change to the GUI thread. Everything else is GUI thread. The current phone and the media array
// are guarded by the window's mutex.
class DeviceMediaLoadWndCtrl : public QObject,
                               public IDeviceMediaLoadWndCtrl,
                               public IMobileDeviceMgrDelegate,
                               public DeviceMediaPreviewDelegate,
                               public MTPlayerViewControllerDelegate,
                               public CameraDeviceManagerDelegate,
                               public CameraDeviceShowInfoDelegate,
                               public ICameraWindowController::Delegate,
                               public DeviceMediaAddCtrl::Delegate {
    Q_OBJECT
public:
    using NodeList = QList<std::shared_ptr<QVMediaNode>>;

    static constexpr int kWidth = 820;
    static constexpr int kHeight = 580;
    static constexpr int kBannerHeight = 50;
    static constexpr int kButtonBannerHeight = 56;

    // What the window takes from outside; tests replace them.
    struct Services {
        // The warning box (MGMessageBox::warning): answers 1 for its button.
        std::function<int(const QString& message, const QString& title, const QString& button, const QRect& parent)>
            warning;
        // The embedded player, made on first use (Lumivar's by default).
        std::function<std::unique_ptr<MTPlayerViewController>()> makePlayer;
        // The folder chooser for a camcorder folder that needs access; null text when cancelled.
        std::function<QString(const QString& path)> chooseFolder;
        // The load queue of the export window (MediaLoadQueue::share() when null).
        MediaLoadQueue* loadQueue = nullptr;
    };

    // Null collaborators are the process's own, taken at the first opening:
    // Devorin::defaultManager(), QVMobileDeviceDataSource::share() and
    // CameraDeviceManager::sharedCameraDeviceManager(). Each given one must outlive the window.
    explicit DeviceMediaLoadWndCtrl(IMobileDeviceMgr* manager = nullptr, QVMobileDeviceDataSource* devices = nullptr,
                                    CameraDeviceManager* cameras = nullptr, QObject* parent = nullptr);
    ~DeviceMediaLoadWndCtrl() override;

    void setServices(Services services);

    // ---- IDeviceMediaLoadWndCtrl
    void setDelegate(IDeviceMediaLoadWndCtrl::Delegate* delegate) override { m_delegate = delegate; }
    void setStrLoadType(const QString& type) override { m_strLoadType = type; }
    QString strLoadType() const { return m_strLoadType; }
    // exec(): 1 after "Add To List", 0 when closed. Takes the camcorder import's show-info role.
    void runModal(const QRect& parentRect, bool isMobileDevice) override;
    // A phone opening.
    void runModal(const QRect& parentRect) { runModal(parentRect, true); }
    bool isVisible() const override;
    int lastResult() const { return m_lastResult; }

    // ---- pages
    void startShowView();
    void showDeviceMediaView(const std::shared_ptr<QVMobileDeviceItem>& item);
    void showCameraMediaView(const std::shared_ptr<cameraMediaItem>& camera);
    // With no current phone, lists the attached devices and connects to the last one listed.
    void showConnectView();
    void goToConnectView(const std::shared_ptr<QVMobileDeviceItem>& item);
    void switchViewWithDevice(const std::shared_ptr<QVMobileDeviceItem>& item);
    void loadCamerDevice();
    // The media views: the list (true) or the thumbnails.
    void showMediaView(bool list);
    // A view button: the view already shown only has its buttons marked again.
    void clickViewButton(bool list);
    bool isListShown() const { return m_listShown; }

    // ---- the device pull-down
    void setDeviceListTitle(const QString& title);
    void freshDevceListArrow();
    void deviceItemSelected(CMMenuItem* item);
    // The pull-down's title for a camcorder.
    static QString cameraTitle(const cameraMediaItem& camera);

    // ---- actions
    void clickAddToList();
    void closeWindow();

    // ---- state
    std::shared_ptr<QVMobileDeviceItem> curDeviceItem() const;
    void setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item);
    std::shared_ptr<cameraMediaItem> curCameraItem() const { return m_curCameraItem; }
    NodeList deviceMedias() const;
    // The status line for `selected` of the nodes (none: the totals).
    static QString statusText(const NodeList& nodes, const QList<int>& selected);

    // ---- parts (built on first use)
    ModalRunDialog* window();
    QWidget* bodyContent() const;
    QWidget* deviceSwitchContent() const;
    QWidget* mediaBoxContent() const;
    QWidget* devicePage() const { return m_devicePage; }
    QWidget* mediaPage() const { return m_mediaPage; }
    DeviceMediaTableViewCtrl* tableViewCtrl();
    DeviceImageBrowserViewCrtl* imageBrowserViewCtrl();
    ConnectManagerViewCtrl* connectManager();
    MTPlayerViewController* player() const { return m_player.get(); }
    CameraWindowController* cameraLoaderSheet() const { return m_cameraWindow.get(); }
    MGPullDownButton* deviceListButton() const { return m_btnDeviceList; }
    QToolButton* listButton() const { return m_btnList; }
    QToolButton* thumbnailButton() const { return m_btnThumbnail; }
    MGHoverButton* addToListButton() const { return m_btnAddToList; }
    QLabel* statusLabel() const { return m_lblStatus; }
    DeviceMediaAddCtrl* exportWindow() const { return m_exportWindow; }

    // ---- IMobileDeviceMgrDelegate (device layer threads)
    void mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device) override;
    void mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device) override;
    // The connection flow's notifications.
    void mobileDeviceConnectSuccessed(const std::shared_ptr<QVMobileDeviceItem>& item);
    void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device);

    // ---- DeviceMediaPreviewDelegate
    void controlDidClickAtIndex(QObject* sender, int index) override;
    void controlSelectionDidChanged(QObject* sender, const QList<int>& indexes) override;
    // ---- MTPlayerViewControllerDelegate
    void playDidStop() override;
    // ---- CameraDeviceManagerDelegate
    void notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>& item) override;
    void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem>& item,
                               const std::shared_ptr<IM_MediaItem>& clip) override;
    // ---- CameraDeviceShowInfoDelegate
    void notifyStartCameraLoader() override;
    void notifyShowCameraInfomation(const std::shared_ptr<cameraMediaItem>& camera) override;
    void notifyShowCameraInfoForID(const QString& serialNumberID) override;
    void notifyCancelCameraLoader() override;
    QString authorizationPathWindow(const QString& path) override;
    // ---- ICameraWindowController::Delegate (its Cancel is hidden here)
    void notifyCancelLoadCameraVideo() override;
    // ---- DeviceMediaAddCtrl::Delegate
    void deviceMediaDidExportFinish(DeviceMediaAddCtrl* window) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDidLoad();
    void buildWindow();
    void joinSources();
    void theme();
    void setBoxContent(QWidget* box, QWidget* content);
    static QWidget* boxContent(const QWidget* box);
    void setDeviceMedias(const NodeList& nodes);
    void placeMediaPage();
    // The device page is the body's content; the media page is also the device switch box's.
    bool isDevicePagePlaced() const;
    bool isMediaPagePlaced() const;
    void setViewButtonsHidden(bool hidden);
    void sendResult(const QList<std::shared_ptr<IM_MediaItem>>& medias);
    void playFailed();
    QRect windowFrame() const;
    int cameraCount() const;
    std::shared_ptr<cameraMediaItem> cameraAt(int index) const;

    IMobileDeviceMgr* m_manager;
    QVMobileDeviceDataSource* m_devices;
    CameraDeviceManager* m_cameras;
    Services m_services;
    bool m_joined = false;

    IDeviceMediaLoadWndCtrl::Delegate* m_delegate = nullptr;
    QString m_strLoadType = kLoadTypeDevice;
    bool m_isMobileDevice = true;
    QRect m_parentRect;
    int m_lastResult = 0;
    std::atomic<bool> m_isShown{false};
    bool m_listShown = true;

    mutable std::mutex m_mutex; // guards m_curDeviceItem and m_deviceMedias
    std::shared_ptr<QVMobileDeviceItem> m_curDeviceItem;
    NodeList m_deviceMedias;
    std::shared_ptr<cameraMediaItem> m_curCameraItem;
    // Each play request; a late answer for an earlier one is dropped.
    uint64_t m_playRequest = 0;

    QPointer<ModalRunDialog> m_window;
    QWidget* m_boxBody = nullptr;
    QWidget* m_devicePage = nullptr;
    BackgroundView* m_banner = nullptr;
    QWidget* m_boxDeviceSwitch = nullptr;
    QWidget* m_mediaPage = nullptr;
    QWidget* m_boxMedia = nullptr;
    BackgroundView* m_buttonBanner = nullptr;
    MGPullDownButton* m_btnDeviceList = nullptr;
    QToolButton* m_btnList = nullptr;
    QToolButton* m_btnThumbnail = nullptr;
    MGHoverButton* m_btnAddToList = nullptr;
    QLabel* m_lblStatus = nullptr;

    ConnectManagerViewCtrl* m_connectManagerViewCtrl = nullptr;
    DeviceMediaTableViewCtrl* m_tableViewCtrl = nullptr;
    DeviceImageBrowserViewCrtl* m_imageBrowserViewCtrl = nullptr;
    std::unique_ptr<MTPlayerViewController> m_player;
    std::unique_ptr<CameraWindowController> m_cameraWindow;
    DeviceMediaAddCtrl* m_exportWindow = nullptr;
};
