#pragma once

#include "Devorin/DeviceRecords.h"
#include "Devorin/MediaLibrary.h"
#include "Devorin/MobileDeviceBase.h"

#include <QString>

// An iPhone, iPad or iPod touch on USB, reached through usbmuxd: lockdown for its name, version
// and identifier, the file service for storage figures and the DCIM folders (the photo library).
// No maintained library writes the iOS media library on Linux, so the music and video libraries
// are empty and make no records: transfers to it fail with a sentence.
class IosDevice : public MobileDeviceBase {
public:
    // Made with std::make_shared.
    explicit IosDevice(const QString& udid);

    QString udid() const { return m_udid; }

    uint64_t connectPrepareCheck() const override { return kAllPrepareChecksPassed; }
    uint64_t OSPlatform() const override { return DevicePlatformIOS; }
    std::shared_ptr<IDeviceInfo> deviceInfo() const override { return m_info; }
    std::shared_ptr<ILoadable> deviceStatistics() const override { return m_statistics; }
    std::shared_ptr<IMediaManager> musicManager() const override { return m_music; }
    std::shared_ptr<IMediaManager> videoManager() const override { return m_video; }
    std::shared_ptr<IMediaManager> photoManager() const override { return m_photo; }
    std::shared_ptr<IFileManager> fileManager() const override { return m_files; }
    std::shared_ptr<IDeviceStorageInfos> deviceStorageInfos() const override { return m_storage; }

protected:
    uint64_t attemptConnection(QString& error) override;

private:
    const QString m_udid;
    std::shared_ptr<DeviceInfoRecord> m_info;
    std::shared_ptr<DeviceInfoRecord> m_statistics;
    std::shared_ptr<MediaLibrary> m_music;
    std::shared_ptr<MediaLibrary> m_video;
    std::shared_ptr<MediaLibrary> m_photo;
    std::shared_ptr<IFileManager> m_files;
    std::shared_ptr<StorageInfosRecord> m_storage;
};
