#pragma once

#include "MainModule/Transfer/DeviceConnect/ConnectFailedDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class ConnectFailedViewCtrl;
class ConnectingViewCtrl;
class IMobileDevice;
class QVMobileDeviceDataSource;
class QVMobileDeviceItem;
class QWidget;
class StartConnectViewCtrl;
class USBDebugViewCtrl;

// Takes one device from plugged in to connected and loaded, showing where it stands on one of four
// pages (start, connecting, the Android USB-debugging guide, failure). The host (the Transfer page,
// the device media window) owns one, puts its view in its body and calls `startConnectDevice`.
//
// The flow is the delegate of every device it starts; the device layer calls it on its own threads
// (through a relay that outlives the flow, so a late call finds nobody). A connected current device
// is loaded on the layer's thread, then "MobileDeviceConnectSuccessed" is posted on the GUI thread
// with its item; "MobileDeviceDisConnected" is posted on the layer's thread; the current device's
// failed attempt posts "MobileDeviceConnectEndAndFailed". Pages change only on the GUI thread
// (`setContentView` hops there). The data source is not owned and outlives the flow.
class ConnectManagerViewCtrl : public QObject, public ConnectFailedDelegate {
    Q_OBJECT
public:
    // How a usage event is sent (GaCollectManager by default).
    using Collect = std::function<void(const QString& category, const QString& action, const QString& label)>;

    explicit ConnectManagerViewCtrl(QVMobileDeviceDataSource* devices = nullptr, QObject* parent = nullptr);
    ~ConnectManagerViewCtrl() override;

    // The flow's view, which holds the page shown. Built on first use.
    QWidget* view();
    bool isShowUSBCameraSupport() const { return m_isShowUSBCameraSupport; }
    void setIsShowUSBCameraSupport(bool show) { m_isShowUSBCameraSupport = show; }
    void setCollect(Collect collect);

    // The hosts' one entry: a device item to connect, or none for the start page. GUI thread.
    void startConnectDevice(const std::shared_ptr<QVMobileDeviceItem>& item);
    // Shows the connecting page and runs the device's blocking `connect` on a worker.
    void tryConnectDevice(const std::shared_ptr<IMobileDevice>& device);
    void reconnectDevice() override;
    void switchDevice() override {}

    // The device layer's messages (any thread).
    void mobileDeviceEndConnected(const std::shared_ptr<IMobileDevice>& device);
    void mobileDeviceDisConnected(const std::shared_ptr<IMobileDevice>& device);
    bool mobileDevicePreventScreenOff(const std::shared_ptr<IMobileDevice>& device);
    // Reads the device's information, storage and statistics (blocking) and sends "Deviceinfo".
    void loadDeviceInfo(const std::shared_ptr<IMobileDevice>& device);
    // "Android" for 1 and so on; "Other" for codes without a word.
    static QString platformWord(uint64_t platform);
    // The failure variant for a status after a failed attempt.
    static int failureVariant(uint64_t status, uint64_t platform);

    // Shows a page's view; from another thread it is queued to the GUI thread.
    void setContentView(QWidget* page);
    QWidget* contentView() const;

    std::shared_ptr<IMobileDevice> currentDevice() const;
    std::shared_ptr<QVMobileDeviceItem> curDeviceItem() const;

    // Each made on first use (GUI thread).
    StartConnectViewCtrl* startPage();
    ConnectingViewCtrl* connectingPage();
    USBDebugViewCtrl* usbDebugPage();
    ConnectFailedViewCtrl* failedPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Relay;

    void showStartPage();
    void showConnectingPage();
    void showFailurePage(int variant);
    void showUSBDebugPage();
    void stopConnectAnimation();
    void collect(const QString& action, const QString& label);
    void centreContent();

    QVMobileDeviceDataSource* m_devices;
    std::shared_ptr<Relay> m_relay;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_content;
    bool m_isShowUSBCameraSupport = false;
    StartConnectViewCtrl* m_startPage = nullptr;
    ConnectingViewCtrl* m_connectingPage = nullptr;
    USBDebugViewCtrl* m_usbDebugPage = nullptr;
    ConnectFailedViewCtrl* m_failedPage = nullptr;

    mutable std::mutex m_mutex; // guards the two below and m_collect
    std::shared_ptr<IMobileDevice> m_currentDevice;
    std::shared_ptr<QVMobileDeviceItem> m_curDeviceItem;
    Collect m_collect;
};
