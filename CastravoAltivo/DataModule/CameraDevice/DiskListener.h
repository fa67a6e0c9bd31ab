#pragma once

#include "DataModule/CameraDevice/DiskDescription.h"

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>

#include <functional>
#include <memory>

class DiskItem;
class DiskListenerDelegate;
class IDiskEventSource;
class QObject;
class QThread;

// Watches the computer's disks on a thread of its own with an event loop, where the event source
// runs, and keeps one DiskItem per disk. Delegates are told on that thread, outside the locks,
// from a snapshot of the list, so a delegate may add or remove delegates while it is called.
class DiskListener {
public:
    using SourceFactory = std::function<std::unique_ptr<IDiskEventSource>()>;

    // `factory` makes the event source on the listener thread at each start; the application
    // passes one that makes the udev source.
    explicit DiskListener(SourceFactory factory);
    ~DiskListener();
    DiskListener(const DiskListener&) = delete;
    DiskListener& operator=(const DiskListener&) = delete;

    // Starts the thread and the source and returns once the source has reported the disks
    // present now. Nothing when started.
    void startListener();
    void stopListener();
    bool isStarted() const;

    // Not owned: a delegate removes itself before it goes away. Null and repeats are ignored.
    void addDelegate(DiskListenerDelegate* delegate);
    void removeDelegate(DiskListenerDelegate* delegate);
    QList<DiskListenerDelegate*> delegates() const;
    QList<std::shared_ptr<DiskItem>> diskItems() const;
    std::shared_ptr<DiskItem> diskItemForDiskRef(const DiskDescription& disk) const;

    // Has no effect; kept for callers that set it.
    bool autoAddPerviousDisk() const { return m_autoAddPreviousDisk; }
    void setAutoAddPerviousDisk(bool value) { m_autoAddPreviousDisk = value; }

private:
    void handleEvent(const DiskEvent& event);
    void process(const DiskEvent& event);
    void diskAdded(const DiskDescription& disk);
    void diskRemoved(const DiskDescription& disk);
    void diskDescriptionUpdated(const DiskDescription& disk, const QStringList& keys);
    void notify(void (DiskListenerDelegate::*message)(const std::shared_ptr<DiskItem>&),
                const std::shared_ptr<DiskItem>& item);

    SourceFactory m_factory;
    std::unique_ptr<IDiskEventSource> m_source;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;   // lives on m_thread
    mutable QMutex m_delegatesLock; // "Delegates"
    QList<DiskListenerDelegate*> m_delegates;
    mutable QRecursiveMutex m_itemsLock; // "DiskItems"
    QList<std::shared_ptr<DiskItem>> m_diskItems;
    bool m_autoAddPreviousDisk = false;
};
