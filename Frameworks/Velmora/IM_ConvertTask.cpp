/*
 * Keeps the delegates of a conversion task and the points where its sources' data ended. One mutex
 * guards both lists, so they can be used from several threads. Delegates are stored weakly and
 * handed out as a snapshot of strong references, which lets the caller send messages without
 * holding the lock.
 */
#include "Velmora/IM_ConvertTask.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// Drops the entries whose delegate is gone. Checking expiry makes no strong reference, so no
// delegate can be destroyed here with the lock held.
template <class Entries> void dropExpired(Entries& entries)
{
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const auto& entry) { return entry.reference.expired(); }),
        entries.end());
}

} // namespace

IM_ConvertTask::~IM_ConvertTask() = default;

void IM_ConvertTask::addDelegate(const std::weak_ptr<IM_ConvertTaskDelegate>& delegate)
{
    // Held until after the lock is released, so a last reference never ends inside it.
    const std::shared_ptr<IM_ConvertTaskDelegate> alive = delegate.lock();
    if (!alive) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    // Purging comes before the identity test: a new delegate may sit at the address of a dead one,
    // and the stale entry would make it look already registered.
    dropExpired(m_delegates);
    const bool known = std::any_of(m_delegates.begin(), m_delegates.end(),
                                   [&](const Entry& entry) { return entry.identity == alive.get(); });
    if (!known) {
        m_delegates.push_back({alive.get(), delegate});
    }
}

void IM_ConvertTask::removeDelegate(const IM_ConvertTaskDelegate* delegate)
{
    QMutexLocker lock(&m_mutex);
    dropExpired(m_delegates);
    m_delegates.erase(std::remove_if(m_delegates.begin(), m_delegates.end(),
                                     [&](const Entry& entry) { return entry.identity == delegate; }),
                      m_delegates.end());
}

std::vector<std::shared_ptr<IM_ConvertTaskDelegate>> IM_ConvertTask::delegates() const
{
    std::vector<std::shared_ptr<IM_ConvertTaskDelegate>> live;
    QMutexLocker lock(&m_mutex);
    dropExpired(m_delegates);
    live.reserve(m_delegates.size());
    for (const Entry& entry : m_delegates) {
        // A delegate can still expire between the purge and this line, so the result of lock() is
        // tested again.
        if (auto delegate = entry.reference.lock()) {
            live.push_back(std::move(delegate));
        }
    }
    return live;
}

double IM_ConvertTask::sourceDataEnd(int index) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = std::find_if(m_sourceDataEnds.begin(), m_sourceDataEnds.end(),
                                    [index](const auto& entry) { return entry.first == index; });
    // A negative answer means nothing was recorded for this index.
    return found != m_sourceDataEnds.end() ? found->second : -1.0;
}

void IM_ConvertTask::setSourceDataEnd(int index, double seconds)
{
    QMutexLocker lock(&m_mutex);
    const auto found = std::find_if(m_sourceDataEnds.begin(), m_sourceDataEnds.end(),
                                    [index](const auto& entry) { return entry.first == index; });
    // Overwriting keeps at most one entry per index, so the lookup has a single answer.
    if (found != m_sourceDataEnds.end()) {
        found->second = seconds;
    } else {
        m_sourceDataEnds.emplace_back(index, seconds);
    }
}
