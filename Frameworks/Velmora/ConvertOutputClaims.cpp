/*
 * Keeps one table, guarded by g_mutex, of the tasks that hold an output file. queue() and start()
 * enter a task, while unqueue(), finish() and forget() let it go. A claim lives while its task is
 * queued or running, and its order number decides which of two waiting tasks may write a shared
 * file.
 */
#include "Velmora/ConvertOutputClaims.h"

#include "Velmora/ConvertJobPaths.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct Claim {
    QString file;       // resolved, so two spellings of one file meet
    uint64_t order = 0; // when it was first queued or started
    int queues = 0;     // managers queueing the task
    bool running = false;
    bool done = false; // succeeded
};

std::mutex g_mutex;
std::map<const IM_ConvertTask*, Claim> g_claims;
uint64_t g_order = 0;

// The caller holds g_mutex. The file and the order are set once, at the first claim, so queueing
// again or starting later does not cost a task its turn.
Claim& claimOf(const IM_ConvertTask* task, const QString& outputFile)
{
    auto [found, added] = g_claims.try_emplace(task);
    if (added || found->second.file.isEmpty()) {
        found->second.file = ConvertJobPaths::resolved(outputFile);
        found->second.order = ++g_order;
    }
    return found->second;
}

void dropIfIdle(std::map<const IM_ConvertTask*, Claim>::iterator found)
{
    if (found->second.queues <= 0 && !found->second.running) {
        g_claims.erase(found);
    }
}

} // namespace

namespace ConvertOutputClaims {

void queue(const IM_ConvertTask* task, const QString& outputFile)
{
    std::lock_guard lock(g_mutex);
    ++claimOf(task, outputFile).queues;
}

void unqueue(const IM_ConvertTask* task)
{
    std::lock_guard lock(g_mutex);
    const auto found = g_claims.find(task);
    if (found != g_claims.end()) {
        found->second.queues = std::max(0, found->second.queues - 1);
        dropIfIdle(found);
    }
}

bool start(const IM_ConvertTask* task, const QString& outputFile)
{
    std::lock_guard lock(g_mutex);
    Claim& mine = claimOf(task, outputFile);
    for (const auto& [other, claim] : g_claims) {
        // An earlier task wins even while it still waits: with orders 1 and 2 on one file, task 2
        // is refused until the claim of task 1 is gone. Running and finished tasks win whatever
        // their order.
        if (other != task && claim.file == mine.file && (claim.running || claim.done || claim.order < mine.order)) {
            mine.done = false;
            // A refused task that is still queued keeps its claim; one started on its own leaves
            // no trace.
            dropIfIdle(g_claims.find(task));
            return false;
        }
    }
    mine.running = true;
    mine.done = false;
    return true;
}

void finish(const IM_ConvertTask* task, bool succeeded)
{
    std::lock_guard lock(g_mutex);
    const auto found = g_claims.find(task);
    if (found == g_claims.end()) {
        return;
    }
    found->second.running = false;
    found->second.done = succeeded;
    if (!succeeded) {
        // A task that failed or was cancelled writes nothing: another may take the file.
        g_claims.erase(found);
        return;
    }
    dropIfIdle(found);
}

void forget(const IM_ConvertTask* task)
{
    std::lock_guard lock(g_mutex);
    g_claims.erase(task);
}

} // namespace ConvertOutputClaims
