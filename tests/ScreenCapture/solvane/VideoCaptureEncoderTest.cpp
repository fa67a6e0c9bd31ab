// The video encode filter: pull mode on its frame grid (driven by a clock the test moves), the
// packet held back and drained, copy mode, push mode, and the two JPEG paths.

#include "DecodeHelpers.h"
#include "SolvaneDoubles.h"

#include "solvane/CVideoCaptureEncoder.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1000000;

// One pull-mode filter over a test source, writing to a recording stream, on a manual clock.
struct PullRig {
    // Declared first and so destroyed last, after the filter that was handed its address.
    ManualClock clock;
    Ref<TestVideoSource> source;
    Ref<RecordingStream> stream = makeRef<RecordingStream>();
    Ref<CVideoCaptureEncoder> filter = makeRef<CVideoCaptureEncoder>(0);
    std::mutex messageMutex;
    std::vector<long> messages;

    PullRig(TestVideoSource::Config config, uint32_t codec, double frameRate,
            CaptureQuality quality = CaptureQualityNormal)
        : source(makeRef<TestVideoSource>(config))
    {
        // No size is given, so the filter takes the size of the source.
        _StreamEncodeSetting setting = videoSetting(codec, frameRate);
        filter->SetClock(&clock);
        filter->SetEncodeSetting(&setting);
        filter->SetQuality(quality);
        filter->SetInputStream(source.get());
        filter->SetOutputStream(stream.get());
        filter->SetCallback(&PullRig::onMessage, this);
    }
    // Closes the filter while the mutex and the message list still exist, since its callback uses
    // both.
    ~PullRig() { filter->Close(); }

    static int onMessage(void* user, long code, long value)
    {
        auto* rig = static_cast<PullRig*>(user);
        // The callback may come from the filter's worker while the test thread reads the list.
        std::lock_guard lock(rig->messageMutex);
        if (code == CAPTURE_CALLBACK_ELAPSED) {
            rig->messages.push_back(value);
        }
        return 0;
    }

    // Runs the worker up to `offsetNS` of virtual time and waits until it is held there.
    bool runUntil(uint64_t offsetNS)
    {
        clock.runUntil(offsetNS);
        // Once the worker is held, it has finished the work up to the horizon, so packets can be
        // counted without a race.
        return clock.waitUntilHeld();
    }
    // Aborts at the current virtual time and closes.
    void stop()
    {
        // Abort must come first. Releasing the clock lets a held worker run on without limit, so
        // it has to find the abort already set. The release must in turn precede Close, or the
        // worker would still be stuck in its sleep.
        filter->Abort();
        clock.release();
        filter->Close();
    }
    std::vector<int64_t> stamps() const
    {
        std::vector<int64_t> out;
        for (const RecordedPacket& packet : stream->packets()) {
            out.push_back(packet.pts);
        }
        return out;
    }
};

// Stamps are in 100 ns units: at 25 frames a second the step is 400000, so grid(3, 400000) is 0,
// 400000, 800000.
std::vector<int64_t> grid(int count, int64_t step)
{
    std::vector<int64_t> out;
    for (int k = 0; k < count; ++k) {
        out.push_back(k * step);
    }
    return out;
}

} // namespace

TEST(VideoCaptureEncoder, PullModeStampsFollowTheGridAndDecodeToTheFrames)
{
    PullRig rig({FourCC::YV12, 320, 240}, FourCC::C264, 25);
    ASSERT_EQ(rig.filter->Init(), S_OK);
    rig.filter->Start();
    // 2080 / 40 + 1 makes 53 frames, the one at the horizon included.
    ASSERT_TRUE(rig.runUntil(2080 * kMs)); // frames at 0, 40, ..., 2080 ms
    // One packet is held back while the recording runs.
    EXPECT_EQ(rig.stream->packetCount(), 52u);
    // Stopping drains the held packet, which brings the 52 to 53.
    rig.stop();

    EXPECT_EQ(rig.stamps(), grid(53, 400000));
    {
        std::lock_guard lock(rig.messageMutex);
        // The values are milliseconds. A frame falls exactly on 1000 ms, yet the second message
        // comes with the next one at 1040 ms: the gap has to exceed a second, not just reach it.
        EXPECT_EQ(rig.messages, (std::vector<long>{0, 1040, 2080}));
    }
    const auto pictures = decodeH264(rig.stream->packets(), rig.stream->annexBExtradata());
    ASSERT_EQ(pictures.size(), 53u);
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        EXPECT_EQ(pictures[k].width, 320);
        // Neighbouring frames differ by 11 grey levels, so a tolerance of 3 still tells a swapped
        // or repeated frame apart.
        EXPECT_NEAR(pictures[k].meanLuma(), greyLevel(int(k)), 3.0) << "frame " << k;
    }
    EXPECT_EQ(rig.filter->GetCPUPersent(), 0);
}

