#include "Velmora/IM_ConvertTask.h"

#include <QMutexLocker>

#include <algorithm>

IM_ConvertTask::~IM_ConvertTask() = default;

void IM_ConvertTask::addDelegate(IM_ConvertTaskDelegate* delegate)
{
    if (delegate == nullptr) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) {
        m_delegates.push_back(delegate);
    }
}

void IM_ConvertTask::removeDelegate(IM_ConvertTaskDelegate* delegate)
{
    QMutexLocker lock(&m_mutex);
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
}

std::vector<IM_ConvertTaskDelegate*> IM_ConvertTask::delegates() const
{
    QMutexLocker lock(&m_mutex);
    return m_delegates;
}
