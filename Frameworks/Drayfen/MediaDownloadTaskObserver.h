#pragma once

#include <QString>

#include <cstdint>

class QVMediaDownloadTask;

// What a download task tells the objects watching it. Every message comes on the GUI thread, the
// task first; the defaults do nothing. Observers are not owned: one that goes away removes itself
// from the task first (removeObserver). The observer list is read at each delivery, so an
// observer removed during a delivery is not called.
class MediaDownloadTaskObserver {
public:
    virtual ~MediaDownloadTaskObserver() = default;

    virtual void mediaDownloadDownloadDidReset(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadSniffingDidStarted(QVMediaDownloadTask* task) { (void)task; }
    // 0 to 100.
    virtual void mediaDownloadSniffingInProgress(QVMediaDownloadTask* task, int32_t percent)
    {
        (void)task;
        (void)percent;
    }
    virtual void mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadSniffingDidFailed(QVMediaDownloadTask* task, const QString& error)
    {
        (void)task;
        (void)error;
    }
    virtual void mediaDownloadDownloadDidStarted(QVMediaDownloadTask* task) { (void)task; }
    // Bytes per second; at most four times a second.
    virtual void mediaDownloadDownloadingWithSpeed(QVMediaDownloadTask* task, int64_t bytesPerSecond)
    {
        (void)task;
        (void)bytesPerSecond;
    }
    virtual void mediaDownloadDownloadWillPause(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadDownloadDidPaused(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadDownloadDidCanceled(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadDownloadDidCompleted(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadDownloadDidFinished(QVMediaDownloadTask* task) { (void)task; }
    virtual void mediaDownloadDownloadDidFailed(QVMediaDownloadTask* task, const QString& error)
    {
        (void)task;
        (void)error;
    }
};
