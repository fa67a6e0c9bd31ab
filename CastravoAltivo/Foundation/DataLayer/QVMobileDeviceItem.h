#pragma once

#include "Foundation/CocoaAdditions/QVMediaListNode.h"
#include "Foundation/DataLayer/TransferDataItem.h"

#include "Devorin/IMobileDevice.h"
#include "Pocketrin/Version.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>

class QVMediaNode;

// One connected phone or tablet: its video album, single-file copies to the computer, free space
// and, on Android, the screen-off time-out. Shared through std::shared_ptr by the device list and
// the windows. The properties read the device on every call. The blocking operations wait for
// device tasks or adb and must not run on the GUI thread; the load is serialised per item.
class QVMobileDeviceItem {
public:
    // The user-defaults key "<serial>_SettingOffTimeout": the phone may have its time-out raised.
    static QString screenOffTimeoutKey(const QString& serial);
    // The album's title.
    static inline const QString kMoviesTitle = QStringLiteral("Movies");
    // Five minutes, in milliseconds.
    static constexpr int kScreenOffTimeoutMs = 300000;
    // The device's name as the device pull-downs show it (a plain text: names are outside input):
    // Android names get "Samsung" spelt so, and a missing name a generic one.
    static QString deviceTitle(const std::shared_ptr<IMobileDevice>& device);

    explicit QVMobileDeviceItem(std::shared_ptr<IMobileDevice> device);
    ~QVMobileDeviceItem();
    QVMobileDeviceItem(const QVMobileDeviceItem&) = delete;
    QVMobileDeviceItem& operator=(const QVMobileDeviceItem&) = delete;

    std::shared_ptr<IMobileDevice> mobileDevice() const { return m_device; }
    bool isLoaded() const { return m_isLoaded.load(); }
    std::shared_ptr<QVMediaListNode> cameraVideoNode() const;
    // The device's transfer rows, made on first use (the same list for every caller). Released on
    // the GUI thread, since the rows hold widgets.
    std::shared_ptr<TransferDataItemList> tranferArray();

    bool isOnline() const;
    uint64_t connectStatus() const;
    std::shared_ptr<IDeviceInfo> deviceInfo() const;
    QString deviceName() const;
    QString serialNumber() const;
    uint64_t platform() const;
    std::shared_ptr<Version> deviceVersion() const;
    // No backend makes a music player of that kind: always false.
    bool isiPod() const { return false; }

    // Reads the libraries once and builds the album; blocks. `callback` is not used.
    void syncLoadDeviceItemData(const std::function<void()>& callback = {});
    // Copies the node's file to its `localPath` (see the source for the rules); blocks; always
    // ends with the node's `exportProgress` at 100.
    void downloadMediaFile(const std::shared_ptr<QVMediaNode>& node);
    int64_t freeSizeInCard() const;
    int64_t freeSizeInExternalCard() const;
    // The figures of both from a device's storages as they stand: the card's free bytes, or the
    // memory's when the card reports a placeholder total of 99 bytes or less; 0 without one.
    static int64_t freeSizeInCard(const std::shared_ptr<IDeviceStorageInfos>& storages);
    static int64_t freeSizeInExternalCard(const std::shared_ptr<IDeviceStorageInfos>& storages);
    bool adjustDeviceScreenOffTimeout();
    void settingDeviceScreenOffUserDefaults();

private:
    void buildAndroidAlbum();
    void buildIOSAlbum();
    void setAlbum(const QList<std::shared_ptr<QVMediaNode>>& nodes);
    bool copyFromDevice(const std::shared_ptr<QVMediaNode>& node, const QString& temporaryPath);

    const std::shared_ptr<IMobileDevice> m_device;
    std::atomic<bool> m_isLoaded{false};
    QMutex m_loadMutex;
    mutable QMutex m_mutex;
    std::shared_ptr<QVMediaListNode> m_cameraVideoNode;
    std::shared_ptr<TransferDataItemList> m_tranferArray;
};
