#pragma once

#include "DataModule/Download/Model/DownloadNode.h"
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"
#include "MainModule/AppEntry/ITransferPage.h"
#include "MainModule/Transfer/DeviceTransfer/TransferManagerViewCtrl.h"

#include "Devorin/IMobileDeviceMgr.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class ATBorderView;
class BackgroundView;
class CMMenuItem;
class ConnectManagerViewCtrl;
class DownloadedItem;
class IMobileDevice;
class MGPopupButton;
class MGPullDownButton;
class QAbstractItemModel;
class QLabel;
class QPushButton;
class QTableView;
class QVMobileDeviceDataSource;
class QVMobileDeviceItem;
class QVUrlLabel;
class QWidget;

// The Transfer module's page. For the current device it shows the connection flow or the task
// list; it keeps the files other modules sent in a waiting list, handed to the task list whenever a
// device is ready, and while none is, a notice counts them and opens a pop-up list in which single
// files can be taken out. The top bar's pull-down names the device and, with two or more, switches.
//
// The page hears the device manager (inserted, removed; on the device layer's threads) and the
// flow's notifications; device-list changes happen in the callback, every view change on the GUI
// thread. The manager and the device list are not owned and outlive the page; the page removes
// itself from the manager when it goes.
class TransferViewCtrl : public QObject,
                         public ITransferPage,
                         public IMobileDeviceMgrDelegate,
                         public TransferManagerOwner {
    Q_OBJECT
public:
    static constexpr int kTopBarHeight = 44;
    static constexpr int kPopupWidth = 340;
    static constexpr int kPopupArrowHeight = 10;
    static constexpr int kPopupMaxRows = 6;
    static constexpr int kDeleteButtonSize = 16;

    // What the page takes from outside; tests replace them.
    struct Services {
        // The warning box (MGMessageBox::warning): answers 1 for its button.
        std::function<int(const QString& message, const QString& title, const QString& button, const QRect& parent)>
            warning;
    };

    // Without a manager: Devorin::defaultManager(); without a list: QVMobileDeviceDataSource::share().
    explicit TransferViewCtrl(IMobileDeviceMgr* manager = nullptr, QVMobileDeviceDataSource* devices = nullptr,
                              QObject* parent = nullptr);
    ~TransferViewCtrl() override;

    // ---- ITransferPage
    QWidget* view() override;
    void startShowView() override;
    bool isHasTask() const override;
    void addDownloadedItem(const QList<std::shared_ptr<DownloadedItem>>& items) override;
    void loadMediaFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& infos) override;

    void setServices(Services services);
    TransferManagerViewCtrl* transferManager() const { return m_transferManagerViewCtrl; }
    // Made on first use.
    ConnectManagerViewCtrl* connectManager();
    std::shared_ptr<QVMobileDeviceItem> curDeviceItem() const;
    void setCurDeviceItem(const std::shared_ptr<QVMobileDeviceItem>& item);
    // Drops every waiting file whose path equals one of the nodes' (ignoring case).
    void deleteTransferWaitItems(const DownloadNode::NodeList& nodes) override;
    void addFiles();
    void theme();

    // ---- devices
    void mobileDeviceInserted(const std::shared_ptr<IMobileDevice>& device) override;
    void mobileDeviceRemoved(const std::shared_ptr<IMobileDevice>& device) override;
    void mobileDeviceConnectSuccessed(const std::shared_ptr<QVMobileDeviceItem>& item);
    void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device);
    void deviceItemSelected(CMMenuItem* item);
    void goToConnectView(const std::shared_ptr<QVMobileDeviceItem>& item);
    void goToDeviceTranferView();
    void switchViewByDevice(const std::shared_ptr<QVMobileDeviceItem>& item);
    void setConnectDeviceTitle(const std::shared_ptr<IMobileDevice>& device);
    // The device's name as the pull-down shows it (a plain text: names are outside input).
    static QString checkDeviceTitle(const std::shared_ptr<IMobileDevice>& device);
    void refreshDeviceList();

    // ---- the waiting files
    const QList<std::shared_ptr<DownloadedItem>>& waitTransferItems() const { return m_waitTransferItemList; }
    void updateVideoCountLabel();
    // The notice for `count` files; the singular only for exactly one with the first preferred
    // language exactly "en".
    static QString waitingNotice(int count, const QString& firstPreferredLanguage);
    void showWaitTransferView();
    void closeWaitPopup();
    // The pointer over the pop-up's table (viewport coordinates): that row gets the delete button.
    void waitTableMouseMoved(const QPoint& position);
    void waitTableMouseExited();
    void deleteTask();
    int64_t focusRowIndex() const { return m_focusRowIndex; }

    // ---- parts
    QWidget* bodyContent() const;
    MGPopupButton* addFilesButton() const { return m_btnAddFiles; }
    MGPullDownButton* deviceListButton() const { return m_btnDeviceList; }
    QWidget* waitNotice() const { return m_boxWaitTransfer; }
    QVUrlLabel* waitNoticeLabel() const { return m_lblWaitTransfer; }
    ATPopupWindow* popupWindow() const { return m_popupWindow.data(); }
    QTableView* waitTable() const { return m_tableView; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    bool isShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void setupWaitTransferUI();
    void addSubviewToBodyView(QWidget* content);
    void placeDeleteButton(int row);
    void reloadWaitTable();
    void warn(const QString& message, const QString& title, const QString& button);
    QRect pageWindowFrame() const;

    IMobileDeviceMgr* m_manager;
    QVMobileDeviceDataSource* m_devices;
    Services m_services;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_boxBody;
    BackgroundView* m_topBox = nullptr;
    MGPopupButton* m_btnAddFiles = nullptr;
    MGPullDownButton* m_btnDeviceList = nullptr;
    QWidget* m_boxWaitTransfer = nullptr;
    QLabel* m_imgvWaitTransfer = nullptr;
    QVUrlLabel* m_lblWaitTransfer = nullptr;
    QList<std::shared_ptr<DownloadedItem>> m_waitTransferItemList;
    ATBorderView* m_arrowView = nullptr;
    QPointer<ATPopupWindow> m_popupWindow;
    QTableView* m_tableView = nullptr;
    QAbstractItemModel* m_waitModel = nullptr;
    QPushButton* m_deleteButton = nullptr;
    int64_t m_focusRowIndex = -1;

    // The view sits in the main window's body and is not hidden; kept for the device threads.
    std::atomic<bool> m_isShown{false};
    mutable std::mutex m_mutex; // guards m_curDeviceItem
    std::shared_ptr<QVMobileDeviceItem> m_curDeviceItem;
    ConnectManagerViewCtrl* m_connectManagerViewCtrl = nullptr;
    TransferManagerViewCtrl* m_transferManagerViewCtrl = nullptr;
};
