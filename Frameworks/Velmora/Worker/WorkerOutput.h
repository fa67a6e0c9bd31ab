#pragma once

#include "Velmora/WorkerProtocol.h"

#include <mutex>

// The worker's protocol channel to its parent: whole lines written to one descriptor, never mixed
// with anything else. Thread-safe: the pipeline and the command reader may both send.
class WorkerOutput {
public:
    explicit WorkerOutput(int fd) : m_fd(fd) {}

    // False once the parent is gone (the pipe is closed).
    bool send(const WorkerProtocol::Event& event);

private:
    std::mutex m_mutex;
    const int m_fd;
    bool m_broken = false;
};
