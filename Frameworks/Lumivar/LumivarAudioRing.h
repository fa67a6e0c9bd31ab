#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The PCM bytes of one session between its sound decoder (the writer, a worker thread) and the
// audio output (the reader, the GUI thread). Bounded, so the decoder runs at most `capacity`
// bytes ahead of the output; the writer's waits time out, `close` wakes it for good, and the
// reader never waits. `finish` marks the end of the session's sound. Thread-safe.
class LumivarAudioRing {
public:
    explicit LumivarAudioRing(qsizetype capacity);

    // Appends all of `data` (waiting in steps of `timeout` while full); false when closed first.
    bool write(const char* data, qsizetype size, std::chrono::milliseconds timeout);
    // Up to `size` bytes, at once.
    QByteArray read(qsizetype size);
    qsizetype available() const;

    void finish();           // the writer is done
    bool isFinished() const; // finished and read empty
    void close();            // wakes and refuses the writer for good

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    QByteArray m_buffer;
    qsizetype m_head = 0; // first unread byte
    const qsizetype m_capacity;
    bool m_finished = false;
    bool m_closed = false;
};
