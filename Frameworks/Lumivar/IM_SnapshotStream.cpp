/*
 * Keeps decoded video tiles in a cache bounded by bytes and fills it on a worker thread.
 * thumbnailAtTime() answers from the cache and can queue a request; run() takes the newest one,
 * gets a decoding place from the manager and lets decodeBatch() call decodeAt() for successive
 * times. m_mutex guards the queue, the cache and m_stop, while the source and decoder state belong
 * to the worker. The manager may take m_mutex while holding its own lock, so m_mutex must be free
 * when calling into the manager.
 */
#include "Lumivar/IM_SnapshotStream.h"

#include "Lumivar/IM_SnapshotStreamMgr.h"
#include "Lumivar/LumivarPictureScaler.h"
#include "Lumivar/LumivarSource.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"

#include <cmath>

namespace {

// Beyond this much ahead a seek to the key frame is quicker than decoding on.
constexpr int64_t kDecodeOnMs = 3000;

} // namespace

IM_SnapshotStream::IM_SnapshotStream(std::shared_ptr<IM_MediaItem> item, QSize size, IM_SnapshotStreamMgr* manager)
    : m_itemKey(item.get()), m_item(item ? std::shared_ptr<const IM_MediaItem>(item->copy()) : nullptr), m_size(size),
      m_manager(manager)
{
}

IM_SnapshotStream::~IM_SnapshotStream()
{
    uninitDecode();
}

void IM_SnapshotStream::uninitDecode()
{
    std::thread worker;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_waiting.clear();
        // Moved out under the lock and joined without it, because run() needs m_mutex to see
        // m_stop.
        worker = std::move(m_worker);
    }
    // Two wakes are needed: this one reaches a worker waiting for a request, the next one a worker
    // waiting in the manager for a decoding place.
    m_wake.notify_all();
    m_manager->wakeWaiting();
    if (worker.joinable()) {
        worker.join(); // the worker frees its decoder on the way out
    }
}

void IM_SnapshotStream::setCacheLimit(int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_limit = std::max<int64_t>(0, bytes);
    trim();
}

int64_t IM_SnapshotStream::cacheBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

QImage IM_SnapshotStream::thumbnailAtTime(int64_t ms, int64_t searchRangeMs, bool startThread)
{
    searchRangeMs = std::max<int64_t>(0, searchRangeMs);
    std::unique_lock lock(m_mutex);
    QImage found;
    // One more than the range, so a tile at its very edge still counts. On a tie the earlier tile
    // stays: for 1000 with range 500, tiles at 800 and 1200 give the one at 800.
    int64_t distance = searchRangeMs + 1;
    for (auto it = m_tiles.lower_bound(ms - searchRangeMs); it != m_tiles.end() && it->first <= ms + searchRangeMs;
         ++it) {
        const int64_t away = std::llabs(it->first - ms);
        if (away < distance) {
            distance = away;
            found = it->second.image;
            // splice() relinks the node, so the iterator kept in the tile stays valid.
            m_uses.splice(m_uses.begin(), m_uses, it->second.use);
        }
    }
    if (!startThread || !m_item || !m_item->hasVideo() || m_size.isEmpty()) {
        return found;
    }
    // A step of at least 1 keeps the batch moving when the range is 0.
    const Request request{std::max<int64_t>(0, ms), std::max<int64_t>(1, searchRangeMs)};
    // Asking again for a waiting time moves it to the front with its new step instead of queueing
    // it twice.
    std::erase_if(m_waiting, [&](const Request& waiting) { return waiting.ms == request.ms; });
    m_waiting.push_front(request);
    if (m_waiting.size() > kMaxWaiting) {
        m_waiting.pop_back();
    }
    // A worker that ended by itself is still joinable, so after a failed open none is started
    // until uninitDecode() has joined the old one.
    if (!m_worker.joinable()) {
        m_stop = false;
        m_worker = std::thread([this] { run(); });
    }
    lock.unlock();
    m_wake.notify_all();
    return found;
}

