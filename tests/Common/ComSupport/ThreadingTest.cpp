// BaseThread, SyncEvent and posix_event.

#include "ComSupport/BaseThread.h"
#include "ComSupport/ComTypes.h"
#include "ComSupport/SyncEvent.h"
#include "ComSupport/posix_event.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// No test resets this counter, yet they compare it with exact totals, so each test needs a process
// of its own. StartTwiceRunsOneThread leaves it at 2, while AbortAndWaitBeforeStartDoNothing
// expects 0.
std::atomic<int> g_bodies{0};

// A worker whose body counts its runs and keeps running until it is aborted (the base body).
class CountingThread : public BaseThread {
public:
    // Ends the thread while this class is still whole. Once this destructor has finished, a
    // virtual call from the worker would no longer reach the svc below.
    ~CountingThread() override
    {
        Abort();
        Wait(INFINITE);
    }
    int svc() override
    {
        ++g_bodies;
        return BaseThread::svc();
    }
};

// A worker whose body returns at once.
class ShortThread : public BaseThread {
public:
    int svc() override
    {
        ++g_bodies;
        return 0;
    }
};

// Polls about once a millisecond. The predicate is tested before the deadline, so it runs at least
// once even with a limit of zero, and false means that time ran out.
template <class Predicate> bool waitFor(Predicate predicate, std::chrono::milliseconds limit = 5s)
{
    const auto end = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The cast cuts fractions off: 29.9 ms counts as 29 ms. A lower bound such as 30 ms therefore
// passes once 30 full milliseconds have gone by.
auto elapsedSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

} // namespace

TEST(BaseThread, StartTwiceRunsOneThread)
{
    CountingThread thread;
    EXPECT_EQ(thread.State(), 0);
    EXPECT_EQ(thread.Start(), 1);
    // The second Start answers 0 and adds no body. The later check that the count is still 1 after
    // the join confirms it.
    EXPECT_EQ(thread.Start(), 0);
    ASSERT_TRUE(waitFor([] { return g_bodies.load() == 1; }));
    EXPECT_EQ(thread.State(), 1);
    EXPECT_EQ(thread.Abort(), 1);
    EXPECT_EQ(thread.Wait(INFINITE), 0);
    EXPECT_EQ(thread.State(), 3);
    EXPECT_EQ(g_bodies.load(), 1);
    // An ended thread can be started again.
    EXPECT_EQ(thread.Start(), 1);
    EXPECT_TRUE(waitFor([] { return g_bodies.load() == 2; }));
}

TEST(BaseThread, AbortAndWaitBeforeStartDoNothing)
{
    CountingThread thread;
    EXPECT_EQ(thread.Abort(), 0);
    EXPECT_EQ(thread.Wait(0), 0);
    EXPECT_EQ(thread.State(), 0);
    EXPECT_EQ(g_bodies.load(), 0);
}

TEST(BaseThread, ZeroWaitOnARunningThreadTimesOutWithoutJoining)
{
    CountingThread thread;
    ASSERT_EQ(thread.Start(), 1);
    const auto start = Clock::now();
    // The base body runs until it is aborted, so the thread cannot have ended here and a zero wait
    // has to time out.
    EXPECT_EQ(thread.Wait(0), WAIT_TIMEOUT);
    EXPECT_LT(elapsedSince(start), 100ms);
    EXPECT_EQ(thread.State(), 1);
    // Not joined: it still ends and is joined normally.
    thread.Abort();
    EXPECT_EQ(thread.Wait(INFINITE), 0);
    EXPECT_EQ(thread.State(), 3);
}

TEST(BaseThread, DestructionJoinsOnce)
{
    // A body that ended on its own but was never waited for is joined by the destructor.
    {
        ShortThread thread;
        ASSERT_EQ(thread.Start(), 1);
        // Polls State instead of calling Wait, so the body is known to have ended while the thread
        // is still unjoined.
        ASSERT_TRUE(waitFor([&] { return thread.State() == 3; }));
        EXPECT_EQ(thread.Wait(INFINITE), 0) << "not running any more";
    }
    // One already joined by Wait is not joined again.
    {
        ShortThread thread;
        ASSERT_EQ(thread.Start(), 1);
        ASSERT_TRUE(waitFor([&] { return thread.State() == 3; }));
        // State 3 allows a new start, so this runs a second body on the same object.
        thread.Start();
        EXPECT_EQ(thread.Wait(INFINITE), 0);
    }
    // A running default body is aborted and joined.
    const auto start = Clock::now();
    {
        BaseThread thread;
        ASSERT_EQ(thread.Start(), 1);
    }
    EXPECT_LT(elapsedSince(start), 2s);
    // One body from the first block and two from the second. The plain BaseThread does not touch
    // the counter.
    EXPECT_EQ(g_bodies.load(), 3);
}

TEST(SyncEvent, ZeroWaitsOnAnAutoResetEvent)
{
    SyncEvent event; // signalled and manual-reset after construction
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(0), 0) << "manual reset stays signalled";
    event.SetManualReset(false);
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT) << "auto reset cleared by the first wait";
    event.Set();
    EXPECT_EQ(event.Wait(0), 0);
}

TEST(SyncEvent, TimedWaitEndsOnTimeOrWhenSet)
{
    SyncEvent event;
    // A new event is signalled, so without this reset the timed wait would return at once.
    event.Reset();
    auto start = Clock::now();
    EXPECT_EQ(event.Wait(30), WAIT_TIMEOUT);
    EXPECT_GE(elapsedSince(start), 30ms);

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    start = Clock::now();
    EXPECT_EQ(event.Wait(5000), 0);
    // Well below the 5000 ms limit, so it was Set that ended the wait and not the timeout.
    EXPECT_LT(elapsedSince(start), 2s);
    // Destroying a std::thread that is still joinable ends the process, and the setter also uses
    // the local event.
    setter.join();
}

TEST(posix_event, TimesOutAfterTheWaitAndAnEarlierSetReturnsAtOnce)
{
    // Built with (0, 0) the event starts unsignalled and resets itself after a wait. Built with
    // (1, 1), as in the next test, it starts signalled and stays so.
    posix_event event(0, 0);
    auto start = Clock::now();
    EXPECT_EQ(event.wait(50), WAIT_TIMEOUT);
    const auto waited = elapsedSince(start);
    EXPECT_GE(waited, 50ms);
    EXPECT_LT(waited, 1s);

    EXPECT_EQ(event.set(), 0);
    start = Clock::now();
    EXPECT_EQ(event.wait(5000), 0);
    EXPECT_LT(elapsedSince(start), 50ms);
    EXPECT_EQ(event.wait(0), WAIT_TIMEOUT) << "auto reset: the wait cleared it";

    EXPECT_EQ(event.set(), 0);
    // Takes back a signal that nobody has waited for yet, so the next zero wait times out.
    EXPECT_EQ(event.reset(), 0);
    EXPECT_EQ(event.wait(0), WAIT_TIMEOUT);
}

TEST(posix_event, SetFromAnotherThreadWakesTheWaiter)
{
    posix_event event(0, 0);
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.set();
    });
    const auto start = Clock::now();
    EXPECT_EQ(event.wait(INFINITE), 0);
    EXPECT_LT(elapsedSince(start), 2s);
    setter.join();

    posix_event manual(1, 1);
    EXPECT_EQ(manual.wait(0), 0);
    EXPECT_EQ(manual.wait(0), 0) << "manual reset stays signalled";
}
