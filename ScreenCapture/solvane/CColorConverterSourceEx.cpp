/*
 * Converts frames from an input stream and hands the results to one consumer. Start reads the
 * input's format, works out the crop and pixel formats and launches the worker; svc then waits for
 * requests and runs one conversion for each. A conversion picks one of three paths, builds its
 * picture in private work frames and ends in Publish, or in SignalDone when there is no picture.
 * LockFrame and the worker share m_currentFrame and m_outputFrame under m_mutex and wake each
 * other through m_requestEvent and m_doneEvent. Inputs, size, format and crop belong before Start,
 * because the values derived from them are computed there.
 */
#include "solvane/CColorConverterSourceEx.h"

#include "ComSupport/CSingleLock.h"
#include "ComSupport/CaptureCodes.h"
#include "ComSupport/SyncEvent.h"
#include "Pictora/Pictora.h"
#include "Scribbal/QVLogEx.h"
#include "libfendra/FendraColor.h"
#include "solvane/FourCCFormats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

// One axis of the Pictora crop region: [low, high] (inclusive, high limited to the frame) when it
// is a true part of the frame, else the whole axis.
IppiRect axisRegion(int low, int high, int size)
{
    // A high of 0 stands for no crop. On a 1920 wide frame, 100 to 2000 is limited to 1919 and
    // gives x 100, width 1820, while 0 to 1919 covers all 1920 pixels and gives the whole axis.
    // Just x and width of the result carry values; the caller runs this once for each axis and
    // joins the two.
    const int limitedHigh = std::min(high, size - 1);
    if (high != 0 && low >= 0 && low < limitedHigh && limitedHigh - low + 1 < size) {
        return {low, 0, limitedHigh - low + 1, 0};
    }
    return {0, 0, size, 0};
}

// Rounds up so that an odd size still gets a chroma sample for its last pixel: 5 gives 3, 4 gives
// 2.
int halfUp(int value)
{
    return (value + 1) / 2;
}

// An RGB frame whose header describes its pixels consistently: positive width, a height of at least
// `minimumHeight` rows either way, `bytesPerPixel` bytes a pixel and an image size that covers the
// rows.
bool consistentRgb(const MEDIA_FRAME& frame, int bytesPerPixel, int minimumHeight)
{
    // The height's sign tells the row order in a bitmap header, so sizes are worked out from its
    // absolute value.
    const MEDIA_BITMAP_HEADER& header = frame.rgb.header;
    const int height = std::abs(header.biHeight);
    // The product is taken in 64 bits because the largest accepted picture, 65536 by 65536 at 4
    // bytes, needs 2^34 bytes and would wrap in 32. The width is checked before it is cast to
    // unsigned, so a negative one does not reach the product.
    return frame.frameForm == FRAME_FORM_RGB && frame.rgb.pixels && header.biWidth >= 1 && header.biWidth <= 65536 &&
           height >= minimumHeight && height <= 65536 && header.biBitCount == bytesPerPixel * 8 &&
           uint64_t(header.biWidth) * uint64_t(bytesPerPixel) * uint64_t(height) <= header.biSizeImage;
}

} // namespace

CColorConverterSourceEx::CColorConverterSourceEx(IUnknown* outer) : CUnknown(outer), m_outputFourCC(FourCC::YV12)
{
    table_init();
}

CColorConverterSourceEx::~CColorConverterSourceEx()
{
    // The stop comes before the events, so that a worker woken from its endless wait finds the
    // stop event signalled and leaves. Wait then holds the destructor until the thread has ended;
    // the worker uses m_pInput up to that point, so the input may be released no earlier.
    BaseThread::Abort();
    m_requestEvent.set();
    m_doneEvent.set();
    Wait(INFINITE);
    if (m_pInput) {
        m_pInput->Release();
    }
}

