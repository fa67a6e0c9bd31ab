/*
 * Presents one screen source as a COM-style capture stream. Init starts the source, which waits
 * for a first frame, and copies that frame's size and colour into the stream info. After that a
 * consumer pulls frames by pairing LockFrame with UnlockFrame, or a registered handler gets them
 * on the capture thread through PushSourceFrame. Pulled frames go through FillFrame, which
 * describes the source's planes in one reused MEDIA_FRAME without copying pixels, so the result
 * holds good only while the lock is held.
 */
#include "drovane/CAVFoundationCapture.h"

#include "ComSupport/CaptureCodes.h"
#include "drovane/DrovaneExports.h"
#include "drovane/ScreenFrameFormat.h"

#include <cwchar>

namespace {

// Clears the whole field and copies at most 63 characters, so the text stays terminated even when
// cut: a name of 70 characters keeps its first 63.
void writeName(wchar_t (&field)[64], const std::wstring& name)
{
    std::wmemset(field, 0, 64);
    std::wcsncpy(field, name.c_str(), 63);
}

} // namespace

CAVFoundationCapture::CAVFoundationCapture(int value)
    : CUnknown(nullptr), m_pSource(CreateAVFCaptureSource()), m_value(value)
{
    m_streamInfo.mediaType = MEDIA_KIND_VIDEO;
}

CAVFoundationCapture::~CAVFoundationCapture()
{
    // No callback runs once the source is gone.
    DestroyAVFCaptureSource(m_pSource);
    // Released after the source is destroyed, since a push could still be using the handler until
    // then.
    if (m_pPushHandler) {
        m_pPushHandler->Release();
    }
}

// Each match casts to its own interface base first: with multiple inheritance the bases lie at
// different addresses, and the caller uses the pointer as the interface it asked for. Other
// identifiers, and a null `out`, are left to CUnknown.
HRESULT CAVFoundationCapture::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out) {
        if (iid == uuidof_class<ICaptureStream>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStream*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamSetting>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamSetting*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamPushFrameRegister>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamPushFrameRegister*>(this), out);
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

HRESULT CAVFoundationCapture::Init()
{
    // A repeated Init leaves the running source alone; settings changed meanwhile wait until
    // Control has cleared this flag.
    if (m_bInitialized) {
        return S_OK;
    }
    if (!m_pSource || AVFCaptureInit(m_pSource, m_displayIndex) == 0) {
        return E_FAIL;
    }
    // The lock is taken even when the record is null, which is why the unlock stands outside the
    // check.
    const _CSCaptureFrame* frame = LockAVFCaptureFrame(m_pSource);
    if (frame) {
        m_streamInfo.width = frame->width;
        m_streamInfo.height = frame->height;
        // Asking while the frame is locked does not deadlock, because the source keeps the size
        // under a separate mutex. This is the size before scaling: a 1920 by 1080 crop at scale
        // 0.5 gives width 960 but sourceWidth 1920.
        GetAVCaptureSourceSize(m_pSource, &m_streamInfo.sourceWidth, &m_streamInfo.sourceHeight);
        const uint32_t fourcc = ScreenFrameFormat::ColorOfLayout(frame->layout);
        m_streamInfo.fourcc = fourcc;
        writeName(m_streamInfo.name, ScreenFrameFormat::StreamName(fourcc));
        writeName(m_streamInfo.secondName, ScreenFrameFormat::StreamName(fourcc));
    }
    UnlockAVCaptureFrame(m_pSource);
    m_bInitialized = true;
    // The source's init drops its callback, so a handler registered earlier, or kept across a
    // re-init, has to be hooked up again here or it would get no frames.
    if (m_pPushHandler) {
        SetAVFFrameCallback(m_pSource, this, &FuncAVFFrameCallback);
    }
    return S_OK;
}

HRESULT CAVFoundationCapture::Start()
{
    return S_OK;
}

MEDIA_FRAME* CAVFoundationCapture::FillFrame(const _CSCaptureFrame* frame)
{
    if (!frame) {
        return nullptr;
    }
    if (!m_pFrame) {
        m_pFrame = std::make_unique<MEDIA_FRAME>();
        m_pFrame->mediaType = MEDIA_KIND_VIDEO;
    }
    MEDIA_FRAME& out = *m_pFrame;
    out.mediaType = MEDIA_KIND_VIDEO;
    // Both stamps are the source's running frame number, not a time.
    out.pts = frame->sequence;
    out.dts = frame->sequence;
    if (frame->layout == CS_FRAME_LAYOUT_ARGB) {
        out.frameForm = FRAME_FORM_RGB;
        MEDIA_BITMAP_HEADER& header = out.rgb.header;
        header = MEDIA_BITMAP_HEADER{};
        header.biSize = sizeof(MEDIA_BITMAP_HEADER);
        header.biWidth = frame->width;
        header.biHeight = frame->height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        // Bytes of the whole picture: 1080 rows of 7680 bytes (1920 pixels of 4 bytes) give
        // 8294400.
        header.biSizeImage = uint32_t(frame->height) * uint32_t(frame->strides[0]);
        out.rgb.pixels = frame->planes[0];
        return m_pFrame.get();
    }
    out.frameForm = FRAME_FORM_YUV;
    out.yuv = MEDIA_FRAME_YUV{};
    out.yuv.width = frame->width;
    out.yuv.height = frame->height;
    int planes = 0;
    switch (frame->layout) {
    case CS_FRAME_LAYOUT_NV12:
        out.yuv.layout = YUV_LAYOUT_NV12;
        planes = 2;
        break;
    case CS_FRAME_LAYOUT_YV12:
        out.yuv.layout = YUV_LAYOUT_YV12;
        planes = 3;
        break;
    case CS_FRAME_LAYOUT_YUV2:
        out.yuv.layout = YUV_LAYOUT_YV12;
        planes = 1;
        break;
    // With an unknown layout `planes` stays 0, so the loop copies nothing and the plane pointers
    // stay cleared.
    default:
        break;
    }
    for (int i = 0; i < planes; ++i) {
        out.yuv.plane[i] = frame->planes[i];
        out.yuv.stride[i] = frame->strides[i];
    }
    return m_pFrame.get();
}

HRESULT CAVFoundationCapture::LockFrame(MEDIA_FRAME** frame)
{
    // The order is fixed: the stream's mutex first, then the source's. The flag is written only
    // once both are held.
    m_frameMutex.lock();
    const _CSCaptureFrame* record = LockAVFCaptureFrame(m_pSource);
    m_bLockedEx = true;
    MEDIA_FRAME* filled = FillFrame(record);
    if (frame) {
        *frame = filled;
    }
    return filled ? S_OK : E_FAIL;
}

MEDIA_FRAME* CAVFoundationCapture::LockFrame()
{
    // Leaves m_bLockedEx false, which tells UnlockFrame not to touch the stream's mutex.
    const _CSCaptureFrame* record = LockAVFCaptureFrame(m_pSource);
    return FillFrame(record);
}

HRESULT CAVFoundationCapture::UnlockFrame(MEDIA_FRAME*)
{
    // The source's mutex is held here, so the flag says which LockFrame took it.
    const bool lockedEx = m_bLockedEx;
    // Must be cleared before the source's mutex is released; afterwards another consumer's
    // LockFrame may already have set the flag for itself.
    m_bLockedEx = false;
    if (lockedEx) {
        m_frameMutex.unlock();
    }
    UnlockAVCaptureFrame(m_pSource);
    return S_OK;
}

HRESULT CAVFoundationCapture::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = m_streamInfo;
    return S_OK;
}

