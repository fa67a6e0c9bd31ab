/*
 * Encodes each event before taking the lock, then continues through short writes until the whole
 * line is out; after one failed write, later sends write nothing and return false.
 */
#include "WorkerOutput.h"

#include <cerrno>
#include <unistd.h>

bool WorkerOutput::send(const WorkerProtocol::Event& event)
{
    const QByteArray line = WorkerProtocol::encode(event);
    std::lock_guard lock(m_mutex);
    qsizetype written = 0;
    while (!m_broken && written < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_broken = true;
            break;
        }
        written += n;
    }
    return !m_broken;
}
