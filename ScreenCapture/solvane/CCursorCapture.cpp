/*
 * Passes a video stream through and writes mouse records beside it, stamped to match the video
 * frames. The worker in svc reads records from the mouse input and merges them into one pending
 * record; LockFrame or PushFrame, called for each video frame, sends that record to the cursor
 * output through WritePending. m_recordMutex guards the pending record and the output between the
 * two sides. The inputs must be set before Init, which starts them, and Close ends the worker
 * before it lets go of the mouse input.
 */
#include "solvane/CCursorCapture.h"

#include "Scribbal/QVLogEx.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// Byte offsets in a mouse record: a 32-bit button at 8, four 32-bit image values from 16 to 31, a
// 32-bit image size at 32 and a 64-bit image address at 36, which ends at 44.
constexpr std::size_t kButtonOffset = 8;
constexpr std::size_t kImageValuesOffset = 16;
constexpr std::size_t kImageSizeOffset = 32;
constexpr std::size_t kImageAddressOffset = 36;

// Copies bytes because the address at offset 36 is not aligned for a 64-bit read. The offset is
// not checked against the record, so callers test its size first.
template <typename T> T readAt(const uint8_t* bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <typename T> void writeAt(uint8_t* bytes, std::size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

} // namespace

CCursorCapture::CCursorCapture(IUnknown* outer) : CCaptureBase(outer)
{
    m_cursorSetting.encodeType = MEDIA_KIND_EVENT;
    m_cursorSetting.codec = FourCC::Mouse;
    // The base version is named explicitly, because this class's own SetEncodeSetting ignores its
    // argument.
    CCaptureBase::SetEncodeSetting(&m_cursorSetting);
}

CCursorCapture::~CCursorCapture()
{
    // The thread has to end first, as svc uses m_pMouse without holding a reference of its own.
    StopThread();
    for (IUnknown* held : {static_cast<IUnknown*>(m_pVideo), static_cast<IUnknown*>(m_pMouse),
                           static_cast<IUnknown*>(m_pCursorOutput)}) {
        if (held) {
            held->Release();
        }
    }
}

HRESULT CCursorCapture::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    if (out && iid == uuidof_class<ICaptureStreamPushFrameHandler>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamPushFrameHandler*>(this), out);
    }
    if (out && iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
    }
    return CCaptureBase::NonDelegatingQueryInterface(iid, out);
}

HRESULT CCursorCapture::SetInputStream(ICaptureStreamEx* stream)
{
    if (!stream) {
        return E_FAIL;
    }
    StreamInfo info = PreparedStreamInfo();
    stream->GetStreamInfo(&info);
    ICaptureStreamEx** slot = nullptr;
    // The stream's own description decides its place, so video and mouse can be set in either
    // order. Any other kind is refused before a reference is taken.
    if (info.mediaType == MEDIA_KIND_VIDEO) {
        slot = &m_pVideo;
    } else if (info.mediaType == MEDIA_KIND_EVENT && info.fourcc == FourCC::Mouse) {
        slot = &m_pMouse;
    } else {
        return E_FAIL;
    }
    // Referenced before the old stream is released, so setting the same one again does not destroy
    // it.
    stream->AddRef();
    std::lock_guard lock(m_inputMutex);
    if (*slot) {
        (*slot)->Release();
    }
    *slot = stream;
    return S_OK;
}

HRESULT CCursorCapture::GetInputStream(ICaptureStreamEx**)
{
    return S_FALSE;
}

HRESULT CCursorCapture::SetOutputStream(ICaptureESStream* stream)
{
    if (stream) {
        stream->AddRef();
    }
    // WritePending uses the output under this mutex, so the old one cannot be released in the
    // middle of a write. Null is accepted and detaches the output; records then keep merging until
    // a new one is set.
    std::lock_guard lock(m_recordMutex);
    if (m_pCursorOutput) {
        m_pCursorOutput->Release();
    }
    m_pCursorOutput = stream;
    return S_OK;
}

HRESULT CCursorCapture::SetEncodeSetting(_StreamEncodeSetting*)
{
    // Accepts the call but changes nothing: the setting made in the constructor stays in force.
    return S_OK;
}

HRESULT CCursorCapture::GetEncodeSetting(_StreamEncodeSetting* setting)
{
    if (!setting) {
        return E_POINTER;
    }
    std::memcpy(setting, &m_cursorSetting, sizeof m_cursorSetting);
    return S_OK;
}

