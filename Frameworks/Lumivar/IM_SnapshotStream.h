#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class IM_MediaItem;
class IM_SnapshotStreamMgr;
class LumivarSource;

// The picture tiles of one item at one size for the trim timeline. Answers at once from its cache
// and, when asked, decodes a batch of tiles around a request on a worker of its own (at most a few
// streams decode at the same time). Requests wait in a list, the newest served first and older
// ones after it, so a strip asked for tile by tile faster than tiles decode still gets them all;
// a batch always finishes its first tile before a newer request takes over. Any thread.
class IM_SnapshotStream {
public:
    // Tiles decoded per request: the one asked for and those after it, one search range apart.
    static constexpr int kBatch = 8;

    IM_SnapshotStream(std::shared_ptr<IM_MediaItem> item, QSize size, IM_SnapshotStreamMgr* manager);
    ~IM_SnapshotStream(); // stops and joins the worker
    IM_SnapshotStream(const IM_SnapshotStream&) = delete;
    IM_SnapshotStream& operator=(const IM_SnapshotStream&) = delete;

    // The cached tile nearest to `ms` within `searchRangeMs` (source milliseconds), else a null
    // image. With `startThread`, tiles around `ms` are decoded in the background; the manager posts
    // "ThumbnailDataChanged" when they are ready.
    QImage thumbnailAtTime(int64_t ms, int64_t searchRangeMs, bool startThread);

    QSize thumbSize() const { return m_size; }
    const IM_MediaItem* mediaItem() const { return m_itemKey; }
    // Stops the worker and frees the decoder; the cache stays. A later request starts them again.
    void uninitDecode();
    // Bytes the cache may hold (oldest use goes first).
    void setCacheLimit(int64_t bytes);
    int64_t cacheBytes() const;

private:
    struct Request {
        int64_t ms = 0;
        int64_t step = 0;
    };
    void run();
    bool decodeBatch(const Request& request);
    QImage decodeAt(int64_t ms);
    void store(int64_t ms, const QImage& tile);
    bool cachedNear(int64_t ms, int64_t rangeMs);
    void trim();

    const IM_MediaItem* m_itemKey;
    std::shared_ptr<const IM_MediaItem> m_item; // a copy, read by the worker
    const QSize m_size;
    IM_SnapshotStreamMgr* m_manager;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    // Requests not yet served, the newest first, one per time; the oldest go past kMaxWaiting.
    static constexpr std::size_t kMaxWaiting = 256;
    std::deque<Request> m_waiting;
    std::thread m_worker;

    // The cache: tiles by their picture's own time, and the times by last use (front newest).
    struct Tile {
        QImage image;
        std::list<int64_t>::iterator use;
    };
    std::map<int64_t, Tile> m_tiles;
    std::list<int64_t> m_uses;
    int64_t m_bytes = 0;
    int64_t m_limit = 8 * 1024 * 1024;

    // Worker-only decoding state.
    std::unique_ptr<LumivarSource> m_source;
    QuestrelFF::Frame m_held; // the picture just past the last tile
    int64_t m_lastDecodedMs = -1;
};
