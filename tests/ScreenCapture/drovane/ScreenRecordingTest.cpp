// A whole screen recording as the driver program makes one: the screen stream of this library, a
// mouse source reading the pointer and a keyboard source giving the keys the driver typed, all
// through the shipped engine into an MP4 that plays, with the pointer and the keys in its event
// block. The pointer and the keys are driven with XTest on the test's own headless server.

#include "../braidel/CptfReader.h"
#include "DrovaneFixtures.h"
#include "EngineDriver.h"
#include "EventDoubles.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ICaptureStream.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

using Point = std::pair<int32_t, int32_t>;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

template <typename T> T readAt(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The driver's mouse record: x at 0, y at 4, the button mask at 8 (root coordinates); no image.
std::vector<uint8_t> pointerRecord(int32_t x, int32_t y, int32_t buttons)
{
    std::vector<uint8_t> record(44, 0);
    std::memcpy(record.data(), &x, 4);
    std::memcpy(record.data() + 4, &y, 4);
    std::memcpy(record.data() + 8, &buttons, 4);
    return record;
}

// The driver's mouse source: reads the pointer with XQueryPointer on a connection of its own every
// 10 ms and queues a record whenever it moved or its buttons changed.
class PointerSource {
public:
    PointerSource() : m_records(makeRef<TestRecordSource>(FourCC::Mouse)) {}

    bool start()
    {
        return m_loop.Start(std::chrono::milliseconds(10), [this](Display* display) { poll(display); });
    }
    void stop() { m_loop.Stop(); }
    TestRecordSource* records() { return m_records.get(); }

private:
    void poll(Display* display)
    {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask) &&
            (m_first || rootX != m_lastX || rootY != m_lastY || mask != m_lastMask)) {
            m_records->push(pointerRecord(rootX, rootY, (mask & Button1Mask) ? 1 : 0));
            m_first = false;
            m_lastX = rootX;
            m_lastY = rootY;
            m_lastMask = mask;
        }
    }

    Ref<TestRecordSource> m_records;
    bool m_first = true;
    int m_lastX = 0, m_lastY = 0;
    unsigned m_lastMask = 0;
    DisplayLoop m_loop; // last: stopped before the state it uses goes
};

// The driver's hands: moves the pointer and types on the server with XTest.
class XTestDriver {
public:
    XTestDriver() : m_display(XOpenDisplay(nullptr)) {}
    ~XTestDriver()
    {
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }
    bool usable()
    {
        int event = 0, error = 0, major = 0, minor = 0;
        return m_display && XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }
    void moveTo(const Point& point)
    {
        XTestFakeMotionEvent(m_display, -1, point.first, point.second, CurrentTime);
        XSync(m_display, False);
    }
    void type(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

// The driver's key record: the key symbol, little-endian.
std::vector<uint8_t> keyRecord(KeySym key)
{
    const auto value = uint32_t(key);
    std::vector<uint8_t> record(4);
    std::memcpy(record.data(), &value, 4);
    return record;
}

// One decoded frame of a recording as RGB rows (empty when it cannot be decoded).
std::string decodedFrame(const std::string& path, int index)
{
    int status = 0;
    std::string pixels = runCommand("ffmpeg -nostdin -v error -i '" + path + "' -vf 'select=eq(n\\," +
                                        std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
                                    &status);
    return status == 0 ? pixels : std::string();
}

} // namespace

TEST_F(DrovaneScreen, PointerAndKeysDrivenWithXTestAreRecordedWithTheScreenIntoAPlayableFile)
{
    constexpr int kWidth = 640, kHeight = 480, kSeconds = 5;
    XTestDriver hands;
    ASSERT_TRUE(hands.usable()) << "no XTest on the server";
    const Point start{900, 700};
    hands.moveTo(start);
    PointerSource mouse;
    ASSERT_TRUE(mouse.start());
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);

    Ref<ICaptureEngineEx> engine = createShippedEngine();
    ASSERT_TRUE(engine.get());
    const std::string path = testPath("screen.mp4");
    std::wstring wide = wideOf(path);
    ASSERT_EQ(engine->SetOutputFile(wide.data(), FourCC::CMP4), S_OK);

