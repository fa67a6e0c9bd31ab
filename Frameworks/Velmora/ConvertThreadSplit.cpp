#include "Velmora/ConvertThreadSplit.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> g_busyThreads{0};

} // namespace

int32_t ConvertThreadSplit::encoderThreads(int32_t cores, const ConvertQueueLoad& load)
{
    const int32_t limit = std::max<int32_t>(1, load.limit);
    // A task started beside a full queue, or on its own, counts as one more starting.
    const int32_t starting = std::clamp<int32_t>(std::min(limit - load.running, load.queued), 1, limit);
    const int32_t free = std::max<int32_t>(1, cores - std::max<int32_t>(0, load.busyThreads));
    return std::max<int32_t>(1, (free + starting / 2) / starting);
}

int32_t ConvertThreadSplit::busyThreads()
{
    return g_busyThreads.load();
}

void ConvertThreadSplit::take(int32_t threads)
{
    g_busyThreads += threads;
}

void ConvertThreadSplit::giveBack(int32_t threads)
{
    g_busyThreads -= threads;
}
