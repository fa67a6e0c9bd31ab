#pragma once

#include <memory>

class QVMediaDownloadTask;

// What the downloading list tells the download page; both optional. GUI thread.
class DownloadingViewCtrDelegate {
public:
    virtual ~DownloadingViewCtrDelegate() = default;
    // After every refresh of the list's rows.
    virtual void downloadItemCountDidChanged() {}
    // A task finished; the page hands it to the finished list. Sent once per task.
    virtual void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task) { (void)task; }
};
