#pragma once

#include "DataModule/Download/Model/DownloadedItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferItemSource.h"

#include <QList>
#include <QMutex>

#include <memory>

class TransferFileItem;

// One row of a device's transfer list: a file meant for the device and the transfer item that
// carries it while it belongs to a run. Shared through std::shared_ptr; any thread.
class TransferDataItem : public DownloadedItem, public TransferItemSource {
public:
    TransferDataItem() = default;
    // The file fields of `info`.
    explicit TransferDataItem(const FileInfoItem& info) : DownloadedItem(info) {}

    std::shared_ptr<TransferFileItem> transferItem() const;
    void setTransferItem(const std::shared_ptr<TransferFileItem>& item) override;
    QString transferFilePath() const override { return filePath(); }

private:
    mutable QMutex m_transferMutex;
    std::shared_ptr<TransferFileItem> m_transferItem;
};

// A device's transfer list: the rows and the lock that guards them.
struct TransferDataItemList {
    mutable QMutex mutex;
    QList<std::shared_ptr<TransferDataItem>> items;
};
