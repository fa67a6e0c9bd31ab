// The mouse filter: one record per video frame, with the latest mouse state, the last button and
// the cursor image only when it changed, its bytes right after the header.

#include "EventDoubles.h"
#include "SolvaneDoubles.h"
#include "solvane/CCursorCapture.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Copying the bytes out lets the offset be unaligned. Four bytes must exist from `offset` on, as
// nothing is checked here.
int32_t int32At(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The 8-byte address starts at 36, which is not a multiple of 8, so it is copied rather than read
// through a cast pointer. The record must be at least 44 bytes long.
uint64_t addressAt(const std::vector<uint8_t>& bytes)
{
    uint64_t value = 0;
    std::memcpy(&value, bytes.data() + 36, 8);
    return value;
}

// Byte i is (i * 7 + 3) mod 256: 3, 10, 17 and so on, wrapping from 255 at i = 36 to 6 at i = 37.
// The pattern repeats only after 256 bytes, so an image copied from a slightly wrong offset
// compares unequal.
std::vector<uint8_t> imageOf(std::size_t size)
{
    std::vector<uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) {
        image[i] = uint8_t((i * 7 + 3) & 0xFF);
    }
    return image;
}

// Joins a queued mouse source and a recording output to a started filter, under a clock the test
// moves by hand. No video input is attached, so a test either hands frames in through recordFor or
// attaches a video source itself.
class CursorCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cursor->SetClock(&m_clock);
        ASSERT_EQ(m_cursor->SetInputStream(m_mouse.get()), S_OK);
        ASSERT_EQ(m_cursor->SetOutputStream(m_recording.get()), S_OK);
        ASSERT_EQ(m_cursor->Init(), S_OK);
        ASSERT_EQ(m_cursor->Start(), S_OK);
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so the filter is closed while
    // the mouse source, the recording and the clock still exist.
    void TearDown() override { m_cursor->Close(); }

    // Pushes a video frame of stamp `stamp` and answers the record written for it.
    RecordedPacket recordFor(int64_t stamp)
    {
        // The count taken before the push shows that one frame adds exactly one record. The check
        // is an EXPECT because ASSERT macros need a function returning void; with nothing recorded
        // an empty packet comes back.
        const std::size_t before = m_recording->packetCount();
        MEDIA_FRAME video{};
        video.mediaType = MEDIA_KIND_VIDEO;
        video.pts = stamp;
        m_cursor->PushFrame(&video);
        const auto packets = m_recording->packets();
        EXPECT_EQ(packets.size(), before + 1);
        return packets.empty() ? RecordedPacket{} : packets.back();
    }

    // Members are destroyed in reverse order, so the clock, whose bare address the filter was
    // given, outlives the filter.
    ManualClock m_clock;
    Ref<TestRecordSource> m_mouse = makeRef<TestRecordSource>(FourCC::Mouse);
    Ref<RecordingStream> m_recording = makeRef<RecordingStream>();
    Ref<CCursorCapture> m_cursor = makeRef<CCursorCapture>();
};

} // namespace

TEST_F(CursorCapture, WritesTheLatestRecordWithTheLastButtonAndTheImageOnce)
{
    EXPECT_EQ(m_mouse->starts(), 1);
    // mouseRecord stores only the address of these bytes, so the vector has to stay alive while
    // the filter may still read them.
    const std::vector<uint8_t> image = imageOf(300);
    m_mouse->push(mouseRecord(64, 1, &image));
    m_mouse->push(mouseRecord(64, 2));
    // Button 0 here must not erase the 2 of the second record. The marks replace the pattern bytes
    // 12 and 60: the first lies in the 44-byte header and shows whose header was written, the
    // second lies past it, where the image bytes are expected instead.
    std::vector<uint8_t> third = mouseRecord(64, 0);
    third[12] = 0xAB;
    third[60] = 0xCD;
    m_mouse->push(third);
    // Without this wait the video frame could arrive before the third record was taken, and the
    // written header could be an earlier one's.
    ASSERT_TRUE(m_mouse->waitUntilTaken(3));

    const RecordedPacket written = recordFor(1234);
    EXPECT_EQ(written.pts, 1234);
    EXPECT_EQ(written.dts, 1234);
    // 300 image bytes plus 44 make 344: the image starts at 44 and takes the place of the 64-byte
    // record's own tail.
    ASSERT_EQ(written.data.size(), image.size() + 44);
    EXPECT_EQ(int32At(written.data, 8), 2) << "the last non-zero button";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(int32At(written.data, 16 + 4 * std::size_t(i)), i + 1);
    }
    EXPECT_EQ(int32At(written.data, 32), int32_t(image.size()));
    EXPECT_NE(addressAt(written.data), 0u);
    EXPECT_EQ(std::vector<uint8_t>(written.data.begin() + 44, written.data.end()), image);
    EXPECT_EQ(written.data[12], 0xAB) << "the header is the third record's";

    // No new mouse record: the same record again, its button and image fields cleared.
    const RecordedPacket again = recordFor(2000);
    // The size stays 344 although the image size field now reads 0, so a reader has to go by the
    // field and not by the packet length.
    ASSERT_EQ(again.data.size(), written.data.size());
    EXPECT_EQ(int32At(again.data, 8), 0);
    EXPECT_EQ(int32At(again.data, 32), 0);
    EXPECT_EQ(addressAt(again.data), 0u);

    // A new record without an image comes out at its own size.
    m_mouse->push(mouseRecord(64, 0));
    ASSERT_TRUE(m_mouse->waitUntilTaken(4));
    const RecordedPacket plain = recordFor(3000);
    // Without an image, mouseRecord leaves its counting pattern in bytes 16 to 43, and the whole
    // record is expected back unchanged.
    EXPECT_EQ(plain.data, mouseRecord(64, 0));
}

