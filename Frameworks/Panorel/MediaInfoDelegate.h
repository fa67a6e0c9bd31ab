#pragma once

#include <QString>

class SnapshotTask;

// The host's media answers for the browser. GUI thread.
class MediaInfoDelegate {
public:
    virtual ~MediaInfoDelegate() = default;
    // Information on an item; the host may answer nothing (false, `error` untouched).
    virtual bool mediaInfo(const QString& path, QString* error) = 0;
    // Asks for a thumbnail of the task's `urlString`; the task is completed when it is made. Not
    // owned (see SnapshotTask).
    virtual void snapshot(SnapshotTask* task) = 0;
    virtual bool isDVDFolder(const QString& path) = 0;
};
