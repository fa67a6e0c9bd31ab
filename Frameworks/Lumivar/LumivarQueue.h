#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// A bounded first-in first-out queue between two pipeline stages. The producer waits while the
// queue is full, the consumer while it is empty; every wait has a time-out, and `close` wakes both
// for good, so a stage checking its stop flag between waits always ends. Any thread.
template <class T> class LumivarQueue {
public:
    explicit LumivarQueue(size_t capacity) : m_capacity(capacity ? capacity : 1) {}

    // False when the queue is closed or still full after `timeout` (the item is not taken then).
    bool push(T& item, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_notFull.wait_for(lock, timeout, [&] { return m_closed || m_items.size() < m_capacity; }) || m_closed) {
            return false;
        }
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    // The oldest item, or nothing when the queue stays empty for `timeout` or is closed and empty.
    std::optional<T> pop(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_notEmpty.wait_for(lock, timeout, [&] { return m_closed || !m_items.empty(); }) || m_items.empty()) {
            return std::nullopt;
        }
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    // Runs `fn` on the oldest item (or null) under the lock, without taking it.
    template <class Fn> auto peek(Fn fn) const
    {
        std::lock_guard lock(m_mutex);
        return fn(m_items.empty() ? nullptr : &m_items.front(), m_items.size() > 1 ? &m_items[1] : nullptr);
    }

    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    bool isClosed() const
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    std::deque<T> m_items;
    const size_t m_capacity;
    bool m_closed = false;
};
