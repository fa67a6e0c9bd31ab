#pragma once

#include <thread>

class TranscodeControl;

// Reads the parent's commands from standard input on a thread of its own and steers the pipeline
// with them. The end of input (the parent went away) and a termination signal both cancel.
class WorkerCommandReader {
public:
    // `signalFd`: the read end of the pipe the termination handler writes a byte to.
    WorkerCommandReader(TranscodeControl& control, int inputFd, int signalFd);
    ~WorkerCommandReader(); // stops and joins the thread
    WorkerCommandReader(const WorkerCommandReader&) = delete;
    WorkerCommandReader& operator=(const WorkerCommandReader&) = delete;

private:
    void run();

    TranscodeControl& m_control;
    const int m_inputFd;
    const int m_signalFd;
    int m_stop[2] = {-1, -1}; // a byte on m_stop[1] ends the thread
    std::thread m_thread;
};
