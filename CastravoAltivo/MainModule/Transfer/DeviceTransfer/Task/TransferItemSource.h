#pragma once

#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItemDelegate.h"

#include <QString>

#include <memory>

// What a transfer task takes besides a plain path: a row of the transfer list, which names its
// file, hears the item's progress and keeps the item made for it.
class TransferItemSource : public TransferFileItemDelegate {
public:
    virtual QString transferFilePath() const = 0;
    virtual void setTransferItem(const std::shared_ptr<TransferFileItem>& item) = 0;
};