HRESULT CColorConverterSourceEx::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out) {
        if (iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
            // The cast selects the base whose method table the caller will use. With several
            // interface bases, the raw object pointer would give the wrong table.
            return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
        }
        if (iid == uuidof_class<IColorConverterFilter>::get_guid()) {
            return scombase::GetInterface(static_cast<IColorConverterFilter*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamProperty>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamProperty*>(this), out);
        }
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CColorConverterSourceEx::Init()
{
    return S_OK;
}

HRESULT CColorConverterSourceEx::SetInputStream(ICaptureStreamEx* stream)
{
    if (!stream) {
        return E_FAIL;
    }
    // The stream has to describe itself before anything is changed, so a failure here leaves the
    // earlier input and its info in place.
    StreamInfo info = PreparedStreamInfo();
    if (stream->GetStreamInfo(&info) != S_OK) {
        return E_FAIL;
    }
    // The new reference is taken before the old one is dropped. Setting the same stream twice
    // could otherwise destroy it in between.
    stream->AddRef();
    if (m_pInput) {
        m_pInput->Release();
    }
    m_pInput = stream;
    m_outputInfo = info;
    m_outputInfo.fourcc = m_outputFourCC;
    return S_OK;
}

HRESULT CColorConverterSourceEx::GetOutputStream(ICaptureStreamEx** stream)
{
    if (!stream) {
        return E_POINTER;
    }
    *stream = nullptr;
    if (!m_pInput) {
        return E_FAIL;
    }
    return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), reinterpret_cast<void**>(stream));
}

HRESULT CColorConverterSourceEx::SetOutputResolution(int width, int height)
{
    // Stored as given. Start replaces both values if either is below 1, and from there
    // GetStreamInfo reports them.
    m_outputWidth = width;
    m_outputHeight = height;
    return S_OK;
}

HRESULT CColorConverterSourceEx::SetOutputFormat(unsigned int fourcc)
{
    m_outputFourCC = fourcc;
    m_outputInfo.fourcc = fourcc;
    return S_OK;
}

HRESULT CColorConverterSourceEx::SetFlip(int flip)
{
    m_flip = flip;
    return S_OK;
}

HRESULT CColorConverterSourceEx::SetCropRect(tagRECT rect)
{
    m_crop = rect;
    return S_OK;
}

HRESULT CColorConverterSourceEx::Start()
{
    const int32_t state = State();
    if (state == 1 || state == 2) {
        return S_OK;
    }
    // The input is started before its info is read again, since the format and size read in
    // SetInputStream may have been settled by starting it.
    if (!m_pInput || m_pInput->Start() != S_OK) {
        return E_FAIL;
    }
    StreamInfo info = PreparedStreamInfo();
    if (m_pInput->GetStreamInfo(&info) != S_OK) {
        return E_FAIL;
    }
    // Cleared first, so an input without the property interface counts as no particular kind
    // instead of keeping the kind of an earlier run.
    m_sourceKind = _CaptureStreamProperty{};
    ICaptureStreamProperty* property = nullptr;
    if (SUCCEEDED(m_pInput->QueryInterface(uuidof_class<ICaptureStreamProperty>::get_guid(),
                                           reinterpret_cast<void**>(&property))) &&
        property) {
        property->GetProperty(CaptureStreamPropertySourceKind, &m_sourceKind);
        property->Release();
    }
    m_camera = m_sourceKind.value == VAVStreamTypeCamera ? 1 : 0;

    // One missing dimension replaces both. The height is rounded down to an even number, 1081 to
    // 1080, because 4:2:0 chroma covers two rows at a time.
    if (m_outputWidth < 1 || m_outputHeight < 1) {
        m_outputWidth = info.width;
        m_outputHeight = info.height & ~1;
    }
    m_outputInfo.fourcc = m_outputFourCC;
    m_outputInfo.width = m_outputWidth;
    m_outputInfo.height = m_outputHeight;

    QVLogEx(L"[CaptureEngineEx]ColorConvert src:%ls", FourCCText(info.fourcc).c_str());
    QVLogEx(L"[CaptureEngineEx]ColorConvert dst:%ls", FourCCText(m_outputFourCC).c_str());
    m_inputPixelFormat = mapFourCC2PixelFormat(info.fourcc);
    m_outputPixelFormat = mapFourCC2PixelFormat(m_outputFourCC);
    m_outputForm = mapFourCC2ImageFormat(m_outputFourCC);

    // A crop given in the source's coordinates, for frames scaled from it.
    if (info.width != info.sourceWidth && info.sourceWidth != 0) {
        // With a source 1920 wide delivered at 1280, a left edge of 200 becomes 200 * 1280 / 1920
        // = 133. The product is formed in 64 bits so that large coordinates do not overflow before
        // the division.
        m_crop.left = int32_t(int64_t(m_crop.left) * info.width / info.sourceWidth);
        m_crop.right = int32_t(int64_t(m_crop.right) * info.width / info.sourceWidth);
        if (info.sourceHeight != 0) {
            m_crop.top = int32_t(int64_t(m_crop.top) * info.height / info.sourceHeight);
            m_crop.bottom = int32_t(int64_t(m_crop.bottom) * info.height / info.sourceHeight);
        }
    }
    // An axis whose two edges are equal counts as not cropped. The flag just decides whether
    // ConvertWithPictora may publish without resizing; the region itself comes from axisRegion.
    m_cropActive = ((m_crop.bottom != m_crop.top && m_crop.bottom - m_crop.top != info.height) ||
                    (m_crop.right != m_crop.left && m_crop.right - m_crop.left != info.width))
                       ? 1
                       : 0;

    m_inputInfo = info;
    // Runs on the caller's thread while no worker exists, so the work frames need no lock. If it
    // succeeds, the first LockFrame finds a frame ready.
    if (m_sourceKind.value != VAVStreamTypeVideo && m_sourceKind.value != VAVStreamTypeCamera) {
        ConvertOneFrame();
    }
    // svc sets this event as its first step, before any check that could end it, so the wait below
    // returns even if the worker leaves at once.
    m_startedEvent.reset();
    if (!BaseThread::Start()) {
        return E_FAIL;
    }
    m_startedEvent.wait(INFINITE);
    return S_OK;
}

