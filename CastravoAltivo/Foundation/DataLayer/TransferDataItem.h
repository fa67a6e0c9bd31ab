#pragma once

#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferItemSource.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class TransferFileItem;

// One row of a device's transfer list: a file meant for the device and the transfer item that
// carries it while it belongs to a run. It turns the item's reports into the row's percent,
// `taskStatus` and state text and tells its listeners (the row's node). Shared through
// std::shared_ptr; any thread: the reports come on the transfer worker or the device layer's
// threads, and the listeners are called there, over a copy of their list.
class TransferDataItem : public DownloadedItem, public TransferItemSource {
public:
    // The state text while the file is written.
    static inline const QString kTransferingText = QStringLiteral("Transfering to device...");
    static inline const QString kCollectCategory = QStringLiteral("Transfer");
    static inline const QString kCollectStateAction = QStringLiteral("TransferState");

    TransferDataItem() = default;
    // The file fields of `info`, and a `fileID` of this record's own.
    explicit TransferDataItem(const FileInfoItem& info);

    // A number no other record made in this process has (1, 2, ...).
    static int32_t nextFileID();

    std::shared_ptr<TransferFileItem> transferItem() const;
    void setTransferItem(const std::shared_ptr<TransferFileItem>& item) override;
    QString transferFilePath() const override { return filePath(); }

    void transferItemProgress(TransferFileItem& item, int32_t progress) override;
    // Done: 4 and a "Success" event; cancelled: back to 0 and "Cancel"; else 5 and the error.
    void transferItemFinished(TransferFileItem& item) override;

private:
    mutable QMutex m_transferMutex;
    std::shared_ptr<TransferFileItem> m_transferItem;
};

// A device's transfer list: the rows, newest first, each a node over its TransferDataItem (the
// node keeps the row's controller), so the rows stay with the device and come back with it. The
// mutex guards `items`; the list takes it for every change and for the player's next and
// previous.
struct TransferDataItemList {
    mutable QMutex mutex;
    DownloadNode::NodeList items;
};
