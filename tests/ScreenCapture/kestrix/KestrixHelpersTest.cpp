// libkestrix's own counters, timed lock and text conversion.

#include "kestrix/KestrixHelpers.h"
#include "kestrix/KestrixTimedLock.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Both widths step by one and return the new value, not the old one. A null pointer gives -1,
// which a real counter can also reach, so the result alone does not tell the two apart.
TEST(KestrixCounters, CountUnderOneLockAndAnswerMinusOneForNull)
{
    int32_t count = 1;
    EXPECT_EQ(InterlockedDecrement(&count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(InterlockedIncrement(&count), 1);
    EXPECT_EQ(InterlockedDecrement(nullptr), -1);
    EXPECT_EQ(InterlockedIncrement(nullptr), -1);
    EXPECT_EQ(InterlockedDecrement64(nullptr), -1);
    EXPECT_EQ(InterlockedIncrement64(nullptr), -1);

    // The step crosses the 32-bit boundary: 0xFFFFFFFF plus one must carry into the upper half,
    // where a 32-bit addition would wrap to 0.
    int64_t wide = 0xFFFFFFFFll;
    EXPECT_EQ(InterlockedIncrement64(&wide), 0x100000000ll);
    EXPECT_EQ(InterlockedDecrement64(&wide), 0xFFFFFFFFll);

    // Many threads at once lose no step.
    int32_t shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(&shared);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // 8 threads times 10000 steps make 80000; an update lost between threads would leave less. The
    // plain read is sound because all threads have been joined.
    EXPECT_EQ(shared, 80000);
}

namespace {

// An absolute wall-clock deadline, the form a timed mutex lock takes. Nanoseconds must stay below
// one second, so the excess is carried: 900000000 ns plus 300 ms is 1200000000 ns, which becomes
// one more second and 200000000 ns.
timespec wallClockIn(std::chrono::milliseconds delay)
{
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    const long long nanoseconds = deadline.tv_nsec + std::chrono::nanoseconds(delay).count();
    deadline.tv_sec += time_t(nanoseconds / 1000000000);
    deadline.tv_nsec = long(nanoseconds % 1000000000);
    return deadline;
}

} // namespace

TEST(KestrixTimedLock, GivesUpWithBusyAfterTheRemainingTime)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Another thread has to own the mutex for the main thread's attempt to meet a real conflict.
    std::thread holder([&] {
        pthread_mutex_lock(&mutex);
        held = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pthread_mutex_unlock(&mutex);
    });
    // Without this wait the main thread could reach the mutex first, and the timeout would not be
    // tested.
    while (!held) {
        std::this_thread::yield();
    }
    const timespec deadline = wallClockIn(std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();
    // 16 is EBUSY on Linux, where the POSIX pthread_mutex_timedlock would report ETIMEDOUT.
    EXPECT_EQ(kestrix::MutexTimedLock(&mutex, &deadline), 16);
    const auto waited = std::chrono::steady_clock::now() - started;
    // The deadline is fixed just before the steady clock is read, and the two clocks differ, so
    // the lower bound allows 20 ms less than 300. The wide upper bound leaves room for a loaded
    // machine.
    EXPECT_GE(waited, std::chrono::milliseconds(280));
    EXPECT_LT(waited, std::chrono::seconds(30));
    // The holder loops until it sees this flag, so joining first would hang.
    release = true;
    holder.join();

    // A free mutex is taken at once, even with the deadline gone.
    const timespec past = wallClockIn(std::chrono::milliseconds(0));
    EXPECT_EQ(kestrix::MutexTimedLock(&mutex, &past), 0);
    pthread_mutex_unlock(&mutex);
}

TEST(KestrixTimedLock, TakesTheMutexOnceItIsFreedBeforeTheDeadline)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    std::atomic<bool> held{false};
    std::thread holder([&] {
        pthread_mutex_lock(&mutex);
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_mutex_unlock(&mutex);
    });
    while (!held) {
        std::this_thread::yield();
    }
    // The deadline lies far beyond the 50 ms hold, so a result of 0 shows that the waiter noticed
    // the unlock and did not run out of time.
    const timespec deadline = wallClockIn(std::chrono::seconds(60));
    EXPECT_EQ(kestrix::MutexTimedLock(&mutex, &deadline), 0);
    pthread_mutex_unlock(&mutex);
    holder.join();
}

namespace {

// One conversion and its expected outcome. `capacity` and `output` count 32-bit code points, while
// `consumed` counts source bytes.
struct ConversionCase {
    const char* name;
    std::string input;
    int flags;
    size_t capacity;
    int result;
    std::vector<uint32_t> output;
    size_t consumed;
};

} // namespace

TEST(KestrixConvertUTF8toUTF32, GivesTheFourResultsInBothModes)
{
    // The whole text takes 1 + 3 + 4 = 8 bytes for three code points. A cut or illegal sequence
    // leaves the source at its first byte, so "A" plus half a sequence consumes 1. The value above
    // 0x10FFFF differs: it becomes 0xFFFD, conversion goes on through Z, and all 5 bytes are
    // consumed although the result is still sourceIllegal.
    const std::vector<ConversionCase> cases = {
        {"whole text", "A\xE2\x82\xAC\xF0\x9F\x98\x80", strictConversion, 8, conversionOK, {0x41, 0x20AC, 0x1F600}, 8},
        {"cut inside a sequence", "A\xE2\x82", strictConversion, 8, sourceExhausted, {0x41}, 1},
        {"target full", "ABC", strictConversion, 2, targetExhausted, {0x41, 0x42}, 2},
        {"stray continuation byte", "A\x80Z", strictConversion, 8, sourceIllegal, {0x41}, 1},
        {"overlong form", "\xC0\xAFZ", lenientConversion, 8, sourceIllegal, {}, 0},
        {"bad continuation byte", "\xE2\x28\xA1", lenientConversion, 8, sourceIllegal, {}, 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", lenientConversion, 8, sourceIllegal, {}, 0},
        {"above 0x10FFFF", "\xF4\x90\x80\x80Z", strictConversion, 8, sourceIllegal, {0xFFFD, 0x5A}, 5},
        {"surrogate, strict", "A\xED\xA0\x80Z", strictConversion, 8, sourceIllegal, {0x41}, 1},
        {"surrogate, lenient", "A\xED\xA0\x80Z", lenientConversion, 8, conversionOK, {0x41, 0xFFFD, 0x5A}, 5},
        {"highest code point", "\xF4\x8F\xBF\xBF", strictConversion, 8, conversionOK, {0x10FFFF}, 4},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One element more than the converter is told about holds a marker that shows a write past
        // the end.
        std::vector<uint32_t> target(c.capacity + 1, 0xDEAD);
        const auto* source = reinterpret_cast<const uint8_t*>(c.input.data());
        const uint8_t* sourceStart = source;
        uint32_t* targetStart = target.data();
        EXPECT_EQ(ConvertUTF8toUTF32(&sourceStart, source + c.input.size(), &targetStart, target.data() + c.capacity,
                                     c.flags),
                  c.result);
        // The converter moves both start pointers, so their distance from the beginning gives the
        // bytes read and the code points written.
        EXPECT_EQ(size_t(sourceStart - source), c.consumed);
        EXPECT_EQ(std::vector<uint32_t>(target.data(), targetStart), c.output);
        EXPECT_EQ(target[c.capacity], 0xDEADu) << "written past the target's end";
    }
}

TEST(KestrixChar2WChar, AlwaysTerminatesWithinTheCapacity)
{
    // The result counts wide characters without the terminator, so the two-byte é counts once.
    wchar_t out[8];
    EXPECT_EQ(Char2WChar("Caméra", out, 8), 6);
    EXPECT_EQ(std::wstring(out), L"Caméra");

    // Too long: cut to capacity - 1 and terminated.
    EXPECT_EQ(Char2WChar("ABCDEFGHIJ", out, 8), 7);
    EXPECT_EQ(std::wstring(out), L"ABCDEFG");

    // An ill-formed byte ends the text there.
    EXPECT_EQ(Char2WChar("AB\xFF"
                         "CD",
                         out, 8),
              2);
    // The input literal is in two pieces because a hex escape takes in all hex digits that follow,
    // C and D included.
    EXPECT_EQ(std::wstring(out), L"AB");

    // Even a null source writes the terminator, so `out` no longer shows the text of the call
    // before.
    EXPECT_EQ(Char2WChar(nullptr, out, 8), 0);
    EXPECT_EQ(out[0], L'\0');
}
