/*
 * Hands out shared IM_SnapshotStream objects by item and size, limits how many of their workers
 * decode at once, and gathers their reports of new tiles into notifications. A worker brackets its
 * decoding with acquireDecoding() and releaseDecoding(), then calls tilesChanged(), which queues
 * the posting to this object's thread. m_mutex guards the streams, the count and the notification
 * flags. Workers take it too, so joining one while holding it would deadlock.
 */
#include "Lumivar/IM_SnapshotStreamMgr.h"

#include "Lumivar/IM_SnapshotStream.h"

#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

IM_SnapshotStreamMgr& IM_SnapshotStreamMgr::commonSnapshotStreamMgr()
{
    static IM_SnapshotStreamMgr* manager = [] {
        auto* made = new IM_SnapshotStreamMgr; // lives for the process: workers may still report
        // The queued call in tilesChanged() and the timer in postChanged() need a thread with an
        // event loop, and the first caller may be on another one.
        if (QCoreApplication::instance()) {
            made->moveToThread(QCoreApplication::instance()->thread());
        }
        return made;
    }();
    return *manager;
}

IM_SnapshotStreamMgr::IM_SnapshotStreamMgr() = default;

IM_SnapshotStreamMgr::~IM_SnapshotStreamMgr()
{
    decltype(m_streams) streams;
    {
        std::lock_guard lock(m_mutex);
        streams.swap(m_streams);
    }
    streams.clear(); // joins the workers outside the lock they take
}

std::shared_ptr<IM_SnapshotStream>
IM_SnapshotStreamMgr::snapshotStreamOfMediaItem(const std::shared_ptr<IM_MediaItem>& item, QSize size)
{
    if (!item) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    auto& entry = m_streams[{item.get(), {size.width(), size.height()}}];
    // An item made where a forgotten one lived gets a stream of its own.
    if (!entry.stream || entry.item.lock() != item) {
        entry.item = item;
        entry.stream = std::make_shared<IM_SnapshotStream>(item, size, this);
    }
    return entry.stream;
}

void IM_SnapshotStreamMgr::UninitThumbDecodeOfMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    std::vector<std::shared_ptr<IM_SnapshotStream>> streams;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, entry] : m_streams) {
            if (key.first == item.get()) {
                streams.push_back(entry.stream);
            }
        }
    }
    for (const auto& stream : streams) {
        stream->uninitDecode();
    }
}

// The item is only compared by address, so the pointer need not lead to a living item. A stream
// that a caller still holds lives on until that reference goes.
void IM_SnapshotStreamMgr::removeStreamsOfMediaItem(const IM_MediaItem* item)
{
    std::vector<std::shared_ptr<IM_SnapshotStream>> gone;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            if (it->first.first == item) {
                gone.push_back(std::move(it->second.stream));
                it = m_streams.erase(it);
            } else {
                ++it;
            }
        }
    }
    gone.clear();
}

// True means a place was taken and must be given back with releaseDecoding(). stopped() runs with
// m_mutex held, so it must not call back into the manager; testing it first keeps a stopped worker
// from taking a place.
bool IM_SnapshotStreamMgr::acquireDecoding(const std::function<bool()>& stopped)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (stopped()) {
            return false;
        }
        if (m_decoding < kMaxDecoding) {
            ++m_decoding;
            return true;
        }
        m_placeFree.wait(lock);
    }
}

void IM_SnapshotStreamMgr::releaseDecoding()
{
    {
        std::lock_guard lock(m_mutex);
        --m_decoding;
    }
    // All waiters are woken, since a single wake could go to a worker that is stopping and leave
    // the place unused.
    m_placeFree.notify_all();
}

void IM_SnapshotStreamMgr::wakeWaiting()
{
    {
        std::lock_guard lock(m_mutex); // a waiter between its check and its wait sees the wake
    }
    m_placeFree.notify_all();
}

int IM_SnapshotStreamMgr::decodingNow() const
{
    std::lock_guard lock(m_mutex);
    return m_decoding;
}

void IM_SnapshotStreamMgr::tilesChanged()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag stays set until an interval passes without a report, so of five quick reports
        // the first queues a post and the others only ask for one more.
        if (m_notifyQueued) {
            m_changedAgain = true;
            return;
        }
        m_notifyQueued = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { postChanged(); }, Qt::QueuedConnection);
}

void IM_SnapshotStreamMgr::postChanged()
{
    NotificationCenter::defaultCenter().postNotification(kThumbnailDataChangedNotification,
                                                         NotificationCenter::objectRef(this));
    // Tiles that come within the interval are told once, at its end.
    QTimer::singleShot(kNotifyIntervalMs, this, [this] {
        bool again = false;
        {
            std::lock_guard lock(m_mutex);
            again = m_changedAgain;
            m_changedAgain = false;
            if (!again) {
                m_notifyQueued = false;
            }
        }
        if (again) {
            postChanged();
        }
    });
}
