#pragma once

#include <QString>

// One thumbnail request of the browser. The host calls `workDidDone` once, on the GUI thread, with
// the path of the finished picture. The task is the plug-in's: it must outlive its completion or
// the media-information delegate that holds it.
class SnapshotTask {
public:
    virtual ~SnapshotTask() = default;
    virtual QString urlString() const = 0;
    virtual void workDidDone(const QString& imagePath) = 0;
};
