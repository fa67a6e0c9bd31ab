/*
 * Keeps the disks that pass isItemValid and turns listener reports into add, remove and update
 * messages for the receiver. The list changes under m_itemsLock, but the receiver is called after
 * its release, so it may call filteredItems() without a deadlock.
 */
#include "DataModule/CameraDevice/DiskFilter.h"

#include "DataModule/CameraDevice/DiskItem.h"
#include "DataModule/CameraDevice/DiskListener.h"

DiskFilter::~DiskFilter()
{
    m_listener.removeDelegate(this);
}

void DiskFilter::registerWithListener()
{
    // create() calls this after construction, so a subclass's isItemValid is in place before the
    // first report.
    m_listener.addDelegate(this);
}

QList<std::shared_ptr<DiskItem>> DiskFilter::filteredItems() const
{
    QMutexLocker lock(&m_itemsLock);
    return m_filteredItems;
}

bool DiskFilter::contains(const std::shared_ptr<DiskItem>& item) const
{
    QMutexLocker lock(&m_itemsLock);
    return m_filteredItems.contains(item);
}

bool DiskFilter::isItemValid(const std::shared_ptr<DiskItem>& item) const
{
    return item && !item->volumeURL().isEmpty();
}

void DiskFilter::didAddDisk(const std::shared_ptr<DiskItem>& item)
{
    if (!isItemValid(item)) {
        return;
    }
    {
        QMutexLocker lock(&m_itemsLock);
        if (!m_filteredItems.contains(item)) {
            m_filteredItems.append(item);
        }
    }
    m_delegate.didAddDisk(item);
}

void DiskFilter::didRemoveDisk(const std::shared_ptr<DiskItem>& item)
{
    {
        QMutexLocker lock(&m_itemsLock);
        if (!m_filteredItems.removeOne(item)) {
            return;
        }
    }
    m_delegate.didRemoveDisk(item);
}

void DiskFilter::didUpdateDisk(const std::shared_ptr<DiskItem>& item)
{
    // A disk first seen unmounted is added once its path arrives, and removed when the path
    // becomes empty. One that is not listed and still fails the test is stopped in didAddDisk.
    if (!contains(item)) {
        didAddDisk(item);
    } else if (isItemValid(item)) {
        m_delegate.didUpdateDisk(item);
    } else {
        didRemoveDisk(item);
    }
}
