#pragma once

#include <QString>

#include <functional>

// What a disc drive reports: it appeared, its status changed, or it went away.
struct DVDDriveEvent {
    enum class Kind { Appeared, StatusChanged, Disappeared };
    enum class MediaState { None, InTransition, Present };
    Kind kind = Kind::StatusChanged;
    QString deviceId; // stable per drive (the udev sys path)
    QString serial;   // the drive's serial number
    MediaState mediaState = MediaState::None;
    bool busy = false;
    bool internal = true;
    // The disc's mount point; empty while the disc is not mounted.
    QString volumePath;
};

// Where drive events come from; GUI thread. The watcher hands its handler once.
class IDVDDriveEventSource {
public:
    virtual ~IDVDDriveEventSource() = default;
    virtual void start(std::function<void(const DVDDriveEvent&)> handler) = 0;
};
