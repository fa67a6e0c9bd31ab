// Frames per second of the "C264" encoder on moving 1920 x 1080 YV12 pictures. Real-time screen
// recording needs at least 30 (the "fps" counter).

#include "libfendra/EncoderInfo.h"

#include "ComSupport/CaptureCodes.h"

#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

// Opens one encoder and feeds it the same frame structure again and again, with only the luma
// bytes and the time stamp changing.
static void BM_C264_1080p(benchmark::State& state)
{
    constexpr int width = 1920, height = 1080;
    auto block = std::make_unique<EncodeParamBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->video.codec = FourCC::C264;
    block->video.width = width;
    block->video.height = height;
    block->video.frameRate = 30.0;
    const EncoderInfo* info = FindEncoderInfo(FourCC::C264);
    void* handle = info->create(FourCC::C264, block.get());
    // Returns before the timed loop, with no handle to destroy.
    if (!handle) {
        state.SkipWithError("the encoder does not open");
        return;
    }
    // Chroma is halved both ways: 2073600 luma bytes and 518400 for each chroma plane, whose
    // stride is 960.
    std::vector<uint8_t> y(std::size_t(width * height)), u(std::size_t(width * height / 4), 100),
        v(std::size_t(width * height / 4), 150);
    MEDIA_FRAME frame{};
    frame.mediaType = MEDIA_KIND_VIDEO;
    frame.frameForm = FRAME_FORM_YUV;
    frame.yuv.layout = YUV_LAYOUT_YV12;
    frame.yuv.width = width;
    frame.yuv.height = height;
    frame.yuv.plane[0] = y.data();
    frame.yuv.plane[1] = u.data();
    frame.yuv.plane[2] = v.data();
    frame.yuv.stride[0] = width;
    frame.yuv.stride[1] = width / 2;
    frame.yuv.stride[2] = width / 2;
    int64_t index = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        // A moving diagonal pattern, like scrolled text.
        for (int row = 0; row < height; ++row) {
            // Each row gets one value, giving bands 32 rows high that move up 4 rows per frame and
            // repeat after 16 frames. This filling is part of the measured time.
            std::memset(y.data() + std::size_t(row) * width, (row + index * 4) % 64 < 32 ? 40 : 210, width);
        }
        frame.pts = index++ * 333333;
        MEDIA_FRAME* out = nullptr;
        info->encode(handle, &frame, &out, nullptr);
        // A call may leave out null; it then adds no bytes but still counts as a frame.
        if (out) {
            bytes += out->encoded.size;
        }
    }
    info->destroy(handle);
    // Divided by wall time because of UseRealTime: 90 iterations in 3 seconds show as 30.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_C264_1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
