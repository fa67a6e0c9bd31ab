#pragma once

#include "MainModule/LoadMedia/IDVDDriveEventSource.h"

#include <QHash>
#include <QObject>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;
struct udev_device;

// Drive events from udev: a monitor on "block" devices marked ID_CDROM, read through a socket
// notifier, and the process's mount table, watched because a disc is mounted a moment after
// its media event. GUI thread.
class UdevDVDDriveSource : public QObject, public IDVDDriveEventSource {
    Q_OBJECT
public:
    UdevDVDDriveSource();
    ~UdevDVDDriveSource() override;

    void start(std::function<void(const DVDDriveEvent&)> handler) override;

private:
    struct DriveInfo {
        QString serial;
        unsigned major = 0;
        unsigned minor = 0;
        bool hasMedia = false;
        bool internal = true;
    };
    void readMonitor();
    void mountTableChanged();
    void deliver(udev_device* device, const char* action);
    void sendStatus(const QString& id, const DriveInfo& info);

    std::function<void(const DVDDriveEvent&)> m_handler;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_monitorNotifier = nullptr;
    int m_mountInfoFd = -1;
    QSocketNotifier* m_mountNotifier = nullptr;
    QHash<QString, DriveInfo> m_drives;
};
