#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// How a running pipeline is steered from the GUI thread: a cancel flag read at every packet and by
// the demuxer's interrupt callback, and a pause gate the worker waits at between packets.
class TranscodeControl {
public:
    std::atomic<bool> cancelled{false};

    void setPaused(bool paused)
    {
        QMutexLocker lock(&m_mutex);
        m_paused = paused;
        m_wake.wakeAll();
    }
    void cancel()
    {
        cancelled = true;
        QMutexLocker lock(&m_mutex);
        m_wake.wakeAll();
    }
    // Worker thread: blocks while paused; false once cancelled.
    bool waitWhilePaused()
    {
        QMutexLocker lock(&m_mutex);
        while (m_paused && !cancelled) {
            m_wake.wait(&m_mutex);
        }
        return !cancelled;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_paused = false;
};
