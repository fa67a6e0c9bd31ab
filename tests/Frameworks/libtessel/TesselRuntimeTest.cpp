// The identifier parser, the counters and the runtime's identifiers, through a loaded copy.

#include "TesselCopy.h"

#include "support/TestHome.h"

#include "ComSupport/GuidText.h"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The copy is loaded on first use, inside a running test, and then shared by the tests of this
// process.
const TesselCopy& tessel()
{
    static const TesselCopy copy = TesselCopy::load(TestHome::path() + QStringLiteral("/runtime"));
    return copy;
}

} // namespace

TEST(CLSIDFromString, ParsesEitherCaseAndRefusesMalformedTexts)
{
    ASSERT_TRUE(tessel().isComplete()) << qPrintable(tessel().error);
    constexpr _GUID expected = ComGuidText::fromLiteral("40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE");
    // Braces are accepted only as a pair, and the accepted spellings must all give the same value
    // as the compile-time parse above.
    const struct {
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {L"40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE", true},
        {L"40b8be2f-e9f4-4ea4-940f-c5ed6c9ee0fe", true},
        {L"40B8BE2F-E9F4-4ea4-940F-C5ED6C9EE0FE", true},
        {L"{40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE}", true},
        {L"", false},
        {L"40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0F", false},   // one digit short
        {L"40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE0", false}, // one digit more
        {L"40B8BE2FE-9F4-4EA4-940F-C5ED6C9EE0FE", false},  // separator moved
        {L"40B8BE2G-E9F4-4EA4-940F-C5ED6C9EE0FE", false},  // not a hex digit
        {L"40B8BE2F E9F4-4EA4-940F-C5ED6C9EE0FE", false},
        {L"{40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE", false},
        {L"40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE}", false},
        {L"\u0664\u0660B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE", false}, // digits of another script
    };
    for (const auto& entry : cases) {
        _GUID guid;
        // Filling the buffer with 0xAB first means that a zero result after a refusal was written
        // by the parser and was not there by chance.
        std::memset(&guid, 0xAB, sizeof guid);
        const HRESULT result = tessel().clsidFromString(entry.text, &guid);
        if (entry.accepted) {
            EXPECT_EQ(result, S_OK) << entry.text;
            EXPECT_TRUE(guid == expected) << entry.text;
        } else {
            EXPECT_EQ(result, E_FAIL) << entry.text;
            EXPECT_TRUE(guid == _GUID{}) << entry.text << ": the buffer is left zero";
        }
    }
    // A null argument answers E_POINTER, apart from the E_FAIL of a malformed text. With null text
    // the buffer is still cleared.
    _GUID guid;
    std::memset(&guid, 0xAB, sizeof guid);
    EXPECT_EQ(tessel().clsidFromString(nullptr, &guid), E_POINTER);
    EXPECT_TRUE(guid == _GUID{});
    EXPECT_EQ(tessel().clsidFromString(L"40B8BE2F-E9F4-4EA4-940F-C5ED6C9EE0FE", nullptr), E_POINTER);
}

TEST(TesselRuntime, RuntimeIdentifiersAndCounters)
{
    ASSERT_TRUE(tessel().isComplete()) << qPrintable(tessel().error);
    // Comparing raw bytes pins the memory layout as well as the value. The two tables differ only
    // in their first byte, 0 against 1, which is the low byte of the first field.
    const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const unsigned char classFactory[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(tessel().iidUnknown, unknown, 16), 0);
    EXPECT_EQ(std::memcmp(tessel().iidClassFactory, classFactory, 16), 0);

    int32_t count = 0;
    // Both functions return the value after the change, and the counter is signed: from 0 it goes
    // to 1, back to 0, then to -1.
    EXPECT_EQ(tessel().interlockedIncrement(&count), 1);
    EXPECT_EQ(tessel().interlockedDecrement(&count), 0);
    EXPECT_EQ(tessel().interlockedDecrement(&count), -1);

    count = 0;
    std::vector<std::thread> threads;
    // Each pass adds two and takes one away, so it nets one: 4 threads of 20000 passes must end at
    // 80000. The threads share one plain int32_t, so an update lost between them would show in the
    // total.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                tessel().interlockedIncrement(&count);
                tessel().interlockedIncrement(&count);
                tessel().interlockedDecrement(&count);
            }
        });
    }
    // Joining first orders every thread's updates before the plain read of count below; reading it
    // earlier would be a data race.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(count, 4 * 20000);
}