int CColorConverterSourceEx::svc()
{
    m_startedEvent.set();
    while (StopEvent()->Wait(0) != S_OK) {
        if (m_sourceKind.value == VAVStreamTypeVideo && m_firstFrame) {
            // The pixel format of such a source is known once it has delivered a frame.
            MEDIA_FRAME* frame = nullptr;
            // The frame is locked just to learn whether one exists. The pointer is compared with
            // null after the unlock but is not read through.
            m_pInput->LockFrame(&frame);
            m_pInput->UnlockFrame(frame);
            if (!frame) {
                // A bounded wait, so the loop comes back to check for a stop while the source has
                // nothing yet.
                m_requestEvent.wait(30);
                continue;
            }
            m_firstFrame = 0;
            StreamInfo info = PreparedStreamInfo();
            if (m_pInput->GetStreamInfo(&info) == S_OK) {
                m_inputInfo = info;
            }
            m_inputPixelFormat = mapFourCC2PixelFormat(m_inputInfo.fourcc);
            // A request the wait above took is not lost: convert at once.
            m_requestEvent.set();
            continue;
        }
        // Checked after the first-frame step, because a video source may have no known format
        // until then. Without a format on both sides no conversion is possible and the worker
        // ends.
        if (m_inputPixelFormat == AV_PIX_FMT_NONE || m_outputPixelFormat == AV_PIX_FMT_NONE) {
            break;
        }
        m_requestEvent.wait(INFINITE);
        // Stopping also sets the request event, so the stop is checked again before a wake-up is
        // taken for real work.
        if (StopEvent()->Wait(0) == S_OK) {
            break;
        }
        {
            // LockFrame sets the request under this same mutex, so its set falls wholly before or
            // after this reset and the check below. While a consumer holds a frame, the worker
            // waits here.
            CSingleLock lock(&m_mutex);
            m_requestEvent.reset();
            // On demand, a converted frame waits for its consumer: replacing it would skip it.
            if (m_onDemand.load() && m_currentFrame) {
                continue;
            }
        }
        // Runs without the mutex, so a consumer can take the previous frame during a long
        // conversion. Publish locks just for the final copy.
        ConvertOneFrame();
    }
    return 0;
}

