#pragma once

#include <memory>

class DownloadNode;

// What a downloading row asks its list; every message optional. GUI thread.
class DLoadingItemViewCtrDelegate {
public:
    virtual ~DLoadingItemViewCtrDelegate() = default;
    // A plain row gives its task, a playlist head row the whole playlist.
    virtual void downloadingTaskWillDelete(const std::shared_ptr<DownloadNode>& node) { (void)node; }
    virtual void downloadingTaskWillPausePlaylist(const std::shared_ptr<DownloadNode>& node) { (void)node; }
    virtual void downloadingTaskWillResumePlaylist(const std::shared_ptr<DownloadNode>& node) { (void)node; }
};
