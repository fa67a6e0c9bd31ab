/*
 * Runs one thread that sleeps in poll() on three descriptors at once: the object's own stop pipe,
 * the signal pipe and the command input. What arrives becomes a call on the shared
 * TranscodeControl, so the conversion never has to read input itself. The destructor writes to the
 * stop pipe and then joins.
 */
#include "WorkerCommandReader.h"

#include "Velmora/TranscodeControl.h"
#include "Velmora/WorkerProtocol.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

WorkerCommandReader::WorkerCommandReader(TranscodeControl& control, int inputFd, int signalFd)
    : m_control(control), m_inputFd(inputFd), m_signalFd(signalFd)
{
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        m_stop[0] = m_stop[1] = -1;
    }
    m_thread = std::thread([this] { run(); });
}

WorkerCommandReader::~WorkerCommandReader()
{
    if (m_stop[1] >= 0) {
        const char byte = 's';
        while (::write(m_stop[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    m_thread.join();
    for (int fd : m_stop) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void WorkerCommandReader::run()
{
    QByteArray pending;
    bool inputOpen = true;
    for (;;) {
        // poll() skips a negative descriptor and reports no events for it. After the end of input
        // this slot must be off, because a closed pipe is ready at once every time and the loop
        // would spin.
        pollfd fds[3] = {{m_stop[0], POLLIN, 0}, {m_signalFd, POLLIN, 0}, {inputOpen ? m_inputFd : -1, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_control.cancel();
            return;
        }
        if (fds[0].revents) {
            return;
        }
        if (fds[1].revents) {
            m_control.cancel(); // SIGTERM: stop cleanly, so the pipeline removes what it wrote
            char drain[16];
            // The worker's main() opens this pipe non-blocking, so the loop ends when it is empty.
            // A byte left behind would wake poll() again straight away.
            while (::read(m_signalFd, drain, sizeof drain) > 0) {
            }
        }
        if (!fds[2].revents) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(m_inputFd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            // Nobody can steer this run any more: the parent is gone.
            inputOpen = false;
            m_control.cancel();
            continue;
        }
        pending.append(buffer, n);
        // One read can hold several commands or stop in the middle of one; an unfinished tail
        // stays in `pending` for the next read.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const auto command = WorkerProtocol::parseCommand(pending.left(end));
            pending.remove(0, end + 1);
            if (!command) {
                continue; // not ours; the parent only sends the three words
            }
            switch (*command) {
            case WorkerProtocol::Command::Pause:
                m_control.setPaused(true);
                break;
            case WorkerProtocol::Command::Resume:
                m_control.setPaused(false);
                break;
            case WorkerProtocol::Command::Cancel:
                m_control.cancel();
                break;
            }
        }
        if (pending.size() > 4096) {
            pending.clear();
        }
    }
}
