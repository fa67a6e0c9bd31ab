#include "Velmora/ConvertThreadSplit.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"

#include <gtest/gtest.h>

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
        startedWith = queueLoad();
        m_state = ConvertTaskStateConverting;
    }
    void pause() override {}
    void resume() override {}
    void cancel() override { m_state = ConvertTaskStateCancelled; }
    void syncCancel() override { cancel(); }

    std::optional<ConvertQueueLoad> startedWith;

private:
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
};

} // namespace

TEST(ConvertThreadSplit, SharesTheCoresAmongTheConversionsThatRunTogether)
{
    const SplitCase cases[] = {
        {"one conversion alone takes every core", 15, {1, 1, 0, 0}, 15},
        {"two of a queue of four", 15, {2, 4, 0, 0}, 8},
        {"four of four, rounded to the nearest", 15, {4, 4, 0, 0}, 4},
        {"the queue holds fewer than the limit", 15, {4, 2, 0, 0}, 8},
        {"eight at once on fifteen cores", 15, {8, 8, 0, 0}, 2},
        {"three on twelve cores", 12, {3, 5, 0, 0}, 4},
        {"a later task gets what the finished one gave back", 15, {4, 3, 3, 12}, 3},
        {"the last task of a queue takes the whole machine", 15, {4, 1, 0, 0}, 15},
        {"a batch beside another queue's conversion", 15, {2, 2, 0, 7}, 4},
        {"started beside a full queue counts as one", 15, {2, 1, 2, 8}, 7},
        {"every core already busy", 15, {4, 1, 3, 20}, 1},
        {"one core", 1, {4, 4, 0, 0}, 1},
        {"nothing queued, started directly", 8, {4, 0, 0, 0}, 8},
        {"a limit below one counts as one", 8, {0, 3, 0, 0}, 8},
        {"a count of cores the system could not tell", 0, {1, 1, 0, 0}, 1},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(ConvertThreadSplit::encoderThreads(c.cores, c.load), c.threads) << c.name;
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

    const int32_t busy = ConvertThreadSplit::busyThreads();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tasks[i]->startedWith.has_value()) << i;
        EXPECT_EQ(tasks[i]->startedWith->limit, 4) << i;
        EXPECT_EQ(tasks[i]->startedWith->queued, 6) << i;
        EXPECT_EQ(tasks[i]->startedWith->running, 0) << i;
        EXPECT_EQ(tasks[i]->startedWith->busyThreads, busy) << i;
    }
    EXPECT_FALSE(tasks[4]->startedWith.has_value());
    EXPECT_FALSE(tasks[5]->startedWith.has_value());
    manager->syncCancel();
}