HRESULT CCursorCapture::Init()
{
    CCaptureBase::Init();
    if (m_pMouse) {
        m_pMouse->Start();
    }
    if (m_pVideo) {
        m_pVideo->Start();
    }
    // Frees the data of an earlier Init before the pointer is replaced. If the allocation fails,
    // the pointer is null and Init still answers S_OK.
    DestroyExtraData();
    m_pExtradata = new (std::nothrow) _EncoderExtradata{};
    if (m_pExtradata) {
        m_pExtradata->recordType = m_recordType;
    }
    return S_OK;
}

HRESULT CCursorCapture::Start()
{
    return CCaptureBase::Start();
}

HRESULT CCursorCapture::Close()
{
    ICaptureStreamControl* control = nullptr;
    if (m_pMouse &&
        SUCCEEDED(m_pMouse->QueryInterface(uuidof_class<ICaptureStreamControl>::get_guid(),
                                           reinterpret_cast<void**>(&control))) &&
        control) {
        // svc may be inside the mouse input's LockFrame, and leaves its loop when that call no
        // longer answers S_OK. So the input is told to stop before StopThread, and is released
        // after it.
        control->Control(CAPTURE_CONTROL_STOP, nullptr);
        control->Release();
    }
    StopThread();
    std::lock_guard lock(m_inputMutex);
    if (m_pMouse) {
        m_pMouse->Release();
        m_pMouse = nullptr;
    }
    return S_OK;
}

HRESULT CCursorCapture::LockFrame(MEDIA_FRAME** frame)
{
    if (!m_pVideo) {
        return E_FAIL;
    }
    // Taken before the video lock, which may block, so the stamp marks when the frame was asked
    // for and leaves out the wait.
    const int64_t stamp = ElapsedStamp();
    m_pVideo->LockFrame(frame);
    WritePending(stamp);
    // Answers S_OK whatever the video input answered, so the caller has to look at the frame
    // pointer.
    return S_OK;
}

HRESULT CCursorCapture::UnlockFrame(MEDIA_FRAME* frame)
{
    return m_pVideo ? m_pVideo->UnlockFrame(frame) : E_FAIL;
}

HRESULT CCursorCapture::GetStreamInfo(StreamInfo* info)
{
    return m_pVideo ? m_pVideo->GetStreamInfo(info) : E_FAIL;
}

HRESULT CCursorCapture::EnablePushMode()
{
    m_pushMode.store(1);
    return S_OK;
}

HRESULT CCursorCapture::PushFrame(MEDIA_FRAME* frame)
{
    if (frame) {
        // A pushed frame brings its own time, which is used in place of the elapsed time. The
        // frame is not kept after the call.
        WritePending(frame->pts);
    }
    return S_OK;
}

HRESULT CCursorCapture::SetNextPushFrameHandler(ICaptureStreamPushFrameHandler*)
{
    return S_OK;
}

HRESULT CCursorCapture::Control(int code, void* value)
{
    // Just the stop goes on, and just to the video input; the mouse input gets its stop in Close.
    if (code == CAPTURE_CONTROL_STOP && m_pVideo) {
        ICaptureStreamControl* control = nullptr;
        if (SUCCEEDED(m_pVideo->QueryInterface(uuidof_class<ICaptureStreamControl>::get_guid(),
                                               reinterpret_cast<void**>(&control))) &&
            control) {
            control->Control(code, value);
            control->Release();
        }
    }
    return S_OK;
}

int CCursorCapture::svc()
{
    CCaptureBase::svc();
    while (!StopRequested()) {
        ICaptureStreamEx* mouse = m_pMouse;
        if (!mouse) {
            break;
        }
        MEDIA_FRAME* record = nullptr;
        const HRESULT result = mouse->LockFrame(&record);
        if (result != S_OK) {
            // A failing lock may still have delivered a record, which is given back before the
            // loop ends.
            if (record) {
                mouse->UnlockFrame(record);
            }
            break;
        }
        if (!record) {
            // No record yet: the short sleep keeps the loop from using a whole processor core.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        {
            // Held for the merge alone, not while waiting for the mouse, so a quiet mouse does not
            // delay the video side in WritePending.
            std::lock_guard lock(m_recordMutex);
            AcceptRecord(*record);
        }
        mouse->UnlockFrame(record);
    }
    return 0;
}

void CCursorCapture::GrowPending(std::size_t bytes)
{
    if (bytes > m_pendingBuffer.size()) {
        // The extra 1024 bytes save a new allocation for slightly larger records: a buffer of 4096
        // asked for 5000 grows to 6024. It does not shrink.
        m_pendingBuffer.resize(bytes + 1024, 0);
    }
    // Set on each call, because a resize may move the buffer.
    m_pending.encoded.data = m_pendingBuffer.data();
    m_pending.encoded.bufferSize = int32_t(m_pendingBuffer.size());
}

