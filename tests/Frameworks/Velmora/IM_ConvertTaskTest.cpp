#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <gtest/gtest.h>

namespace {

class IdleTask : public IM_ConvertTask {
public:
    ConvertTaskState state() const override { return ConvertTaskStateNotStarted; }
    int32_t progressPercent() const override { return 0; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return {}; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return nullptr; }
};

} // namespace

TEST(IM_ConvertTask, KeepsEachDelegateOnceInRegistrationOrder)
{
    IdleTask task;
    IM_ConvertTaskDelegate first;
    IM_ConvertTaskDelegate second;
    task.addDelegate(&first);
    task.addDelegate(&second);
    task.addDelegate(&first);
    task.addDelegate(nullptr);
    EXPECT_EQ(task.delegates(), (std::vector<IM_ConvertTaskDelegate*>{&first, &second}));

    // A copy taken before a removal is what the engine goes on calling.
    const auto snapshot = task.delegates();
    task.removeDelegate(&first);
    EXPECT_EQ(task.delegates(), (std::vector<IM_ConvertTaskDelegate*>{&second}));
    EXPECT_EQ(snapshot.size(), 2u);
    task.removeDelegate(&first);
    EXPECT_EQ(task.delegates().size(), 1u);
}