TEST(VideoCaptureEncoder, LagBeyond100MsRebasesTheGrid)
{
    struct Case {
        uint64_t blockNS; // how long the source blocks at its fourth frame
        uint64_t runNS;
        std::vector<int64_t> stamps;
    };
    const Case cases[] = {
        // 120 + 150 ms ends beyond 120 + 40 + 100: the next frame is stamped from now.
        {150 * kMs, 310 * kMs, {0, 400000, 800000, 1200000, 2700000, 3100000}},
        // 130 ms stays within: the grid catches up without a gap.
        {130 * kMs, 200 * kMs, {0, 400000, 800000, 1200000, 1600000, 2000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockNS / kMs);
        PullRig rig({FourCC::YV12, 64, 48}, FourCC::C264, 25);
        rig.source->onLock = [&](int index) {
            // Call 3 is the frame due at 120 ms. Advancing the clock inside LockFrame plays a
            // blocking source without real waiting, and brings the time to 270 or 250 ms. The next
            // frame is due at 160 ms, so the limit is 260 ms: the first case passes it, the second
            // does not.
            if (index == 3) {
                rig.clock.advance(c.blockNS);
            }
        };
        ASSERT_EQ(rig.filter->Init(), S_OK);
        rig.filter->Start();
        // In the second case the clock already reads 250 ms, but the worker still stops after the
        // frame due at 200 ms, because its next deadline of 240 ms lies beyond the horizon.
        ASSERT_TRUE(rig.runUntil(c.runNS));
        rig.stop();
        EXPECT_EQ(rig.stamps(), c.stamps);
    }
}

TEST(VideoCaptureEncoder, PauseIsCutOutOfTheTimeLine)
{
    PullRig rig({FourCC::YV12, 64, 48}, FourCC::C264, 25);
    ASSERT_EQ(rig.filter->Init(), S_OK);
    rig.filter->Start();
    ASSERT_TRUE(rig.runUntil(160 * kMs));
    // The clock still reads 160 ms here: the worker is held in its sleep to 200 ms, which has not
    // moved the time.
    rig.filter->Pause();
    // The worker goes on to wait on the run gate while a second passes.
    rig.clock.runUntil(1360 * kMs);
    // Real time for the worker to leave its sleep, which sets the clock to 200 ms, and to reach
    // the gate.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    rig.clock.advance(1000 * kMs);
    rig.filter->Resume();
    ASSERT_TRUE(rig.clock.waitUntilHeld());
    rig.stop();
    // Paused at 160 ms and resumed at 1200 ms, so 1040 ms are cut out. The horizon of 1360 ms is
    // then 320 ms on the recording's time line, which is frame 8 and so nine stamps.
    EXPECT_EQ(rig.stamps(), grid(9, 400000));
}

TEST(VideoCaptureEncoder, DrainWritesTheHeldPacketWithTheRecordingsLastDuration)
{
    PullRig rig({FourCC::YV12, 64, 48}, FourCC::C264, 25);
    ASSERT_EQ(rig.filter->Init(), S_OK);
    rig.filter->Start();
    ASSERT_TRUE(rig.runUntil(160 * kMs));
    // Five frames, at 0 to 160 ms, were encoded; the fifth packet is the one held back.
    ASSERT_EQ(rig.stream->packetCount(), 4u);
    // Stopped 2 s after the last frame; the second Abort (from Close) notes no new time.
    rig.clock.advance(2000 * kMs);
    // Fixes the end of the recording at 2160 ms.
    rig.filter->Abort();
    rig.clock.advance(5000 * kMs);
    rig.stop();

    const auto packets = rig.stream->packets();
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets.back().pts, 1600000);
    // 2160 - 160 = 2000 ms, or 20000000 units. Had a later Abort moved the end by the further 5 s,
    // this would be 70000000.
    EXPECT_EQ(packets.back().duration, 20000000);
    for (std::size_t k = 0; k + 1 < packets.size(); ++k) {
        // Only the drained packet carries a duration; those written during the run have 0.
        EXPECT_EQ(packets[k].duration, 0);
    }
    EXPECT_EQ(packets.front().keyFrame, 1);
}

