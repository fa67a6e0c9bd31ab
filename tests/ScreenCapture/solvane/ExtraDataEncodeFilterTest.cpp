// The keyboard and marker filter: records passed through with stamps, the pause's grace time.

#include "EventDoubles.h"
#include "SolvaneDoubles.h"
#include "solvane/CExtraDataEncodeFilter.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

_StreamEncodeSetting eventSetting(uint32_t codec)
{
    _StreamEncodeSetting setting{};
    setting.encodeType = MEDIA_KIND_EVENT;
    setting.codec = codec;
    return setting;
}

} // namespace

TEST(ExtraDataEncodeFilter, RecordTypeFollowsTheCodec)
{
    // The mouse codec is the counterexample: the filter accepts it but reports no record type.
    const std::vector<std::pair<uint32_t, VAVScreenRecordingStreamType>> cases{
        {FourCC::Keyboard, VAVStreamTypeKeyboard},
        {FourCC::Marker, VAVStreamTypeMarker},
        {FourCC::Mouse, VAVStreamTypeNone}};
    for (const auto& [codec, type] : cases) {
        // A new filter for each codec, so no type can linger from the case before.
        auto filter = makeRef<CExtraDataEncodeFilter>();
        _StreamEncodeSetting setting = eventSetting(codec);
        ASSERT_EQ(filter->SetEncodeSetting(&setting), S_OK);
        _EncoderExtradata* extradata = nullptr;
        ASSERT_EQ(filter->GetExtradata(&extradata), S_OK);
        EXPECT_EQ(extradata->recordType, type);
        EXPECT_EQ(extradata->kind, EXTRADATA_NONE);
    }
}

// In clock time, record {1, 2, 3} comes at 1.00 s, where the pause starts, {4} at 1.05 s, {5} at
// 1.15 s, just before Resume, and {6} at 1.16 s. The source keeps delivering throughout, so a
// missing record was dropped by the filter.
TEST(ExtraDataEncodeFilter, WritesDuringThePausesFirstTenthOfASecondOnly)
{
    ManualClock clock;
    auto source = makeRef<TestRecordSource>(FourCC::Keyboard);
    auto recording = makeRef<RecordingStream>();
    auto filter = makeRef<CExtraDataEncodeFilter>();
    filter->SetClock(&clock);
    _StreamEncodeSetting setting = eventSetting(FourCC::Keyboard);
    filter->SetEncodeSetting(&setting);
    filter->SetInputStream(source.get());
    filter->SetOutputStream(recording.get());
    ASSERT_EQ(filter->Init(), S_OK);
    ASSERT_EQ(filter->Start(), S_OK);

    clock.advance(1000000000); // 1 s in
    source->push(std::vector<uint8_t>{1, 2, 3});
    // The packet must be written before the clock moves on, or its stamp would shift and spoil the
    // differences checked at the end.
    ASSERT_TRUE(recording->waitForPackets(1));

    filter->Pause();
    clock.advance(50000000);
    source->push(std::vector<uint8_t>{4});
    // Waits on the source rather than the recording, because a dropped record never becomes a
    // packet. The clock may advance only once the filter has given this record back.
    ASSERT_TRUE(source->waitUntilTaken(2));
    clock.advance(100000000); // 150 ms into the pause
    source->push(std::vector<uint8_t>{5});
    ASSERT_TRUE(source->waitUntilTaken(3));
    filter->Resume();
    clock.advance(10000000);
    source->push(std::vector<uint8_t>{6});
    ASSERT_TRUE(source->waitUntilTaken(4));
    filter->Close();

    const auto packets = recording->packets();
    // Four records were taken and three written: {5} came 150 ms into the pause, past the 100 ms
    // of grace.
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(packets[0].dts, packets[0].pts);
    EXPECT_EQ(packets[1].data, (std::vector<uint8_t>{4}));
    // 50 ms is 500000 units of 100 ns, so time still runs on during the grace period.
    EXPECT_EQ(packets[1].pts - packets[0].pts, 500000);
    EXPECT_EQ(packets[2].data, (std::vector<uint8_t>{6}));
    // 160 ms passed since the first record and the pause took 150 of them, which leaves 10 ms, or
    // 100000 units.
    EXPECT_EQ(packets[2].pts - packets[0].pts, 100000) << "the pause is cut out of the time line";
}

TEST(ExtraDataEncodeFilter, ASourceThatFailsEndsTheThread)
{
    auto source = makeRef<TestRecordSource>(FourCC::Marker);
    auto filter = makeRef<CExtraDataEncodeFilter>();
    _StreamEncodeSetting setting = eventSetting(FourCC::Marker);
    filter->SetEncodeSetting(&setting);
    filter->SetInputStream(source.get());
    // Set before Start, so the thread's very first LockFrame already fails.
    source->fail();
    ASSERT_EQ(filter->Init(), S_OK);
    filter->Start();
    // The state changes on the filter's own thread, so it is polled: 1000 tries of 10 ms allow
    // about ten seconds, and the loop ends as soon as state 3 shows.
    for (int i = 0; i < 1000 && filter->State() != 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(filter->State(), 3);
    // Close must also work after the thread has ended by itself.
    filter->Close();
}