HRESULT CColorConverterSourceEx::LockFrame(MEDIA_FRAME** frame)
{
    // Stays locked on every return path, the failing one included, so the matching UnlockFrame is
    // what frees the worker.
    m_mutex.Lock();
    if (frame) {
        *frame = nullptr;
    }
    if (m_stop) {
        return E_FAIL;
    }
    // The request is set and done is reset while the mutex is held. Publish and SignalDone also
    // need the mutex to set done, so a signal cannot slip in between the reset and the unlock and
    // be wiped out. The mutex has to be free during the wait, or the worker could neither accept
    // the request nor publish.
    if (m_onDemand.load() && !m_currentFrame) {
        m_requestEvent.set();
        m_doneEvent.reset();
        m_mutex.Unlock();
        m_doneEvent.wait(INFINITE);
        m_mutex.Lock();
    }
    // May still be null here: a failed conversion and a stop set done as well.
    if (frame) {
        *frame = m_currentFrame;
    }
    // Forgetting the pointer is what makes each frame go out once. The pixels stay valid in
    // m_outputFrame, since the worker cannot replace them before UnlockFrame.
    if (m_onDemand.load()) {
        m_currentFrame = nullptr;
    }
    // Asks for the following frame already now. The worker starts on it when UnlockFrame releases
    // the mutex, so the next LockFrame may find it finished.
    m_requestEvent.set();
    return S_OK;
}

HRESULT CColorConverterSourceEx::UnlockFrame(MEDIA_FRAME*)
{
    // The argument is not needed, because the frame belongs to m_outputFrame. The caller must not
    // use its pointer after this: Publish may overwrite or free the frame.
    m_mutex.Unlock();
    return S_OK;
}

HRESULT CColorConverterSourceEx::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = m_outputInfo;
    return S_OK;
}

HRESULT CColorConverterSourceEx::Control(int code, void* value)
{
    if (code == CAPTURE_CONTROL_ON_DEMAND) {
        // Reads one byte; a null value counts as 0. This code is handled here and does not reach
        // the input.
        m_onDemand.store(value && *static_cast<const uint8_t*>(value) ? 1 : 0);
        return S_OK;
    }
    if (code == CAPTURE_CONTROL_STOP) {
        // The stop flags are set before the events, so whoever wakes finds them. The worker is
        // woken from its request wait, a consumer from its done wait. Nothing in this class sets
        // m_stop back to 0. The code then goes on to the input, so the stage before this one stops
        // too.
        BaseThread::Abort();
        {
            CSingleLock lock(&m_mutex);
            m_stop = 1;
        }
        m_requestEvent.set();
        m_doneEvent.set();
    }
    ICaptureStreamControl* control = nullptr;
    if (!m_pInput ||
        FAILED(m_pInput->QueryInterface(uuidof_class<ICaptureStreamControl>::get_guid(),
                                        reinterpret_cast<void**>(&control))) ||
        !control) {
        return E_FAIL;
    }
    const HRESULT result = control->Control(code, value);
    // QueryInterface gave a reference of its own, so it is returned here, apart from the one
    // m_pInput holds.
    control->Release();
    return result;
}

HRESULT CColorConverterSourceEx::GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    ICaptureStreamProperty* input = nullptr;
    if (!value || !m_pInput ||
        FAILED(m_pInput->QueryInterface(uuidof_class<ICaptureStreamProperty>::get_guid(),
                                        reinterpret_cast<void**>(&input))) ||
        !input) {
        return S_FALSE;
    }
    const HRESULT result = input->GetProperty(property, value);
    input->Release();
    return result;
}

void CColorConverterSourceEx::SignalDone()
{
    // The lock is what keeps the signal from being lost. Without it, a conversion already running
    // could set done just after LockFrame found no frame and just before it resets the event, and
    // the consumer would go on waiting for a signal already given.
    CSingleLock lock(&m_mutex);
    m_doneEvent.set();
}

MEDIA_FRAME* CColorConverterSourceEx::TakeInputFrame()
{
    MEDIA_FRAME* frame = nullptr;
    m_pInput->LockFrame(&frame);
    if (!frame) {
        // The failed lock is still paired with an unlock and a done signal, so callers simply
        // return on null and must not unlock again.
        GiveBackInputFrame(nullptr);
    }
    return frame;
}

