#pragma once

#include "DataModule/CameraDevice/DiskListenerDelegate.h"

#include <QList>
#include <QMutex>

#include <memory>

class DiskItem;
class DiskListener;

// Stands between a disk listener and its receiver and passes on the disks that pass a test: a
// disk that starts to pass is added, one that stops passing is removed. Listener thread; the set
// is read under its lock from any thread.
class DiskFilter : public DiskListenerDelegate {
public:
    // Null when either is missing. Registers with the listener; both must outlive the filter,
    // which takes itself off the listener when it goes.
    template <class Filter = DiskFilter>
    static std::unique_ptr<Filter> create(DiskListener* listener, DiskListenerDelegate* delegate)
    {
        if (!listener || !delegate) {
            return nullptr;
        }
        std::unique_ptr<Filter> filter(new Filter(*listener, *delegate));
        filter->registerWithListener();
        return filter;
    }
    ~DiskFilter() override;

    QList<std::shared_ptr<DiskItem>> filteredItems() const;

    void didAddDisk(const std::shared_ptr<DiskItem>& item) override;
    void didRemoveDisk(const std::shared_ptr<DiskItem>& item) override;
    void didUpdateDisk(const std::shared_ptr<DiskItem>& item) override;

    // A disk with a mounted volume.
    virtual bool isItemValid(const std::shared_ptr<DiskItem>& item) const;

protected:
    DiskFilter(DiskListener& listener, DiskListenerDelegate& delegate) : m_listener(listener), m_delegate(delegate) {}

private:
    void registerWithListener();
    bool contains(const std::shared_ptr<DiskItem>& item) const;

    DiskListener& m_listener;
    DiskListenerDelegate& m_delegate;
    mutable QMutex m_itemsLock; // "Items"
    QList<std::shared_ptr<DiskItem>> m_filteredItems;
};