    Ref<ICaptureStream> screen(CreateAVFCaptureStream(0));
    _CaptureStreamSetting video = captureSetting(videoSetting(FourCC::C264, 30, kWidth, kHeight));
    video.encodeSetting.videoBitRate = 2000000;
    video.cropRect = {0, 0, kWidth - 1, kHeight - 1};
    video.displayIndex = -1;
    _CaptureStreamSetting event = eventCapture();
    ASSERT_EQ(engine->AddCaptureStream(screen.get(), &video), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(mouse.records()), &event), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);

    // Ten stops of the pointer, 400 ms each, with a key typed at each; the keyboard source gives a
    // record for every key the driver sent.
    const KeySym typed[] = {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_space, XK_Return};
    std::vector<Point> stops;
    std::vector<std::vector<uint8_t>> sentKeys;
    const auto began = std::chrono::steady_clock::now();
    sleepMs(500);
    for (int i = 0; i < 10; ++i) {
        const Point point{100 + 150 * i, 80 + 90 * i};
        hands.moveTo(point);
        stops.push_back(point);
        hands.type(typed[i]);
        sentKeys.push_back(keyRecord(typed[i]));
        keys->push(sentKeys.back());
        sleepMs(400);
    }
    ASSERT_TRUE(keys->waitUntilTaken(int(sentKeys.size())));
    std::this_thread::sleep_until(began + std::chrono::seconds(kSeconds));
    ASSERT_EQ(engine->Stop(), S_OK);
    engine.reset();
    mouse.stop();

    // 5 s at 30 frames a second, every one of them decoding; a loaded machine may re-base the
    // encoder's grid now and then, so a few may be missing, never extra ones.
    const ProbedVideo probed = probeVideo(path);
    EXPECT_EQ(probed.errors, "");
    EXPECT_EQ(probed.codec, "h264") << probed.output;
    EXPECT_EQ(probed.width, kWidth);
    EXPECT_EQ(probed.height, kHeight);
    EXPECT_EQ(probed.decodedFrames, probed.declaredFrames) << probed.output;
    EXPECT_GE(probed.decodedFrames, kSeconds * 30 * 8 / 10) << probed.output;
    EXPECT_LE(probed.decodedFrames, kSeconds * 30 + 6) << probed.output;
    EXPECT_GT(probed.duration, kSeconds - 1.0) << probed.output;
    EXPECT_LT(probed.duration, kSeconds + 1.0) << probed.output;

    // The picture is the crop of the server's pattern (red x, green y), without the pointer: at
    // 1.5 s it rests on one of the first four stops, all inside the crop, and the pixels just
    // below and right of each stop are the pattern's.
    const std::string frame = decodedFrame(path, 45);
    ASSERT_EQ(frame.size(), std::size_t(kWidth) * kHeight * 3);
    for (const Point& at :
         {Point{40, 30}, Point{600, 450}, Point{103, 84}, Point{253, 174}, Point{403, 264}, Point{553, 354}}) {
        const uint32_t expected = PatternPixel(at.first, at.second);
        const auto* pixel = reinterpret_cast<const uint8_t*>(frame.data()) + (at.second * kWidth + at.first) * 3;
        const int channels[3] = {int((expected >> 16) & 0xFF), int((expected >> 8) & 0xFF), int(expected & 0xFF)};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pixel[c], channels[c], 24) << at.first << "," << at.second << " channel " << c;
        }
    }

    const std::optional<CptfBlock> block = readCptfOfMedia(path);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->eventStreams.size(), 2u);
    EXPECT_EQ(block->eventStreams[0].fourcc, FourCC::Keyboard);
    EXPECT_EQ(block->eventStreams[1].fourcc, FourCC::Mouse);
    std::vector<std::vector<uint8_t>> recordedKeys;
    std::vector<Point> positions;
    for (const CptfBlock::Packet& packet : block->packets) {
        if (packet.streamId == block->eventStreams[0].id) {
            recordedKeys.push_back(packet.payload);
        } else if (packet.streamId == block->eventStreams[1].id) {
            ASSERT_GE(packet.payload.size(), 12u);
            positions.emplace_back(readAt<int32_t>(packet.payload, 0), readAt<int32_t>(packet.payload, 4));
        }
    }
    EXPECT_EQ(recordedKeys, sentKeys);

    // The pointer's positions are the ones it was moved to, in that order, none left out: each
    // was held for far longer than a frame.
    std::vector<Point> visited;
    for (const Point& position : positions) {
        if (visited.empty() || visited.back() != position) {
            visited.push_back(position);
        }
    }
    std::vector<Point> expected = {start};
    expected.insert(expected.end(), stops.begin(), stops.end());
    EXPECT_EQ(visited, expected);
}
