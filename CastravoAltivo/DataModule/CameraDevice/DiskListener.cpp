/*
 * Turns the event source's reports into a list of DiskItems and messages to the delegates.
 * startListener creates the thread, a context object living on it and the source; each report then
 * goes through handleEvent and process to one of the three disk methods, which update m_diskItems
 * first and notify afterwards. The list and the delegates have separate locks, and neither is held
 * during a delegate call. stopListener takes everything down in reverse order.
 */
#include "DataModule/CameraDevice/DiskListener.h"

#include "DataModule/CameraDevice/DADiskHash.h"
#include "DataModule/CameraDevice/DiskItem.h"
#include "DataModule/CameraDevice/DiskListenerDelegate.h"
#include "DataModule/CameraDevice/IDiskEventSource.h"

#include <QLoggingCategory>
#include <QObject>
#include <QThread>

#include <exception>

Q_LOGGING_CATEGORY(lcDiskListener, "castravo.camera.listener")

DiskListener::DiskListener(SourceFactory factory) : m_factory(std::move(factory)) {}

DiskListener::~DiskListener()
{
    stopListener();
}

bool DiskListener::isStarted() const
{
    return m_thread != nullptr;
}

void DiskListener::startListener()
{
    if (isStarted()) {
        return;
    }
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("DiskListener"));
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start();
    // The blocking call returns only after the source's start() has finished. Disks reported
    // during it reach the delegates while the caller waits, so a delegate must be added beforehand
    // to hear of them and must not wait for the calling thread.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_source = m_factory ? m_factory() : nullptr;
            // The thread keeps running without a source and isStarted() stays true, so another
            // attempt needs stopListener() first.
            if (!m_source) {
                qCWarning(lcDiskListener) << "no disk event source: disks will not be reported";
                return;
            }
            m_source->start([this](const DiskEvent& event) { handleEvent(event); });
        },
        Qt::BlockingQueuedConnection);
}

void DiskListener::stopListener()
{
    if (!isStarted()) {
        return;
    }
    // Must not be reached from the listener thread, for example from a delegate: a blocking call
    // to one's own thread never returns. The source is stopped and destroyed on the thread where
    // it was made.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (m_source) {
                m_source->stop();
                m_source.reset();
            }
            delete m_context;
            m_context = nullptr;
        },
        Qt::BlockingQueuedConnection);
    // quit() ends the event loop and wait() lets the thread finish, since a QThread must not be
    // deleted while it is running.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void DiskListener::addDelegate(DiskListenerDelegate* delegate)
{
    QMutexLocker lock(&m_delegatesLock);
    if (delegate && !m_delegates.contains(delegate)) {
        m_delegates.append(delegate);
    }
}

void DiskListener::removeDelegate(DiskListenerDelegate* delegate)
{
    QMutexLocker lock(&m_delegatesLock);
    m_delegates.removeAll(delegate);
}

QList<DiskListenerDelegate*> DiskListener::delegates() const
{
    QMutexLocker lock(&m_delegatesLock);
    return m_delegates;
}

QList<std::shared_ptr<DiskItem>> DiskListener::diskItems() const
{
    QMutexLocker lock(&m_itemsLock);
    return m_diskItems;
}

std::shared_ptr<DiskItem> DiskListener::diskItemForDiskRef(const DiskDescription& disk) const
{
    // diskItems() locks again on the same thread, which is why this mutex is recursive. A nameless
    // disk has hash 0 and matches nothing, because no item is made without a name.
    QMutexLocker lock(&m_itemsLock);
    const uint64_t hash = DADiskHash(disk);
    for (const auto& item : diskItems()) {
        if (item->hash() == hash) {
            return item;
        }
    }
    return nullptr;
}

void DiskListener::handleEvent(const DiskEvent& event)
{
    // Reports made on the listener thread are handled directly, as a blocking call to the same
    // thread would deadlock. Without a context there is no thread to pass them to, so the caller's
    // is used.
    if (QThread::currentThread() == m_thread || !m_context) {
        process(event);
        return;
    }
    // Reports from elsewhere are handled on the listener thread, as the delegates expect.
    QMetaObject::invokeMethod(
        m_context, [this, event] { process(event); }, Qt::BlockingQueuedConnection);
}

void DiskListener::process(const DiskEvent& event)
{
    if (event.description.bsdName.isEmpty()) {
        return;
    }
    // An exception from a delegate ends this report and is kept out of the event loop. Delegates
    // later in the list are not told, but a change already made to m_diskItems stays.
    try {
        switch (event.kind) {
        case DiskEvent::Kind::Appeared:
            diskAdded(event.description);
            break;
        case DiskEvent::Kind::DescriptionChanged:
            diskDescriptionUpdated(event.description, event.changedKeys);
            break;
        case DiskEvent::Kind::Disappeared:
            diskRemoved(event.description);
            break;
        }
    } catch (const std::exception& e) {
        qCWarning(lcDiskListener) << "disk report dropped:" << e.what();
    }
}

void DiskListener::diskAdded(const DiskDescription& disk)
{
    // A disk reported twice keeps its first item, and the delegates hear of it once.
    if (diskItemForDiskRef(disk)) {
        return;
    }
    std::shared_ptr<DiskItem> item = DiskItem::diskWithDiskRef(disk, m_source.get());
    if (!item) {
        return;
    }
    {
        QMutexLocker lock(&m_itemsLock);
        m_diskItems.append(item);
    }
    notify(&DiskListenerDelegate::didAddDisk, item);
}

void DiskListener::diskRemoved(const DiskDescription& disk)
{
    // The match is by the hash of the BSD name, so the report needs no other field. This pointer
    // also keeps the item alive for the delegates after it leaves the list.
    const std::shared_ptr<DiskItem> item = diskItemForDiskRef(disk);
    if (!item) {
        return;
    }
    {
        QMutexLocker lock(&m_itemsLock);
        m_diskItems.removeAll(item);
    }
    notify(&DiskListenerDelegate::didRemoveDisk, item);
}

void DiskListener::diskDescriptionUpdated(const DiskDescription& disk, const QStringList& keys)
{
    const std::shared_ptr<DiskItem> item = diskItemForDiskRef(disk);
    if (!item) {
        // A change to an unknown disk counts as its first appearance.
        diskAdded(disk);
        return;
    }
    // A change of the volume name alone is neither stored nor passed on.
    if (!keys.contains(kDiskDescriptionVolumePathKey) && !keys.contains(kDiskDescriptionMediaBSDNameKey)) {
        return;
    }
    // Must come before notify, because delegates read the item. On an unmount DiskFilter finds the
    // volume path empty and turns the update into a removal. The same DiskItem is kept, so
    // pointers held elsewhere stay valid.
    item->setDiskDescription(disk);
    notify(&DiskListenerDelegate::didUpdateDisk, item);
}

void DiskListener::notify(void (DiskListenerDelegate::*message)(const std::shared_ptr<DiskItem>&),
                          const std::shared_ptr<DiskItem>& item)
{
    // delegates() returns a copy, so the loop is unaffected when a delegate adds or removes one.
    for (DiskListenerDelegate* delegate : delegates()) {
        (delegate->*message)(item);
    }
}
