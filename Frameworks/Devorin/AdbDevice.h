#pragma once

#include "Devorin/DeviceRecords.h"
#include "Devorin/MediaLibrary.h"
#include "Devorin/MobileDeviceBase.h"

#include <QString>

#include <mutex>

// An Android phone seen through adb, or (with an empty adb state) a phone that shows an MTP
// interface on USB but that adb does not list: USB debugging is off, and `connectPrepareCheck`
// reads 0 so the guide shows. Every command goes through AdbHelper with this serial.
class AdbDevice : public MobileDeviceBase {
public:
    // Made with std::make_shared.
    AdbDevice(const QString& serial, const QString& adbState);

    QString serial() const { return m_serial; }
    QString adbState() const;
    // From the backend's device list; an "unauthorized" phone turning "device" wakes `waitReady`.
    void setAdbState(const QString& state);

    uint64_t connectPrepareCheck() const override;
    uint64_t OSPlatform() const override { return DevicePlatformAndroid; }
    std::shared_ptr<IDeviceInfo> deviceInfo() const override { return m_info; }
    std::shared_ptr<ILoadable> deviceStatistics() const override { return m_statistics; }
    std::shared_ptr<IMediaManager> musicManager() const override { return m_music; }
    std::shared_ptr<IMediaManager> videoManager() const override { return m_video; }
    std::shared_ptr<IMediaManager> photoManager() const override { return m_photo; }
    std::shared_ptr<IFileManager> fileManager() const override { return m_files; }
    std::shared_ptr<IDeviceStorageInfos> deviceStorageInfos() const override { return m_storage; }

    // The sentence for a connection refused in adb state `state`; empty for "device".
    static QString refusalFor(const QString& state);

protected:
    uint64_t attemptConnection(QString& error) override;

private:
    // The readers the records run know only the serial: a record kept after its device went
    // away reads nothing of it.
    static bool readInfo(const QString& serial, DeviceInfoRecord::Fields& fields);
    static bool readStorage(const QString& serial, StorageInfosRecord::Storages& storages);
    static bool readLibrary(const QString& serial, MediaLibrary& library, bool video);
    // A record that writes its file to `devicePath` by push, then asks the media scanner.
    static std::shared_ptr<IMedia> makeWritableRecord(const QString& serial, const QString& devicePath,
                                                      uint64_t mediaType);

    const QString m_serial;
    mutable std::mutex m_stateMutex;
    QString m_adbState;
    std::shared_ptr<DeviceInfoRecord> m_info;
    std::shared_ptr<DeviceInfoRecord> m_statistics;
    std::shared_ptr<MediaLibrary> m_music;
    std::shared_ptr<MediaLibrary> m_video;
    std::shared_ptr<MediaLibrary> m_photo;
    std::shared_ptr<IFileManager> m_files;
    std::shared_ptr<StorageInfosRecord> m_storage;
};
