// Frames per second of the colour converter on 1920 x 1080 screen frames, on demand: the Pictora
// path (BGRA to YV12, same size and scaled to 1280 x 720) and the libswscale path (RGBA to YV12).
// Real-time screen recording needs at least 30 (the "fps" counter).

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "solvane/CColorConverterSourceEx.h"

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// A screen of 32-bit frames whose rows move by one each frame.
class ScreenSource final : public scombase::CUnknown, public ICaptureStreamEx {
public:
    DECLARE_IUNKNOWN
    ScreenSource(uint32_t fourcc, int width, int height)
        : CUnknown(nullptr), m_fourcc(fourcc), m_width(width), m_height(height),
          m_pixels(std::size_t(width) * height * 4)
    {
        // The header is filled once here because size and layout stay fixed; later frames change
        // only the pixel bytes.
        m_frame.mediaType = MEDIA_KIND_VIDEO;
        m_frame.frameForm = FRAME_FORM_RGB;
        m_frame.rgb.header.biSize = sizeof(MEDIA_BITMAP_HEADER);
        m_frame.rgb.header.biWidth = width;
        m_frame.rgb.header.biHeight = height;
        m_frame.rgb.header.biPlanes = 1;
        m_frame.rgb.header.biBitCount = 32;
        m_frame.rgb.header.biSizeImage = uint32_t(m_pixels.size());
        // The frame borrows the vector's buffer. The vector is never resized after construction,
        // so this pointer holds for as long as the source lives.
        m_frame.rgb.pixels = m_pixels.data();
    }
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override
    {
        // A null `out` fails this test too and is left to the base class, as is every other
        // interface id.
        if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, out);
    }
    HRESULT Init() override { return S_OK; }
    HRESULT Start() override { return S_OK; }
    // Repaints the one buffer and hands out the same frame on each call, so a caller must be done
    // with the previous picture before locking the next.
    HRESULT LockFrame(MEDIA_FRAME** frame) override
    {
        for (int row = 0; row < m_height; ++row) {
            // Bands of 32 dark and 32 light rows, moving up one row per call: at index 0 row 31
            // gives 31 and is filled with 40, at index 1 it gives 32 and is filled with 210. All
            // four bytes of a pixel get the same value, so the picture is grey in either channel
            // order.
            std::memset(m_pixels.data() + std::size_t(row) * m_width * 4, (row + m_index) % 64 < 32 ? 40 : 210,
                        std::size_t(m_width) * 4);
        }
        ++m_index;
        *frame = &m_frame;
        return S_OK;
    }
    // Nothing to give back, as the frame is a member that the next lock reuses.
    HRESULT UnlockFrame(MEDIA_FRAME*) override { return S_OK; }
    HRESULT GetStreamInfo(StreamInfo* info) override
    {
        info->mediaType = MEDIA_KIND_VIDEO;
        info->fourcc = m_fourcc;
        info->width = info->sourceWidth = m_width;
        info->height = info->sourceHeight = m_height;
        return S_OK;
    }

private:
    uint32_t m_fourcc;
    int m_width;
    int m_height;
    int m_index = 0;
    std::vector<uint8_t> m_pixels;
    MEDIA_FRAME m_frame{};
};

// Sets size, input and output format before starting the converter, then times one lock and unlock
// pair per iteration; set-up and teardown stay outside the timed loop.
void convert(benchmark::State& state, uint32_t fourcc, int outputWidth, int outputHeight)
{
    auto* source = new ScreenSource(fourcc, 1920, 1080);
    source->NonDelegatingAddRef();
    auto* converter = new CColorConverterSourceEx();
    converter->NonDelegatingAddRef();
    converter->SetOutputResolution(outputWidth, outputHeight);
    converter->SetInputStream(source);
    converter->SetOutputFormat(FourCC::YV12);
    if (converter->Start() != S_OK) {
        // After this call the benchmark library skips the loop body, so control still reaches the
        // releases below.
        state.SkipWithError("the converter does not start");
    }
    for (auto _ : state) {
        MEDIA_FRAME* frame = nullptr;
        converter->LockFrame(&frame);
        // Keeps the compiler from treating the frame pointer as unused.
        benchmark::DoNotOptimize(frame);
        converter->UnlockFrame(frame);
    }
    converter->Control(CAPTURE_CONTROL_STOP, nullptr);
    converter->Release();
    source->Release();
    // A rate counter is divided by the elapsed time, which is wall time under UseRealTime: 120
    // iterations in 2 s show as 60.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Pictora_1080p(benchmark::State& state)
{
    convert(state, FourCC::ARGB, 1920, 1080);
}
void BM_Pictora_1080p_to_720p(benchmark::State& state)
{
    // Two thirds of the source size in each direction, so scaling adds to the conversion.
    convert(state, FourCC::ARGB, 1280, 720);
}
void BM_Scaler_1080p(benchmark::State& state)
{
    convert(state, FourCC::ABGR, 1920, 1080);
}

} // namespace

BENCHMARK(BM_Pictora_1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pictora_1080p_to_720p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Scaler_1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