void CColorConverterSourceEx::GiveBackInputFrame(MEDIA_FRAME* frame)
{
    SignalDone();
    m_pInput->UnlockFrame(frame);
}

// m_outputFrame is left alone, because m_currentFrame may point to it and a consumer may be
// reading it. The sizes of -1 force the next conversion to rebuild its buffers and keep it from
// logging a size change.
void CColorConverterSourceEx::DropWorkFrames()
{
    m_scaler.reset();
    m_inputCopy.reset();
    m_workFrame.reset();
    m_resizeFrame.reset();
    m_lastWidth = -1;
    m_lastHeight = -1;
}

void CColorConverterSourceEx::Publish(const MEDIA_FRAME& converted)
{
    // The result is copied and not swapped, so the work frame is free for the next conversion
    // while the consumer reads the output frame.
    CSingleLock lock(&m_mutex);
    const FrameSize size = VideoFrameSize(converted);
    if (!m_outputFrame || m_outputFrame->frameForm != converted.frameForm ||
        VideoFrameSize(*m_outputFrame).width != size.width || VideoFrameSize(*m_outputFrame).height != size.height) {
        // The old frame is freed by the assignment below, so a current pointer to it has to go
        // first. If creation then fails, m_currentFrame stays null and does not dangle.
        if (m_currentFrame == m_outputFrame.get()) {
            m_currentFrame = nullptr;
        }
        m_outputFrame = CreateNewFrame(m_outputPixelFormat, int(converted.frameForm), size.width, size.height);
    }
    if (m_outputFrame && m_outputFrame->frameForm == converted.frameForm) {
        if (converted.frameForm == FRAME_FORM_YUV) {
            CopyVideoFrame(m_outputFrame.get(), &converted, 0);
        } else {
            // The smaller of the two image sizes bounds the copy, so neither buffer is overrun if
            // their row padding differs.
            std::memcpy(m_outputFrame->rgb.pixels, converted.rgb.pixels,
                        std::min(m_outputFrame->rgb.header.biSizeImage, converted.rgb.header.biSizeImage));
        }
        m_outputFrame->converted = 1;
        m_currentFrame = m_outputFrame.get();
    }
    // Set even when no frame could be made, so a consumer waiting on demand wakes and gets null.
    m_doneEvent.set();
}

void CColorConverterSourceEx::ConvertOneFrame()
{
    Path path = Path::Scaler;
    // The ten-bit case is tested first, as it depends on the exact codes and not on the mapped
    // pixel formats. Camera frames go to the scaler, which turns their rows round with a negative
    // stride.
    if (m_inputInfo.fourcc == FourCC::RB10 && m_outputFourCC == FourCC::ARGB) {
        path = Path::TenBitToRgb;
    } else if (m_inputPixelFormat == AV_PIX_FMT_BGRA && m_outputPixelFormat == AV_PIX_FMT_YUV420P && !m_camera) {
        path = Path::Pictora;
    }
    // The paths share m_workFrame but need different ones: 32-bit RGB at input size, planar at
    // input size, or the output format at output size. Reusing one across a path change would
    // write with the wrong layout.
    if (path != m_lastPath) {
        DropWorkFrames();
        m_lastPath = path;
    }
    switch (path) {
    case Path::TenBitToRgb:
        ConvertTenBitToRgb();
        break;
    case Path::Pictora:
        ConvertWithPictora();
        break;
    default:
        ConvertWithScaler();
        break;
    }
}

