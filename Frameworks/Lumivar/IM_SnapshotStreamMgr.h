#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class IM_MediaItem;
class IM_SnapshotStream;

// Posted on the GUI thread when tiles of any stream were decoded (at most one every 100 ms).
inline const QString kThumbnailDataChangedNotification = QStringLiteral("ThumbnailDataChanged");

// The snapshot streams of all items: one per item and tile size, created on first use, and the
// limit on how many decode at once. Any thread.
class IM_SnapshotStreamMgr : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDecoding = 4;
    static constexpr int kNotifyIntervalMs = 100;

    static IM_SnapshotStreamMgr& commonSnapshotStreamMgr();

    IM_SnapshotStreamMgr();
    ~IM_SnapshotStreamMgr() override;

    std::shared_ptr<IM_SnapshotStream> snapshotStreamOfMediaItem(const std::shared_ptr<IM_MediaItem>& item, QSize size);
    // Stops the decoding of every stream of `item` and frees its decoders.
    void UninitThumbDecodeOfMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    // Forgets every stream of `item` (the item is gone).
    void removeStreamsOfMediaItem(const IM_MediaItem* item);

    // ---- for the streams' workers
    // Waits for one of the decoding places; false when `stopped` turns true meanwhile.
    bool acquireDecoding(const std::function<bool()>& stopped);
    void releaseDecoding();
    // Wakes workers waiting for a place so they can see their stop flag.
    void wakeWaiting();
    // Tiles are ready: "ThumbnailDataChanged" follows on the GUI thread.
    void tilesChanged();
    int decodingNow() const;

private:
    void postChanged();

    struct Entry {
        std::weak_ptr<IM_MediaItem> item;
        std::shared_ptr<IM_SnapshotStream> stream;
    };
    mutable std::mutex m_mutex;
    std::map<std::pair<const IM_MediaItem*, std::pair<int, int>>, Entry> m_streams;
    std::condition_variable m_placeFree;
    int m_decoding = 0;
    bool m_notifyQueued = false; // a post is on its way or the interval has not passed
    bool m_changedAgain = false; // tiles came during the interval
};
