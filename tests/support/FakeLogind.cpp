/*
 * Follows a lock through the pipe end it keeps: Inhibit stores it, and lockHeld polls it to see
 * whether a reader is left. One mutex guards that descriptor and the call list.
 */
#include "support/FakeLogind.h"

#include <poll.h>
#include <unistd.h>

FakeLogind::~FakeLogind()
{
    if (m_writeEnd >= 0) {
        ::close(m_writeEnd);
    }
}

QStringList FakeLogind::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

bool FakeLogind::lockHeld() const
{
    QMutexLocker lock(&m_mutex);
    if (m_writeEnd < 0) {
        return false;
    }
    // The zero timeout makes this a snapshot. Once the last read end is closed, poll sets POLLERR
    // although just POLLOUT was asked for.
    pollfd poller{m_writeEnd, POLLOUT, 0};
    return ::poll(&poller, 1, 0) >= 0 && !(poller.revents & (POLLERR | POLLHUP));
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString& what, const QString&, const QString&, const QString& mode)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        return {};
    }
    QMutexLocker lock(&m_mutex);
    m_calls << what + QLatin1Char(' ') + mode;
    // A new lock replaces the one before, so lockHeld speaks for the latest.
    if (m_writeEnd >= 0) {
        ::close(m_writeEnd);
    }
    m_writeEnd = ends[1];
    QDBusUnixFileDescriptor handed(ends[0]);
    ::close(ends[0]); // the message carries its own copy
    return handed;
}

void FakeLogind::Suspend(bool)
{
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("Suspend");
}

void FakeLogind::PowerOff(bool)
{
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("PowerOff");
}