namespace {

// A hardware-like encoder whose packets come one call late, each packet one byte: the Y value of
// the frame it stands for. It notes the frames it was given.
struct DelayedEncoder {
    // Addresses only, to show which frame object was passed; the pixels behind them change from
    // call to call.
    std::vector<const MEDIA_FRAME*> inputs;
    std::vector<uint8_t> alphas;
    int flushes = 0;
    bool pending = false;
    uint8_t pendingValue = 0;
    // Kept apart from pendingValue because the packet handed out points here while the next value
    // is being stored.
    uint8_t packetValue = 0;
    MEDIA_FRAME packet{};
};
// The encoder functions are plain function pointers, so their state is global and a test must
// reset it before use.
DelayedEncoder g_delayed;
int g_delayedHandle;

void* delayedCreate(uint32_t, EncodeParamBlock*)
{
    // The handle only has to be non-null; nothing reads through it.
    return &g_delayedHandle;
}
void delayedDestroy(void*) {}
int delayedEncode(void*, MEDIA_FRAME* in, MEDIA_FRAME** out, int**)
{
    *out = nullptr;
    // A flush is either no frame at all or a frame carrying the special duration.
    const bool flush = !in || in->duration == kEncoderFlushDuration;
    if (flush) {
        ++g_delayed.flushes;
    }
    // The waiting packet goes out before the new input overwrites it. Inputs with Y 40 and 51 give
    // no packet on the first call and 40 on the second; a flush then gives 51 and leaves nothing
    // pending.
    if (g_delayed.pending) {
        g_delayed.packetValue = g_delayed.pendingValue;
        g_delayed.packet = MEDIA_FRAME{};
        g_delayed.packet.mediaType = MEDIA_KIND_VIDEO;
        g_delayed.packet.frameForm = FRAME_FORM_ENCODED;
        g_delayed.packet.encoded.data = &g_delayed.packetValue;
        g_delayed.packet.encoded.size = 1;
        g_delayed.packet.encoded.bufferSize = 1;
        *out = &g_delayed.packet;
        g_delayed.pending = false;
    }
    if (!flush) {
        g_delayed.inputs.push_back(in);
        // Notes the first byte of the fourth plane, or 0 if the frame has none, so a missing alpha
        // plane shows up in the test.
        g_delayed.alphas.push_back(in->yuv.plane[3] ? in->yuv.plane[3][0] : 0);
        g_delayed.pendingValue = in->yuv.plane[0][0];
        g_delayed.pending = true;
    }
    return 0;
}

const EncoderInfo* delayedLookup(unsigned int codec)
{
    static EncoderInfo info = [] {
        EncoderInfo described{};
        described.create = delayedCreate;
        described.encode = delayedEncode;
        described.destroy = delayedDestroy;
        return described;
    }();
    // Answers with the codec asked for, so whichever codec the filter looks up finds this encoder.
    info.codec = codec;
    return &info;
}

} // namespace

TEST(VideoCaptureEncoder, CopyModeFeedsTheHeldFrameAndTheDrainFlushes)
{
    g_delayed = {};
    PullRig rig({FourCC::YV12, 64, 48}, FourCC::VTHW, 25);
    // Frame 2 comes in another size: the held picture (frame 1) is encoded again.
    rig.source->onFrame = [](int index, MEDIA_FRAME& frame) { frame.yuv.width = index == 2 ? 32 : 64; };
    // Set before Init, so that the lookup is in place when the filter sets up its encoder.
    rig.filter->SetEncoderLookup(&delayedLookup);
    ASSERT_EQ(rig.filter->Init(), S_OK);
    rig.filter->Start();
    ASSERT_TRUE(rig.runUntil(160 * kMs));
    rig.stop();

    ASSERT_EQ(g_delayed.inputs.size(), 5u);
    for (const MEDIA_FRAME* input : g_delayed.inputs) {
        EXPECT_EQ(input, g_delayed.inputs.front()) << "always the held frame";
        // The encoder must get the filter's own copy, not the source's frame, which the next
        // LockFrame overwrites.
        EXPECT_NE(input, &rig.source->frame());
    }
    // The source provides no alpha, so the filter has to fill the plane with 255 itself.
    EXPECT_EQ(g_delayed.alphas, std::vector<uint8_t>(5, 255));
    EXPECT_GE(g_delayed.flushes, 1);
    const auto packets = rig.stream->packets();
    ASSERT_EQ(packets.size(), 5u);
    // The greys are 40, 51, 51, 73, 84: the second 51 is frame 1 again, in place of the frame of
    // the wrong size.
    const std::vector<uint8_t> values{greyLevel(0), greyLevel(1), greyLevel(1), greyLevel(3), greyLevel(4)};
    for (std::size_t k = 0; k < packets.size(); ++k) {
        ASSERT_EQ(packets[k].data.size(), 1u);
        EXPECT_EQ(packets[k].data[0], values[k]) << k;
        // The encoder leaves its packets unstamped and delivers them a call late, so the filter
        // has to give each one the stamp of the frame it stands for.
        EXPECT_EQ(packets[k].pts, int64_t(k) * 400000) << k;
    }
}