void IM_SnapshotStream::run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop) {
                break;
            }
            request = m_waiting.front();
            m_waiting.pop_front();
        }
        if (!m_manager->acquireDecoding([this] {
                std::lock_guard lock(m_mutex);
                return m_stop;
            })) {
            break;
        }
        const bool stored = decodeBatch(request);
        m_manager->releaseDecoding();
        if (stored) {
            m_manager->tilesChanged();
        }
    }
    // Freed on the worker, which alone uses them; -1 makes the next worker's first tile seek.
    m_held.reset();
    m_source.reset();
    m_lastDecodedMs = -1;
}

bool IM_SnapshotStream::cachedNear(int64_t ms, int64_t rangeMs)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_tiles.lower_bound(ms - rangeMs);
    return it != m_tiles.end() && it->first <= ms + rangeMs;
}

// Returns whether a tile was decoded, which decides if run() reports a change; times already
// cached don't count. A request at 10000 with step 500 tries 10000, 10500 and so on up to 13500.
bool IM_SnapshotStream::decodeBatch(const Request& request)
{
    if (!m_source) {
        LumivarSource::Request what = LumivarSource::requestFor(*m_item);
        what.audio = false;
        QString error;
        m_source = LumivarSource::open(what, nullptr, &error);
        if (!m_source || !m_source->videoDecoder()) {
            IM_Logger::share().logError("IM_SnapshotStream: no pictures of %s: %s", qUtf8Printable(m_item->mediaPath()),
                                        qUtf8Printable(error));
            m_source.reset();
            std::lock_guard lock(m_mutex);
            m_stop = true; // a broken file is not opened again for every request
            return false;
        }
    }
    const double lengthMs = m_source->length() * 1000.0;
    bool stored = false;
    for (int i = 0; i < kBatch; ++i) {
        const int64_t ms = request.ms + i * request.step;
        if (lengthMs > 0.0 && double(ms) > lengthMs) {
            break;
        }
        {
            std::lock_guard lock(m_mutex);
            // A newer request matters more than the rest of this batch, but not than the tile in
            // hand: requests that come faster than one tile would otherwise never get any.
            if (m_stop || (!m_waiting.empty() && stored)) {
                break;
            }
        }
        // A frame apart is the same tile.
        if (cachedNear(ms, int64_t(m_source->frameDuration() * 500.0))) {
            continue;
        }
        QImage tile = decodeAt(ms);
        if (tile.isNull()) {
            break;
        }
        stored = true;
    }
    return stored;
}

