#pragma once

#include <QList>
#include <QString>

#include <memory>

class DownloadedItem;

// What the finished-downloads list tells the download page, on the GUI thread. The defaults do
// nothing: a page hears only what it overrides.
class DownloadedViewCtrlDelegate {
public:
    virtual ~DownloadedViewCtrlDelegate() = default;

    // The number of shown items (displayItemCount) may have changed.
    virtual void downloadedItemCountDidChange() {}
    // The device the transfer entries name; "mobile" for a generic one.
    virtual QString deviceName() const { return QStringLiteral("mobile"); }
};

// A page that takes finished items to a device itself. Optional: the list tests for it with
// dynamic_cast and, without it, transfers nothing.
class DownloadedTransferDelegate {
public:
    virtual ~DownloadedTransferDelegate() = default;
    virtual void transferFileByItems(const QList<std::shared_ptr<DownloadedItem>>& items, bool isConverted) = 0;
};
