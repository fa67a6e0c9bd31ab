/*
 * Runs posted jobs on one thread; a mutex guards the queue and the stop flag, and a condition
 * variable wakes run() for either.
 */
#include "Tagravel/TagravelWorker.h"

#include <QDir>

// The thread is the last member, so the mutex, queue and flag exist before run() touches them.
TagravelWorker::TagravelWorker() : m_thread([this] { run(); }) {}

TagravelWorker::~TagravelWorker()
{
    stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool TagravelWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return false;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void TagravelWorker::stop()
{
    // Declared outside the locked block so that dropped jobs, and what they captured, are
    // destroyed after the mutex is released; a destructor calling post() would otherwise deadlock.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_wake.notify_one();
}

QString TagravelWorker::artworkFolder()
{
    if (!m_artwork) {
        m_artwork = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("Tagravel-XXXXXX")));
    }
    return m_artwork->isValid() ? m_artwork->path() : QString();
}

void TagravelWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs without the lock, so a job may itself call post().
        job();
    }
}