StreamInfo* CAVFoundationCapture::GetStreamInfo()
{
    // Hands out the live record, not a copy, so a later Init changes what the caller sees.
    return &m_streamInfo;
}

HRESULT CAVFoundationCapture::RegisterPushFrameCallbackHandler(ICaptureStreamPushFrameHandler* handler)
{
    // The new reference is taken before the old one is dropped, so registering the same handler
    // again cannot bring its count to zero in between.
    if (handler) {
        handler->AddRef();
    }
    // Swapped under the source's mutex, so a push under way finishes with the handler it began with.
    LockAVFCaptureFrame(m_pSource);
    ICaptureStreamPushFrameHandler* previous = m_pPushHandler;
    m_pPushHandler = handler;
    UnlockAVCaptureFrame(m_pSource);
    // If the source has yet to be started, its init removes this hook again and Init restores it
    // from m_pPushHandler.
    if (handler) {
        SetAVFFrameCallback(m_pSource, this, &FuncAVFFrameCallback);
    } else {
        SetAVFFrameCallback(m_pSource, nullptr, nullptr);
    }
    // Released only after the swap, when no push can pick up the old handler any more, and outside
    // the lock, so nothing its Release does runs under the source's mutex.
    if (previous) {
        previous->Release();
    }
    return S_OK;
}

HRESULT CAVFoundationCapture::SetEncodeParam(EncodeParam*)
{
    return S_OK;
}

// Stop and re-init clear m_bInitialized as well as stopping the source; otherwise the next Init
// would return at once and start nothing. The setting codes only store a value, so a crop changed
// while capturing shows after a re-init. Unknown codes succeed without effect.
HRESULT CAVFoundationCapture::Control(int code, void* value)
{
    switch (code) {
    case CAPTURE_CONTROL_STOP:
        AVFCaptureUninit(m_pSource);
        m_bInitialized = false;
        return S_OK;
    case CAPTURE_CONTROL_CROP_RECT:
        SetAVCaptureCrop(m_pSource, static_cast<tagRECT*>(value));
        return S_OK;
    case CAPTURE_CONTROL_REINIT:
        AVFCaptureUninit(m_pSource);
        m_bInitialized = false;
        return Init();
    case CAPTURE_CONTROL_OUTPUT_FOURCC:
        SetAVCaptureColor(m_pSource, static_cast<uint32_t*>(value));
        return S_OK;
    case CAPTURE_CONTROL_FRAME_RATE:
        SetAVCaptureFPS(m_pSource, static_cast<double*>(value));
        return S_OK;
    case CAPTURE_CONTROL_DISPLAY_INDEX:
        if (value) {
            // Kept in the stream rather than the source, and handed over by the next Init.
            m_displayIndex = *static_cast<int32_t*>(value);
        }
        return S_OK;
    case CAPTURE_CONTROL_SCALE_FACTOR:
        SetAVCaptureScaleFactor(m_pSource, static_cast<float*>(value));
        return S_OK;
    default:
        return S_OK;
    }
}

HRESULT CAVFoundationCapture::GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    if (property != CaptureStreamPropertySourceKind || !value) {
        return E_FAIL;
    }
    value->value = VAVStreamTypeScreen;
    return S_OK;
}

void CAVFoundationCapture::PushSourceFrame(_CSCaptureFrame* frame)
{
    // Null is possible for a moment while a handler is being removed: the pointer is swapped first
    // and the source's callback cleared after.
    if (!m_pPushHandler) {
        return;
    }
    // Lives on this stack, and its data field points at the frame record, not at pixels; a handler
    // must take what it needs before PushFrame returns.
    MEDIA_FRAME pushed{};
    pushed.mediaType = MEDIA_KIND_VIDEO;
    pushed.frameForm = FRAME_FORM_PIXEL_BUFFER;
    pushed.encoded.data = reinterpret_cast<uint8_t*>(frame);
    m_pPushHandler->PushFrame(&pushed);
}
