#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class IdleTask : public IM_ConvertTask {
public:
    ConvertTaskState state() const override { return ConvertTaskStateNotStarted; }
    int32_t progressPercent() const override { return 0; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return {}; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return nullptr; }
    void start() override {}
    void pause() override {}
    void resume() override {}
    void cancel() override {}
    void syncCancel() override {}
};

using Delegates = std::vector<std::shared_ptr<IM_ConvertTaskDelegate>>;

} // namespace

TEST(IM_ConvertTask, KeepsEachDelegateOnceInRegistrationOrder)
{
    IdleTask task;
    auto first = std::make_shared<IM_ConvertTaskDelegate>();
    auto second = std::make_shared<IM_ConvertTaskDelegate>();
    task.addDelegate(first);
    task.addDelegate(second);
    task.addDelegate(first);
    task.addDelegate(std::shared_ptr<IM_ConvertTaskDelegate>());
    EXPECT_EQ(task.delegates(), (Delegates{first, second}));

    // A copy taken before a removal is what the engine goes on calling.
    const auto snapshot = task.delegates();
    task.removeDelegate(first.get());
    EXPECT_EQ(task.delegates(), (Delegates{second}));
    EXPECT_EQ(snapshot.size(), 2u);
    task.removeDelegate(first.get());
    EXPECT_EQ(task.delegates().size(), 1u);
}

TEST(IM_ConvertTask, DelegatesAreNotOwned)
{
    IdleTask task;
    auto gone = std::make_shared<IM_ConvertTaskDelegate>();
    auto staying = std::make_shared<IM_ConvertTaskDelegate>();
    const std::weak_ptr<IM_ConvertTaskDelegate> watch = gone;
    task.addDelegate(gone);
    task.addDelegate(staying);

    // The engine's copy keeps a delegate alive for as long as it calls it, never longer.
    auto held = task.delegates();
    gone.reset();
    EXPECT_FALSE(watch.expired());
    held.clear();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(task.delegates(), (Delegates{staying}));

    // A new delegate that happens to get the address of a dead one is still registered.
    auto reborn = std::make_shared<IM_ConvertTaskDelegate>();
    task.addDelegate(reborn);
    EXPECT_EQ(task.delegates(), (Delegates{staying, reborn}));
    // An expired reference is never registered.
    task.addDelegate(watch);
    EXPECT_EQ(task.delegates().size(), 2u);
}
