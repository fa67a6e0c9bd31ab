#include "Foundation/DataLayer/TransferDataItem.h"

#include <QMutexLocker>

std::shared_ptr<TransferFileItem> TransferDataItem::transferItem() const
{
    QMutexLocker lock(&m_transferMutex);
    return m_transferItem;
}

void TransferDataItem::setTransferItem(const std::shared_ptr<TransferFileItem>& item)
{
    QMutexLocker lock(&m_transferMutex);
    m_transferItem = item;
}