void CColorConverterSourceEx::ConvertTenBitToRgb()
{
    MEDIA_FRAME* frame = TakeInputFrame();
    if (!frame) {
        return;
    }
    if (!consistentRgb(*frame, 4, 1)) {
        GiveBackInputFrame(frame);
        return;
    }
    const int width = frame->rgb.header.biWidth;
    const int height = std::abs(frame->rgb.header.biHeight);
    // This path does not scale, so the work frame and the published frame have the input's size.
    if (!m_workFrame || VideoFrameSize(*m_workFrame).width != width || VideoFrameSize(*m_workFrame).height != height) {
        m_workFrame = CreateNewFrame(AV_PIX_FMT_BGRA, FRAME_FORM_RGB, width, height);
    }
    if (!m_workFrame) {
        GiveBackInputFrame(frame);
        return;
    }
    const std::size_t rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = frame->rgb.pixels + std::size_t(y) * rowBytes;
        // Rows are reversed unless the source is a camera: at height 1080, source row 0 lands in
        // row 1079.
        uint8_t* destination = m_workFrame->rgb.pixels + std::size_t(m_camera ? y : height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t v;
            // The lowest channel moves to bits 16 to 23, the middle one to bits 8 to 15 and the
            // highest to bits 0 to 7. A pixel of 0x3FF becomes 0x00FF0000, and 0x3FF00000 becomes
            // 0x000000FF.
            std::memcpy(&v, source + std::size_t(x) * 4, 4);
            // The top 8 bits of each 10-bit channel; alpha 0.
            const uint32_t rgb = ((v & 0x3FCu) << 14) | ((v >> 4) & 0xFF00u) | ((v >> 22) & 0xFFu);
            std::memcpy(destination + std::size_t(x) * 4, &rgb, 4);
        }
    }
    // The result is already in m_workFrame, so the input is freed before Publish possibly waits
    // for the consumer.
    m_pInput->UnlockFrame(frame);
    Publish(*m_workFrame);
}

void CColorConverterSourceEx::ConvertWithPictora()
{
    MEDIA_FRAME* frame = TakeInputFrame();
    if (!frame) {
        return;
    }
    if (!consistentRgb(*frame, 4, 2)) {
        GiveBackInputFrame(frame);
        return;
    }
    const int width = frame->rgb.header.biWidth;
    // An odd last row is dropped. The minimum of 2 rows checked above keeps this from becoming 0.
    const int height = std::abs(frame->rgb.header.biHeight) & ~1;
    if (width != m_lastWidth || height != m_lastHeight) {
        if (m_lastWidth >= 0) {
            QVLogEx(L"[CaptureEngineEx]IPP Resolution changed old width:%d height:%d new width:%d height:%d\r\n",
                    m_lastWidth, m_lastHeight, width, height);
        }
        // m_resizeFrame is kept, because it depends on the output size and not on the input's.
        m_scaler.reset();
        m_inputCopy.reset();
        m_workFrame.reset();
        m_lastWidth = width;
        m_lastHeight = height;
    }
    if (!m_inputCopy) {
        m_inputCopy = CreateNewFrame(AV_PIX_FMT_BGRA, FRAME_FORM_RGB, width, height);
        QVLogEx(L"[CaptureEngineEx]IPP Create new buffer frame width:%d "
                L"height:%d!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\r\n",
                width, height);
    }
    if (!m_inputCopy) {
        GiveBackInputFrame(frame);
        return;
    }
    // Copied so that the input can be unlocked before the conversion and resize. The length fits
    // the source, as consistentRgb has checked the image size against these rows.
    std::memcpy(m_inputCopy->rgb.pixels, frame->rgb.pixels, std::size_t(width) * 4 * std::size_t(height));
    m_pInput->UnlockFrame(frame);

    if (!m_resizeFrame) {
        m_resizeFrame.reset(CreateIPPFrame(m_outputWidth, m_outputHeight, 1, 1));
    }
    if (!m_workFrame) {
        m_workFrame = CreateYV12Frame(width, height, false);
    }
    if (!m_resizeFrame || !m_workFrame) {
        // The input is already unlocked at this point, so GiveBackInputFrame would unlock it
        // twice.
        SignalDone();
        return;
    }
    if (m_inputInfo.fourcc == FourCC::RB10) {
        // Both converters get just the address of plane 0, so the work frame must hold its planes
        // in one block, in the layout they write.
        fast_R10G10B10A2ToYUV420(m_inputCopy->rgb.pixels, m_workFrame->yuv.plane[0], width, height);
    } else {
        ippRGB32ToYUV420(m_inputCopy->rgb.pixels, m_workFrame->yuv.plane[0], width, height);
    }
    if (width == m_outputWidth && height == m_outputHeight && !m_cropActive) {
        Publish(*m_workFrame);
        return;
    }
    // The crop region, limited to the frame.
    const IppiRect horizontal = axisRegion(m_crop.left, m_crop.right, width);
    const IppiRect vertical = axisRegion(m_crop.top, m_crop.bottom, height);
    const IppiRect region{horizontal.x, vertical.x, horizontal.width, vertical.width};
    // The chroma planes have half the size each way, so the region is halved with them: x 100 and
    // width 1820 become 50 and 910.
    const IppiRect chromaRegion{halfUp(region.x), halfUp(region.y), halfUp(region.width), halfUp(region.height)};
    const MEDIA_FRAME_YUV& work = m_workFrame->yuv;
    MEDIA_FRAME_YUV& resize = m_resizeFrame->yuv;
    const IppiSize lumaSize{width, height};
    const IppiSize chromaSize{halfUp(width), halfUp(height)};
    const IppiSize outputLuma{m_outputWidth, m_outputHeight};
    const IppiSize outputChroma{halfUp(m_outputWidth), halfUp(m_outputHeight)};
    // The factor is taken from the crop region, not the frame: a region 640 wide shown at 1280
    // gives 2.0. The chroma planes use the same factors, since region and output are both halved.
    const double xFactor = double(m_outputWidth) / region.width;
    const double yFactor = double(m_outputHeight) / region.height;
    qv_ippiResize_8u_C1R(work.plane[0], lumaSize, work.stride[0], region, resize.plane[0], resize.stride[0], outputLuma,
                         xFactor, yFactor, IPPI_INTER_LINEAR);
    for (int plane = 1; plane <= 2; ++plane) {
        qv_ippiResize_8u_C1R(work.plane[plane], chromaSize, work.stride[plane], chromaRegion, resize.plane[plane],
                             resize.stride[plane], outputChroma, xFactor, yFactor, IPPI_INTER_LINEAR);
    }
    Publish(*m_resizeFrame);
}

