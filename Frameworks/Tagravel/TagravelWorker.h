#pragma once

#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The serial worker of one tag service: jobs run one at a time, in the order they were posted,
// on its own thread. Private to the framework.
class TagravelWorker {
public:
    TagravelWorker();
    // Lets the running job end and drops the rest, then joins the thread.
    ~TagravelWorker();
    TagravelWorker(const TagravelWorker&) = delete;
    TagravelWorker& operator=(const TagravelWorker&) = delete;

    // False when the worker has stopped.
    bool post(std::function<void()> job);
    void stop();

    // Where pictures read from files are kept while the process runs; empty when it cannot be
    // made. Worker thread only.
    QString artworkFolder();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::unique_ptr<QTemporaryDir> m_artwork;
    std::thread m_thread;
};