TEST(VideoCaptureEncoder, PushedFramesNeedARunningFilterAndAreDroppedWhilePaused)
{
    struct Case {
        const char* name;
        signed char constructedForPush;
        uint32_t codec;
        uint32_t writtenForm;
    };
    const Case cases[] = {
        {"unencoded", 1, FourCC::UREG, FRAME_FORM_YUV},
        {"encoded", 0, FourCC::C264, FRAME_FORM_ENCODED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        auto source = makeRef<TestVideoSource>(TestVideoSource::Config{FourCC::YV12, 64, 48});
        auto stream = makeRef<RecordingStream>();
        auto filter = makeRef<CVideoCaptureEncoder>(c.constructedForPush);
        _StreamEncodeSetting setting = videoSetting(c.codec, 25, 64, 48);
        filter->SetClock(&clock);
        filter->SetEncodeSetting(&setting);
        filter->SetInputStream(source.get());
        filter->SetOutputStream(stream.get());
        // Raised by the first callback, which is how the test learns that the worker is running.
        std::atomic<int> started{0};
        filter->SetCallback(
            [](void* user, long, long) {
                static_cast<std::atomic<int>*>(user)->store(1);
                return 0;
            },
            &started);
        ASSERT_EQ(filter->Init(), S_OK);
        filter->EnablePushMode();
        // One locked frame is pushed every time. Its own stamp stays the same, so differing packet
        // stamps must come from the clock.
        MEDIA_FRAME* frame = nullptr;
        source->LockFrame(&frame);
        ASSERT_TRUE(frame);

        EXPECT_EQ(filter->PushFrame(frame), E_FAIL) << "before Start";
        filter->Start();
        // Constructed for push, the filter takes frames right after Start; the other kind has to
        // be waited for.
        if (!c.constructedForPush) {
            // The encoded filter counts as started once its worker has run.
            for (int i = 0; i < 1000 && !started.load(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(started.load());
        }
        EXPECT_EQ(filter->PushFrame(frame), S_OK);
        clock.advance(40 * kMs);
        EXPECT_EQ(filter->PushFrame(frame), S_OK);
        filter->Pause();
        clock.advance(1000 * kMs);
        EXPECT_EQ(filter->PushFrame(frame), S_OK) << "dropped while paused";
        filter->Resume();
        clock.advance(40 * kMs);
        EXPECT_EQ(filter->PushFrame(frame), S_OK);
        // Close precedes the count so that packets are not still on their way when it is made.
        filter->Close();
        EXPECT_EQ(filter->PushFrame(frame), E_FAIL) << "after Close";

        const auto packets = stream->packets();
        // Four pushes returned S_OK after Start, but the one made while paused leaves no packet.
        ASSERT_EQ(packets.size(), 3u);
        for (std::size_t k = 0; k < packets.size(); ++k) {
            EXPECT_EQ(packets[k].frameForm, c.writtenForm);
            // The stamps are 0, 40 and 80 ms from the first: the 1000 ms of the pause do not
            // appear. Only differences are compared, so the first stamp may be anything.
            EXPECT_EQ(packets[k].pts - packets[0].pts, int64_t(k) * 400000) << k;
        }
    }
}

namespace {

// Four quadrants: red, green / blue, white.
uint32_t quadrants(int x, int y, int width, int height)
{
    // The middle column and row belong to the right and bottom: in 64x48, x = 32 is already right
    // and y = 24 already bottom.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom) {
        return right ? 0xFF00FF00u : 0xFFFF0000u;
    }
    return right ? 0xFFFFFFFFu : 0xFF0000FFu;
}

// Compares the three colour bytes and ignores the top one, so 0xFFFF0000 matches 0xFF0000. The
// tolerance of 40 absorbs JPEG loss but still separates the four colours, which differ by 255 in
// some channel.
bool near(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 40) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(VideoCaptureEncoder, JpegQualityFollowsTheCaptureQuality)
{
    const std::pair<CaptureQuality, int> cases[] = {
        {CaptureQualityNormal, 85}, {CaptureQualityLower, 42}, {CaptureQualityHigher, 95}};
    for (const auto& [quality, jpegQuality] : cases) {
        PullRig rig({FourCC::ARGB, 64, 48}, FourCC::FJPG, 25, quality);
        ASSERT_EQ(rig.filter->Init(), S_OK);
        // The quality is known after Init already; the filter is not started here.
        EXPECT_EQ(rig.filter->JpegQuality(), jpegQuality);
    }
}

TEST(VideoCaptureEncoder, JpegCropIsKeptInsideTheFrame)
{
    struct Case {
        const char* name;
        bool crop;
        tagRECT rect;
        int width, height;
        uint32_t topLeft, bottomRight;
    };
    // Right and bottom edges are inclusive: 47 - 16 + 1 = 32. A rectangle reaching outside is cut
    // to the frame, leaving 64 - 32 = 32 by 48 - 8 = 40. One wholly outside is dropped, and the
    // full frame is encoded.
    const Case cases[] = {
        {"no crop", false, {}, 64, 48, 0xFF0000, 0xFFFFFF},
        {"inside", true, {16, 8, 47, 39}, 32, 32, 0xFF0000, 0xFFFFFF},
        {"partly beyond the frame", true, {32, 8, 200, 100}, 32, 40, 0x00FF00, 0xFFFFFF},
        {"wholly beyond the frame", true, {100, 100, 120, 120}, 64, 48, 0xFF0000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PullRig rig({FourCC::ARGB, 64, 48}, FourCC::FJPG, 25);
        rig.source->pixel = [](int, int x, int y) { return quadrants(x, y, 64, 48); };
        if (c.crop) {
            // Must precede Init, after which the setting already reports the cropped size.
            rig.filter->SetCropRect(c.rect);
        }
        ASSERT_EQ(rig.filter->Init(), S_OK);
        _StreamEncodeSetting setting{};
        rig.filter->GetEncodeSetting(&setting);
        EXPECT_EQ(setting.width, c.width);
        EXPECT_EQ(setting.height, c.height);
        rig.filter->Start();
        // Covers the frames at 0 and 40 ms, hence the two packets.
        ASSERT_TRUE(rig.runUntil(40 * kMs));
        rig.stop();
        const auto packets = rig.stream->packets();
        ASSERT_EQ(packets.size(), 2u);
        EXPECT_EQ(packets[1].pts, 400000);
        const JpegPicture picture = decodeJpeg(packets[0].data);
        ASSERT_TRUE(picture.valid);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        // Samples lie a few pixels inside the corners, far from the quadrant borders where JPEG
        // mixes colours. With the crop starting at x = 32, the top left sample falls in the green
        // quadrant.
        EXPECT_TRUE(near(picture.pixel(3, 3), c.topLeft)) << std::hex << picture.pixel(3, 3);
        EXPECT_TRUE(near(picture.pixel(c.width - 4, c.height - 4), c.bottomRight))
            << std::hex << picture.pixel(c.width - 4, c.height - 4);
    }
}

TEST(VideoCaptureEncoder, JpegFramesBeyondTheAnnouncedSizeOrInconsistentAreSafe)
{
    // Frame 1 is larger than the stream announced; frames 2 to 4 have headers that do not hold.
    std::vector<uint8_t> large(128 * 96 * 4);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 128; ++x) {
            const uint32_t v = quadrants(x, y, 128, 96);
            std::memcpy(large.data() + (y * 128 + x) * 4, &v, 4);
        }
    }
    PullRig rig({FourCC::ARGB, 64, 48}, FourCC::FJPG, 25);
    rig.source->pixel = [](int, int x, int y) { return quadrants(x, y, 64, 48); };
    // The hook changes the header of the current frame only. `large` is declared before the rig,
    // so the pixels outlive the filter that reads them.
    rig.source->onFrame = [&](int index, MEDIA_FRAME& frame) {
        MEDIA_BITMAP_HEADER& header = frame.rgb.header;
        switch (index) {
        case 1:
            header.biWidth = 128;
            header.biHeight = 96;
            // Size, dimensions and pointer change together here, so this larger frame is
            // consistent and has to be encoded.
            header.biSizeImage = uint32_t(large.size());
            frame.rgb.pixels = large.data();
            break;
        case 2:
            header.biHeight = -48;
            break;
        case 3:
            // One row short: 12032 bytes where 64x48 at four bytes a pixel needs 12288.
            header.biSizeImage = 64 * 4 * 47;
            break;
        case 4:
            // The width no longer fits the image size, which still says 12288 bytes.
            header.biWidth = 100000;
            break;
        default:
            break;
        }
    };
    ASSERT_EQ(rig.filter->Init(), S_OK);
    rig.filter->Start();
    ASSERT_TRUE(rig.runUntil(200 * kMs));
    rig.stop();
    const auto packets = rig.stream->packets();
    // Six frames fall at 0 to 200 ms. Frames 2, 3 and 4 leave no packet, so 0, 1 and 5 remain.
    ASSERT_EQ(packets.size(), 3u);
    const int sizes[][2] = {{64, 48}, {128, 96}, {64, 48}};
    for (std::size_t k = 0; k < packets.size(); ++k) {
        const JpegPicture picture = decodeJpeg(packets[k].data);
        ASSERT_TRUE(picture.valid) << k;
        EXPECT_EQ(picture.width, sizes[k][0]);
        EXPECT_EQ(picture.height, sizes[k][1]);
        EXPECT_TRUE(near(picture.pixel(picture.width - 4, picture.height - 4), 0xFFFFFF));
    }
    EXPECT_EQ(packets[1].pts, 400000);
    // 200 ms is the grid time of frame 5: skipped frames leave a gap and do not shift later
    // stamps. It also shows that the worker goes on after them.
    EXPECT_EQ(packets[2].pts, 2000000);
}

TEST(VideoCaptureEncoder, CameraJpegFramesPassThrough)
{
    std::vector<std::vector<uint8_t>> jpegs;
    // Two different pictures, red and blue, so that a repeated or swapped frame is noticed.
    for (uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
        std::vector<uint8_t> bgrx(64 * 48 * 4);
        for (std::size_t i = 0; i < bgrx.size(); i += 4) {
            std::memcpy(bgrx.data() + i, &colour, 4);
        }
        jpegs.push_back(encodeJpeg(bgrx, 64, 48));
    }
    PullRig rig({FourCC::MJPG, 64, 48}, FourCC::C264, 25);
    rig.source->onFrame = [&](int index, MEDIA_FRAME& frame) {
        // The vectors live outside the rig, so the pointers put into the frame stay valid as long
        // as the filter runs.
        std::vector<uint8_t>& jpeg = jpegs[std::size_t(index % 2)];
        frame.frameForm = FRAME_FORM_MJPEG;
        frame.encoded.data = jpeg.data();
        frame.encoded.size = int32_t(jpeg.size());
        frame.encoded.bufferSize = int32_t(jpeg.size());
    };
    ASSERT_EQ(rig.filter->Init(), S_OK);
    _StreamEncodeSetting setting{};
    rig.filter->GetEncodeSetting(&setting);
    // H.264 was asked for, but a camera that already delivers JPEG changes the setting to MJPG
    // during Init.
    EXPECT_EQ(setting.codec, FourCC::MJPG);
    rig.filter->Start();
    ASSERT_TRUE(rig.runUntil(80 * kMs));
    rig.stop();
    const auto packets = rig.stream->packets();
    ASSERT_EQ(packets.size(), 3u);
    for (std::size_t k = 0; k < packets.size(); ++k) {
        // Equal bytes prove that the picture was not decoded and encoded again.
        EXPECT_EQ(packets[k].data, jpegs[k % 2]) << k;
        EXPECT_EQ(packets[k].pts, int64_t(k) * 400000);
        EXPECT_TRUE(decodeJpeg(packets[k].data).valid);
    }
}