void CColorConverterSourceEx::ConvertWithScaler()
{
    MEDIA_FRAME* frame = TakeInputFrame();
    if (!frame) {
        return;
    }
    const bool yuv = frame->frameForm == FRAME_FORM_YUV;
    const FrameSize size = VideoFrameSize(*frame);
    const int width = size.width;
    const int height = size.height & ~1;
    // Used for RGB frames alone; planar frames bring their own strides.
    const int bytesPerPixel = m_inputPixelFormat == AV_PIX_FMT_BGR24 ? 3 : 4;
    const bool usable =
        yuv ? (frame->yuv.plane[0] && width >= 1 && height >= 2) : consistentRgb(*frame, bytesPerPixel, 2);
    // The formats are checked here too, because Start can run a conversion before svc makes its
    // own check.
    if (!usable || m_inputPixelFormat == AV_PIX_FMT_NONE || m_outputPixelFormat == AV_PIX_FMT_NONE) {
        GiveBackInputFrame(frame);
        return;
    }
    // A change between planar and RGB input counts like a new size, since m_inputCopy has the
    // wrong layout for it. m_workFrame stays: its size is the output's.
    if (width != m_lastWidth || height != m_lastHeight || (m_inputCopy && m_inputCopy->frameForm != frame->frameForm)) {
        if (m_lastWidth >= 0) {
            QVLogEx(L"[CaptureEngineEx]Resolution changed old width:%d height:%d new width:%d height:%dr\n",
                    m_lastWidth, m_lastHeight, width, height);
        }
        m_scaler.reset();
        m_inputCopy.reset();
        m_lastWidth = width;
        m_lastHeight = height;
    }
    if (!m_scaler) {
        QVLogEx(L"[CaptureEngineEx]Create rescale src width:%d src height:%d output width:%d output height:%d\r\n",
                width, height, m_outputWidth, m_outputHeight);
        // The context is bound to these sizes and formats and is reused for each frame until one
        // of the resets drops it.
        m_scaler.reset(sws_getContext(width, height, m_inputPixelFormat, m_outputWidth, m_outputHeight,
                                      m_outputPixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_scaler) {
            m_pInput->UnlockFrame(frame);
            QVLogEx(L"[CaptureEngineEx]Create rescale error!!!!!!!!!!!");
            // The consumer gets no new frame and asks again; the next conversion tries again.
            SignalDone();
            return;
        }
        // For this pair the BT.709 matrix replaces the library's default. The last three arguments
        // leave the picture as it is: brightness 0, contrast and saturation 1 << 16, which is 1.0
        // in 16.16 fixed point.
        if (m_inputPixelFormat == AV_PIX_FMT_RGBA && m_outputPixelFormat == AV_PIX_FMT_YUV420P) {
            const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(m_scaler.get(), coefficients, 0, coefficients, 0, 0, 1 << 16, 1 << 16);
        }
    }
    if (!m_inputCopy) {
        m_inputCopy = CreateNewFrame(m_inputPixelFormat, int(frame->frameForm), width, height);
    }
    if (!m_inputCopy) {
        GiveBackInputFrame(frame);
        return;
    }
    const uint8_t* source[4] = {};
    int sourceStride[4] = {};
    if (yuv) {
        CopyVideoFrame(m_inputCopy.get(), frame, 0);
        for (int i = 0; i < 4; ++i) {
            source[i] = m_inputCopy->yuv.plane[i];
            sourceStride[i] = m_inputCopy->yuv.stride[i];
        }
    } else {
        const std::size_t rowBytes = std::size_t(width) * std::size_t(bytesPerPixel);
        // Rows may be padded: 1366 pixels of 3 bytes take 4098 bytes, but an image size of 3148800
        // over 768 rows gives a stride of 4100. The division uses the header's full height,
        // because the image size also covers a last row dropped by the rounding. The copy is
        // packed without the padding.
        const std::size_t frameStride = std::max<std::size_t>(
            rowBytes, frame->rgb.header.biSizeImage / std::size_t(std::abs(frame->rgb.header.biHeight)));
        for (int y = 0; y < height; ++y) {
            std::memcpy(m_inputCopy->rgb.pixels + std::size_t(y) * rowBytes,
                        frame->rgb.pixels + std::size_t(y) * frameStride, rowBytes);
        }
        source[0] = m_inputCopy->rgb.pixels;
        sourceStride[0] = int(rowBytes);
        if (m_camera) {
            // Camera bitmaps keep their last row first.
            source[0] += std::size_t(height - 1) * rowBytes;
            // With the start at the last stored row, the negative stride makes sws_scale walk back
            // through memory and read the picture from top to bottom.
            sourceStride[0] = -int(rowBytes);
        }
    }
    // From here on the scaler reads m_inputCopy, so the source may reuse its frame during the slow
    // part.
    m_pInput->UnlockFrame(frame);

    if (!m_workFrame) {
        m_workFrame = CreateNewFrame(m_outputPixelFormat, m_outputForm, m_outputWidth, m_outputHeight);
    }
    if (!m_workFrame) {
        SignalDone();
        return;
    }
    uint8_t* destination[4] = {};
    int destinationStride[4] = {};
    if (m_workFrame->frameForm == FRAME_FORM_YUV) {
        for (int i = 0; i < 4; ++i) {
            destination[i] = m_workFrame->yuv.plane[i];
            destinationStride[i] = m_workFrame->yuv.stride[i];
        }
    } else {
        const int rowBytes = av_image_get_linesize(m_outputPixelFormat, m_outputWidth, 0);
        destination[0] = m_workFrame->rgb.pixels;
        destinationStride[0] = rowBytes;
        // Writing starts at the last row and moves up. The flag is read here alone, so planar
        // output and the other two paths are not affected by it.
        if (m_flip) {
            destination[0] += std::size_t(m_outputHeight - 1) * std::size_t(rowBytes);
            destinationStride[0] = -rowBytes;
        }
    }
    // The whole picture goes in as one slice, from row 0 over all of the even height.
    sws_scale(m_scaler.get(), source, sourceStride, 0, height, destination, destinationStride);
    Publish(*m_workFrame);
}