void CCursorCapture::AcceptRecord(const MEDIA_FRAME& record)
{
    const uint8_t* bytes = record.encoded.data;
    const int32_t size = record.encoded.size;
    if (!bytes || size <= 0) {
        return;
    }
    // Until the first usable record arrives, m_pendingMade stays false and WritePending writes
    // nothing.
    if (!m_pendingMade) {
        m_pendingBuffer.assign(std::size_t(kInitialBufferBytes), 0);
        m_image.reserve(std::size_t(kInitialBufferBytes));
        m_pending = MEDIA_FRAME{};
        m_pending.mediaType = MEDIA_KIND_EVENT;
        GrowPending(0);
        m_imageSize = 0;
        m_button = 0;
        m_pendingMade = true;
    }
    // The size is tested first, since a shorter record has no address field to read.
    if (size >= kHeaderBytes && readAt<uint64_t>(bytes, kImageAddressOffset) != 0) {
        const auto imageSize = readAt<int32_t>(bytes, kImageSizeOffset);
        const auto* image = reinterpret_cast<const uint8_t*>(readAt<uint64_t>(bytes, kImageAddressOffset));
        if (imageSize <= 0 || imageSize > kMaxImageBytes) {
            QVLogEx(L"[CCursorCapture] Cursor image of %d bytes dropped (at most %d)", imageSize, kMaxImageBytes);
        } else {
            // The address points to memory outside the record, so the image is copied while the
            // record is still locked. An image of a refused size leaves the one kept earlier in
            // place.
            m_image.assign(image, image + imageSize);
            for (std::size_t i = 0; i < 4; ++i) {
                m_imageValues[i] = readAt<uint32_t>(bytes, kImageValuesOffset + 4 * i);
            }
            m_imageSize = imageSize;
        }
    }
    if (size >= int32_t(kButtonOffset + 4)) {
        const auto button = readAt<int32_t>(bytes, kButtonOffset);
        // A 0 does not clear a kept button: a press followed by a plain move before the next video
        // frame is still written as a press.
        if (button != 0) {
            m_button = button;
        }
    }
    // At least a full header, even for a shorter record, because WritePending clears fields at
    // fixed offsets. With an image kept, its bytes need room behind the header as well.
    std::size_t needed = std::max<std::size_t>(std::size_t(size), kHeaderBytes);
    if (m_imageSize > 0) {
        needed = std::max(needed, std::size_t(kHeaderBytes) + std::size_t(m_imageSize));
    }
    GrowPending(needed);
    // The newest record replaces the older one; the kept image and button are then laid over it,
    // so neither is lost when several records fall between two video frames.
    std::memcpy(m_pendingBuffer.data(), bytes, std::size_t(size));
    m_pending.encoded.size = size;
    uint8_t* pending = m_pendingBuffer.data();
    if (m_imageSize > 0) {
        for (std::size_t i = 0; i < 4; ++i) {
            writeAt(pending, kImageValuesOffset + 4 * i, m_imageValues[i]);
        }
        writeAt(pending, kImageSizeOffset, m_imageSize);
        // Points to the copy in m_image and not to the sender's memory. It is written anew each
        // time, because assigning a larger image may move that buffer.
        writeAt(pending, kImageAddressOffset, uint64_t(reinterpret_cast<uintptr_t>(m_image.data())));
        std::memcpy(pending + kHeaderBytes, m_image.data(), std::size_t(m_imageSize));
        m_pending.encoded.size = m_imageSize + kHeaderBytes;
    }
    if (m_button != 0) {
        writeAt(pending, kButtonOffset, m_button);
    }
}

void CCursorCapture::WritePending(int64_t stamp)
{
    std::lock_guard lock(m_recordMutex);
    if (!m_pendingMade || !m_pCursorOutput) {
        return;
    }
    // Both stamps are equal, as the record is shown at the time it is decoded.
    m_pending.pts = stamp;
    m_pending.dts = stamp;
    m_pCursorOutput->WriteFrame(&m_pending, nullptr);
    uint8_t* pending = m_pendingBuffer.data();
    // Button and image go out once. The rest of the record stays, so the next video frame repeats
    // it without them if the mouse has sent nothing new.
    writeAt(pending, kButtonOffset, int32_t(0));
    for (std::size_t i = 0; i < 4; ++i) {
        writeAt(pending, kImageValuesOffset + 4 * i, uint32_t(0));
    }
    writeAt(pending, kImageSizeOffset, int32_t(0));
    writeAt(pending, kImageAddressOffset, uint64_t(0));
    m_imageSize = 0;
    m_button = 0;
}
