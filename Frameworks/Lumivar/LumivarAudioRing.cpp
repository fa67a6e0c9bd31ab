/*
 * Passes bytes from a waiting writer to a reader through one array with a moving read offset. The
 * unread bytes are the array's size minus m_head, and the capacity limits those, not the array
 * itself. read() moves the offset and wakes the writer, while write() cuts off the part already
 * read.
 */
#include "Lumivar/LumivarAudioRing.h"

#include <algorithm>

LumivarAudioRing::LumivarAudioRing(qsizetype capacity) : m_capacity(std::max<qsizetype>(capacity, 4096)) {}

bool LumivarAudioRing::write(const char* data, qsizetype size, std::chrono::milliseconds timeout)
{
    while (size > 0) {
        // Locked anew on each pass, so the reader can get in between two chunks.
        std::unique_lock lock(m_mutex);
        m_notFull.wait_for(lock, timeout, [&] { return m_closed || m_buffer.size() - m_head < m_capacity; });
        if (m_closed) {
            return false;
        }
        const qsizetype room = m_capacity - (m_buffer.size() - m_head);
        if (room <= 0) {
            continue; // timed out while full: the caller's stop flag is checked by `close`
        }
        // Cutting only once half the array is read spares moving the unread bytes on every write.
        // The room computed above stays right, as the unread count does not change.
        if (m_head > 0 && m_head >= m_buffer.size() / 2) { // keep the buffer from growing without end
            m_buffer.remove(0, m_head);
            m_head = 0;
        }
        const qsizetype n = std::min(room, size);
        m_buffer.append(data, n);
        data += n;
        size -= n;
    }
    return true;
}

QByteArray LumivarAudioRing::read(qsizetype size)
{
    std::lock_guard lock(m_mutex);
    const qsizetype n = std::min(size, m_buffer.size() - m_head);
    QByteArray out = m_buffer.mid(m_head, n);
    m_head += n;
    if (m_head == m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
    }
    m_notFull.notify_all();
    return out;
}

qsizetype LumivarAudioRing::available() const
{
    std::lock_guard lock(m_mutex);
    return m_buffer.size() - m_head;
}

void LumivarAudioRing::finish()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
}

bool LumivarAudioRing::isFinished() const
{
    std::lock_guard lock(m_mutex);
    // Bytes left after finish() can still be read, so the end shows only when they are gone.
    return m_finished && m_buffer.size() == m_head;
}

void LumivarAudioRing::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_notFull.notify_all();
}