QImage IM_SnapshotStream::decodeAt(int64_t ms)
{
    AVFormatContext* format = m_source->format();
    TranscodeDecoder& decoder = *m_source->videoDecoder();
    const AVStream* stream = format->streams[m_source->videoStream()];
    // The duration is in seconds, so 0.04 gives 20 milliseconds.
    const double halfFrameMs = m_source->frameDuration() * 500.0;
    // Only a near later time is reached by decoding on: after a picture at 5000, 5500 needs no
    // seek, while 4000 and 9000 do.
    if (m_lastDecodedMs < 0 || double(ms) + halfFrameMs < double(m_lastDecodedMs) ||
        ms > m_lastDecodedMs + kDecodeOnMs) {
        const double seconds = std::max(0.0, ms / 1000.0 - m_source->seekLead()) + m_source->startTime();
        // In units of the stream's time base: 2 seconds at 1/90000 is 180000.
        const auto target = int64_t(std::llround(seconds / av_q2d(stream->time_base)));
        if (av_seek_frame(format, m_source->videoStream(), target, AVSEEK_FLAG_BACKWARD) < 0) {
            av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD);
        }
        // Without the flush and the reset, pictures from before the seek would be taken for ones
        // near the new time.
        decoder.flush();
        m_held.reset();
        m_lastDecodedMs = -1;
    }
    QuestrelFF::Packet packet(av_packet_alloc());
    QuestrelFF::Frame frame(av_frame_alloc());
    QuestrelFF::Frame best;
    int64_t bestMs = -1;
    bool ended = false;
    bool done = false;
    const auto frameMs = [&](const AVFrame* picture) {
        const int64_t pts =
            picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : picture->pts;
        return int64_t(std::llround((double(pts) * av_q2d(stream->time_base) - m_source->startTime()) * 1000.0));
    };
    // Keeps the latest picture up to the tile's time; the first one past it ends the search and
    // is held for the next tile.
    const auto consider = [&](QuestrelFF::Frame picture) {
        const int64_t at = frameMs(picture.get());
        m_lastDecodedMs = at;
        if (double(at) > double(ms) + halfFrameMs) {
            done = true;
            // With nothing earlier to show, the first picture past the time becomes the tile
            // itself.
            if (!best) {
                bestMs = at;
                best = std::move(picture);
            } else {
                m_held = std::move(picture);
            }
            return;
        }
        bestMs = at;
        best = std::move(picture);
    };
    // At 0.04 seconds per frame, a tile for 10000 keeps the picture at 10000 and holds the one at
    // 10040, which starts the search for the next tile.
    if (m_held) {
        consider(std::move(m_held));
    }
    const auto drain = [&] {
        while (!done && decoder.receiveDecoded(frame.get()) == 0) {
            // The clone has its own reference to the picture data, so frame can be reused for the
            // next receive.
            consider(QuestrelFF::Frame(av_frame_clone(frame.get())));
            av_frame_unref(frame.get());
        }
    };
    while (!done && !ended) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return {};
            }
        }
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            // The null packet announces the end of input, so the drain below also gets the
            // pictures the decoder was still holding back. A read error ends the search in the
            // same way.
            decoder.submit(nullptr);
            ended = true;
        } else if (packet->stream_index == m_source->videoStream()) {
            // EAGAIN means the decoder takes no input until pictures are received, so the same
            // packet is submitted again after a drain.
            if (decoder.submit(packet.get()) == AVERROR(EAGAIN)) {
                drain();
                decoder.submit(packet.get());
            }
        }
        av_packet_unref(packet.get());
        drain();
    }
    if (ended) {
        m_lastDecodedMs = -1; // the decoder is drained: the next tile seeks again
        m_held.reset();
    }
    if (!best) {
        return {};
    }
    LumivarPictureScaler scaler;
    QImage tile = scaler.scaled(best.get(), m_size);
    if (!tile.isNull()) {
        // Stored under the picture's own time, not the requested one, so requests that lead to the
        // same picture share a tile.
        store(bestMs, tile);
    }
    return tile;
}

void IM_SnapshotStream::store(int64_t ms, const QImage& tile)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_tiles.find(ms);
    // emplace() would not replace an existing tile, and its bytes and use entry must go with it to
    // keep the total and the list right.
    if (it != m_tiles.end()) {
        m_bytes -= it->second.image.sizeInBytes();
        m_uses.erase(it->second.use);
        m_tiles.erase(it);
    }
    m_uses.push_front(ms);
    m_tiles.emplace(ms, Tile{tile, m_uses.begin()});
    m_bytes += tile.sizeInBytes();
    trim();
}

// Call with m_mutex held. m_uses and m_tiles hold the same times, so the lookup finds its tile. At
// four bytes per pixel a 160 by 90 tile takes 57600 bytes, so the default limit holds 145 of them;
// a limit of 0 empties the cache.
void IM_SnapshotStream::trim()
{
    while (m_bytes > m_limit && !m_uses.empty()) {
        const int64_t oldest = m_uses.back();
        m_uses.pop_back();
        const auto it = m_tiles.find(oldest);
        m_bytes -= it->second.image.sizeInBytes();
        m_tiles.erase(it);
    }
}
