/*
 * Checks that SleepToNS takes an absolute deadline on the GetTimeNS clock: a past one costs under
 * 20 ms, and one 30 ms ahead is not returned from early.
 */
#include "libfendra/FendraClock.h"

#include <gtest/gtest.h>

TEST(FendraClock, SleepToNSReturnsAtOnceForThePastAndWaitsForTheFuture)
{
    const uint64_t start = GetTimeNS();
    SleepToNS(start - 1000000000ull);
    SleepToNS(0);
    EXPECT_LT(GetTimeNS() - start, 20000000ull) << "a past time does not sleep";

    const uint64_t target = GetTimeNS() + 30000000ull;
    SleepToNS(target);
    const uint64_t woke = GetTimeNS();
    EXPECT_GE(woke, target);
    EXPECT_LT(woke - target, 1000000000ull);
}
