/*
 * Checks how processor threads are divided among conversions that run side by side, and how x264
 * splits its share between frame and lookahead threads. The first three tests call
 * ConvertThreadSplit directly with hand-written loads, given in the order limit, queued, running,
 * busy threads. The last one drives a real task manager with tasks that merely note the load their
 * start() sees, so no encoder has to run.
 */
#include "Velmora/ConvertThreadSplit.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

namespace {

struct SplitCase {
    const char* name;
    int32_t cores;
    ConvertQueueLoad load;
    int32_t threads;
};

// Remembers the load it was started with and stays running.
class StartRecorder : public IM_ConvertTask {
public:
    ConvertTaskState state() const override { return m_state; }
    int32_t progressPercent() const override { return 0; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return {}; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return nullptr; }
    void start() override
    {
        // Read inside start(), because that is the moment a real task would size its encoder.
        startedWith = queueLoad();
        // Staying in the converting state keeps the slot taken, so tasks beyond the limit go on
        // waiting.
        m_state = ConvertTaskStateConverting;
    }
    void pause() override {}
    void resume() override {}
    void cancel() override { m_state = ConvertTaskStateCancelled; }
    void syncCancel() override { cancel(); }

    // Empty until start() runs, which tells a task that was not started from one started with a
    // load of zeros.
    std::optional<ConvertQueueLoad> startedWith;

private:
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
};

} // namespace

// The threads x264 runs for a share, frame and lookahead threads counted.
int32_t x264Total(int32_t share)
{
    const X264Threads split = ConvertThreadSplit::x264Threads(share);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns int32_t.
    EXPECT_GE(split.frame, 1) << share;
    EXPECT_GE(split.lookahead, 0) << share;
    return split.frame + split.lookahead;
}

TEST(ConvertThreadSplit, EncodersStartedTogetherFillTheMachineWithoutOversubscribing)
{
    // Every (processors, tasks started at once) pair: the encoders together run between C and 2C
    // threads, each at least one; more tasks than 2C can only get one each.
    for (const int32_t cores : {1, 2, 3, 4, 6, 8, 12, 15, 16, 24, 32, 64}) {
        for (int32_t tasks = 1; tasks <= 8; ++tasks) {
            const int32_t share = ConvertThreadSplit::encoderThreads(cores, {8, tasks, 0, 0});
            const int32_t total = tasks * x264Total(share);
            EXPECT_GE(share, 1) << cores << " cores, " << tasks << " tasks";
            // x264 runs no more than its frame-thread limit however large the share.
            const int32_t most = tasks * x264Total(1 << 20);
            // The cap matters on big machines: one x264 stops at 16 + 2 = 18 threads, so a lone
            // task on 64 processors is held to min(64, 18) = 18.
            EXPECT_GE(total, std::min(cores, most)) << cores << " cores, " << tasks << " tasks";
            // Eight tasks on two processors run eight threads although 2C is 4, hence the larger
            // of the two bounds.
            EXPECT_LE(total, std::max(2 * cores, tasks)) << cores << " cores, " << tasks << " tasks";
        }
    }
}

TEST(ConvertThreadSplit, SharesTable)
{
    // The figures fit a budget of twice the processors. On 15 that is 30: four tasks get 30 / 4 =
    // 7, and a late starter beside three that hold 21 finds 9 free but is kept to the fair 7. With
    // 20 held, two new tasks would get 5 each, so half a fair share, 15 / 2 = 7, acts as the
    // floor. A task with nothing beside it gets one and a half times the processors, rounded up:
    // 23.
    const SplitCase cases[] = {
        {"one conversion alone takes what x264 would", 15, {1, 1, 0, 0}, 23},
        {"two of a queue of four", 15, {2, 4, 0, 0}, 15},
        {"four of four", 15, {4, 4, 0, 0}, 7},
        {"the queue holds fewer than the limit", 15, {4, 2, 0, 0}, 15},
        {"eight at once on fifteen processors", 15, {8, 8, 0, 0}, 3},
        {"three on twelve processors", 12, {3, 5, 0, 0}, 8},
        {"a later task gets what the finished one gave back", 15, {4, 1, 3, 21}, 7},
        {"the last task of a queue takes a lone share", 15, {4, 1, 0, 0}, 23},
        {"a batch beside another queue's conversions: half a fair share", 15, {2, 2, 0, 20}, 7},
        {"a batch beside another queue's short conversion", 15, {2, 2, 0, 4}, 13},
        {"started beside a full queue counts as one", 15, {2, 1, 2, 20}, 10},
        {"every thread held: half a fair share", 15, {4, 1, 3, 30}, 3},
        {"one processor", 1, {4, 4, 0, 0}, 1},
        {"nothing queued, started directly", 8, {4, 0, 0, 0}, 12},
        {"a limit below one counts as one", 8, {0, 3, 0, 0}, 12},
        {"a count of processors the system could not tell", 0, {1, 1, 0, 0}, 2},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(ConvertThreadSplit::encoderThreads(c.cores, c.load), c.threads) << c.name;
    }
}

TEST(ConvertThreadSplit, X264RunsItsShareAsFrameAndLookaheadThreads)
{
    // Up to a share of 18 the two parts add up to the share again, as in 7 = 6 + 1; 23 and 64 both
    // stop at 16 + 2. A share of 0 still gets one frame thread.
    const struct {
        int32_t share;
        int32_t frame;
        int32_t lookahead;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 2, 0}, {3, 2, 1}, {7, 6, 1}, {15, 14, 1}, {18, 16, 2}, {23, 16, 2}, {64, 16, 2}};
    for (const auto& c : cases) {
        const X264Threads split = ConvertThreadSplit::x264Threads(c.share);
        EXPECT_EQ(split.frame, c.frame) << c.share;
        EXPECT_EQ(split.lookahead, c.lookahead) << c.share;
    }
}

TEST(ConvertThreadSplit, TheQueueHandsEveryTaskOfABatchTheSameLoad)
{
    auto manager = IM_ConvertTaskManager::create(std::weak_ptr<IM_ConvertTaskManagerDelegate>());
    manager->setMaxNumOfConvTasks(4);
    std::vector<std::shared_ptr<StartRecorder>> tasks;
    for (int i = 0; i < 6; ++i) {
        tasks.push_back(std::make_shared<StartRecorder>());
        manager->addTask(tasks.back());
    }
    manager->start();

    // The recorders take no threads of their own, so the count read after the start should equal
    // the one the tasks were given.
    const int32_t busy = ConvertThreadSplit::busyThreads();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tasks[i]->startedWith.has_value()) << i;
        EXPECT_EQ(tasks[i]->startedWith->limit, 4) << i;
        // Six for each of the four, not 6, 5, 4, 3: a count that shrank during the batch would
        // give the later tasks larger shares than the first.
        EXPECT_EQ(tasks[i]->startedWith->queued, 6) << i;
        EXPECT_EQ(tasks[i]->startedWith->running, 0) << i;
        EXPECT_EQ(tasks[i]->startedWith->busyThreads, busy) << i;
    }
    EXPECT_FALSE(tasks[4]->startedWith.has_value());
    EXPECT_FALSE(tasks[5]->startedWith.has_value());
    // The recorders do not finish by themselves, so the running ones are cancelled here.
    manager->syncCancel();
}
