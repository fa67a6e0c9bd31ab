#pragma once

#include <QString>

#include <memory>

class DownloadNode;

// What a media-list row asks of its list, always with the row's node. GUI thread. The defaults
// do nothing: a list hears only the messages it overrides.
class DownloadedItemViewCtrlDelegate {
public:
    virtual ~DownloadedItemViewCtrlDelegate() = default;

    virtual void downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void downloadedItemAddToConverter(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void downloadedItemStartTransfer(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void taskItemWillDelete(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void playWillStart(const std::shared_ptr<DownloadNode>& /*node*/) {}
    virtual void changeDidEnd(const std::shared_ptr<DownloadNode>& /*node*/, const QString& /*title*/) {}
};
