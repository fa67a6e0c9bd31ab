#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DescriptorOutput;
struct AVIOContext;

// The output file of a run, written by a thread of its own so the muxer never waits for the file
// system: each buffer the muxer fills is queued with its offset and written in order. Seeks and
// the size only move the muxer's own position, so the file ends up as a direct write would leave
// it. A muxer that reads its output back by name while writing (the fast-start pass) must not use
// it: it writes in `Mode::Direct`, where every write reaches the file before it returns.
// Created, used and closed on one thread.
class TranscodeWriteBehind {
public:
    enum class Mode { Queued, Direct };

    explicit TranscodeWriteBehind(Mode mode = Mode::Queued);
    ~TranscodeWriteBehind();
    TranscodeWriteBehind(const TranscodeWriteBehind&) = delete;
    TranscodeWriteBehind& operator=(const TranscodeWriteBehind&) = delete;

    // Creates the file, which must not exist yet: whatever is at the name, a planted link
    // included, fails the open with AVERROR(EEXIST) and is left alone. 0 or an AVERROR code.
    int open(const QString& path);
    AVIOContext* context() const;
    // Writes what is still queued and closes the file; 0 or the first AVERROR code of any write.
    // `discard`: the file is about to be removed, so what is still queued is dropped.
    int close(bool discard = false);

private:
    struct Chunk {
        std::vector<uint8_t> data;
        int64_t offset = 0;
    };

    static int writePacket(void* opaque, uint8_t* data, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);
    int queue(const uint8_t* data, int size);
    void run();

    Mode m_mode = Mode::Queued;
    int m_fd = -1;
    AVIOContext* m_context = nullptr;              // Queued
    std::unique_ptr<DescriptorOutput> m_direct; // Direct
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_wake; // the writer: a chunk is queued, or the file closes
    std::condition_variable m_room; // the muxer: the queue shrank
    std::deque<Chunk> m_queue;
    std::vector<std::vector<uint8_t>> m_spare; // written buffers, reused so no fresh pages are touched
    size_t m_queuedBytes = 0;
    bool m_closing = false;
    int m_error = 0;
    // The muxer's view; its thread only.
    int64_t m_position = 0;
    int64_t m_size = 0;
};