TEST_F(CursorCapture, CarriesLargeImagesAndDropsOversizedOnes)
{
    // 2 MiB is 2097152 bytes, so the packet is expected to hold 2097196.
    const std::vector<uint8_t> large = imageOf(2 * 1024 * 1024);
    m_mouse->push(mouseRecord(48, 0, &large));
    ASSERT_TRUE(m_mouse->waitUntilTaken(1));
    const RecordedPacket written = recordFor(10);
    ASSERT_EQ(written.data.size(), large.size() + 44);
    EXPECT_TRUE(std::equal(large.begin(), large.end(), written.data.begin() + 44));

    // One byte above the limit, the smallest size that has to be dropped.
    const std::vector<uint8_t> oversized(std::size_t(CCursorCapture::kMaxImageBytes) + 1, 0x55);
    m_mouse->push(mouseRecord(48, 0, &oversized));
    ASSERT_TRUE(m_mouse->waitUntilTaken(2));
    const RecordedPacket dropped = recordFor(20);
    EXPECT_EQ(dropped.data.size(), 48u) << "the record passes, its image is dropped";
}

TEST_F(CursorCapture, PassesTheVideoFrameThroughAndStampsTheRecordNow)
{
    EXPECT_EQ(m_cursor->LockFrame(nullptr), E_FAIL) << "no video input yet";
    TestVideoSource::Config config;
    config.fourcc = FourCC::YV12;
    config.width = 32;
    config.height = 16;
    auto video = makeRef<TestVideoSource>(config);
    // A second SetInputStream adds the video source beside the mouse source from SetUp; the filter
    // tells them apart by what they deliver.
    ASSERT_EQ(m_cursor->SetInputStream(video.get()), S_OK);
    m_mouse->push(mouseRecord(44, 1));
    ASSERT_TRUE(m_mouse->waitUntilTaken(1));

    // The clock counts nanoseconds and stamps count 100 ns: 40000000 ns after Start gives the
    // 400000 expected below.
    m_clock.advance(40000000);
    MEDIA_FRAME* frame = nullptr;
    ASSERT_EQ(m_cursor->LockFrame(&frame), S_OK);
    // The same pointer comes back, so the picture is handed on without a copy.
    EXPECT_EQ(frame, &video->frame());
    EXPECT_EQ(m_cursor->UnlockFrame(frame), S_OK);
    // Nothing waits here, so the record has to be written by the time UnlockFrame returns.
    const auto packets = m_recording->packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].pts, 400000);
    StreamInfo info{};
    ASSERT_EQ(m_cursor->GetStreamInfo(&info), S_OK);
    EXPECT_EQ(info.width, 32);

    _StreamEncodeSetting setting{};
    m_cursor->GetEncodeSetting(&setting);
    EXPECT_EQ(setting.codec, FourCC::Mouse);
    EXPECT_EQ(setting.encodeType, MEDIA_KIND_EVENT);
}

TEST(CursorCaptureInputs, TakesOnlyVideoAndMouseSources)
{
    // A fresh filter is needed because the fixture's already holds a mouse source; both refused
    // calls must leave it without an input.
    auto cursor = makeRef<CCursorCapture>();
    auto keyboard = makeRef<TestRecordSource>(FourCC::Keyboard);
    EXPECT_EQ(cursor->SetInputStream(keyboard.get()), E_FAIL);
    EXPECT_EQ(cursor->SetInputStream(nullptr), E_FAIL);
    ICaptureStreamEx* input = nullptr;
    EXPECT_EQ(cursor->GetInputStream(&input), S_FALSE);
    EXPECT_EQ(input, nullptr);
}
