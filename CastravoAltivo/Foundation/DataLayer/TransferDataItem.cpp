/*
 * Turns the reports of a transfer item into the state of its list row. A progress report marks the
 * row as running; the finish report picks the final status from the item's own status and also
 * sends it as a usage event. Both write the row's fields first and notify the listeners last,
 * without holding the mutex, which guards only the link to the current item.
 */
#include "Foundation/DataLayer/TransferDataItem.h"

#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFileItem.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <atomic>

namespace {

QString localized(const QString& text)
{
    // The text itself is the lookup key, so it comes back unchanged when no translation is loaded.
    return QCoreApplication::translate("Localizable", text.toUtf8().constData());
}

} // namespace

TransferDataItem::TransferDataItem(const FileInfoItem& info) : DownloadedItem(info)
{
    setFileID(nextFileID());
}

int32_t TransferDataItem::nextFileID()
{
    static std::atomic<int32_t> next{1};
    // fetch_add returns the value before the addition, so the first record gets 1.
    return next.fetch_add(1);
}

std::shared_ptr<TransferFileItem> TransferDataItem::transferItem() const
{
    QMutexLocker lock(&m_transferMutex);
    // The copy is made under the lock, so the caller's item stays alive even if another thread
    // replaces the link.
    return m_transferItem;
}

void TransferDataItem::setTransferItem(const std::shared_ptr<TransferFileItem>& item)
{
    QMutexLocker lock(&m_transferMutex);
    m_transferItem = item;
}

void TransferDataItem::transferItemProgress(TransferFileItem&, int32_t progress)
{
    setPercent(progress);
    setTaskStatus(DownloadedItemTaskStatusRunning);
    setTaskStateStr(localized(kTransferingText));
    notifyProgressChanged(progress);
}

void TransferDataItem::transferItemFinished(TransferFileItem& item)
{
    QString label;
    switch (item.itemStatus()) {
    case TransferItemDone:
        setTaskStatus(DownloadedItemTaskStatusFinished);
        label = QStringLiteral("Success");
        break;
    case TransferItemCancelled:
        setTaskStatus(DownloadedItemTaskStatusNone);
        label = QStringLiteral("Cancel");
        break;
    default:
        setTaskStatus(DownloadedItemTaskStatusFailed);
        label = item.errorText();
        break;
    }
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(kCollectCategory, kCollectStateAction,
                                                                                label, QString());
    notifyStateChanged();
}
