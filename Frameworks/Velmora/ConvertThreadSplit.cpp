#include "Velmora/ConvertThreadSplit.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int32_t> g_busyThreads{0};

} // namespace

int32_t ConvertThreadSplit::encoderThreads(int32_t processors, const ConvertQueueLoad& load)
{
    const int32_t cores = std::max<int32_t>(1, processors);
    const int32_t limit = std::max<int32_t>(1, load.limit);
    // A task started beside a full queue, or on its own, counts as one more starting.
    const int32_t starting = std::clamp<int32_t>(std::min(limit - load.running, load.queued), 1, limit);
    const int32_t together = std::max<int32_t>(0, load.running) + starting;
    const int32_t ceiling = 2 * cores;
    const int32_t alone = (3 * cores + 1) / 2;
    const int32_t fair = std::clamp<int32_t>(ceiling / together, 1, alone);
    // What the running encoders left free, but never less than half a fair share: a task started
    // beside a batch that holds every thread would otherwise crawl through its whole run.
    const int32_t free = (ceiling - std::max<int32_t>(0, load.busyThreads)) / starting;
    return std::clamp<int32_t>(free, std::max<int32_t>(1, fair / 2), fair);
}

X264Threads ConvertThreadSplit::x264Threads(int32_t share)
{
    // One lookahead thread serves up to eight frame threads at the medium preset; with two or
    // fewer threads the lookahead stays in the feeding thread.
    if (share <= 2) {
        return {std::max<int32_t>(1, share), 0};
    }
    const int32_t lookahead = std::max<int32_t>(1, std::min<int32_t>(share, kX264MostFrameThreads + 2) / 9);
    return {std::min<int32_t>(share - lookahead, kX264MostFrameThreads), lookahead};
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
