/*
 * Hands a fixed set of audio frames round between a producer and a consumer. The producer takes an
 * empty frame, fills it and puts it on the filled list; LockFrame takes it off for the consumer
 * and UnlockFrame gives it back. Frames are allocated in Init alone, so when the consumer lags,
 * the producer runs out of empty frames instead of using more memory.
 */
#include "timbrix/CCaptureBase.h"

#include "ComSupport/CaptureCodes.h"

namespace timbrix {

CCaptureBase::CCaptureBase(int bytesPerFrame) : m_bufferSize(bytesPerFrame > 0 ? bytesPerFrame : 0) {}

CCaptureBase::~CCaptureBase()
{
    Uninit();
}

void CCaptureBase::Init()
{
    std::scoped_lock lock(m_filledMutex, m_emptyMutex);
    if (!m_frames.empty()) {
        return;
    }
    m_frames.reserve(kFrameCount);
    for (int i = 0; i < kFrameCount; ++i) {
        auto entry = std::make_unique<PoolFrame>();
        entry->buffer = std::make_unique<uint8_t[]>(std::size_t(m_bufferSize));
        entry->frame.mediaType = MEDIA_KIND_AUDIO;
        // The buffer is a heap block of its own, so this pointer stays valid when the entry moves
        // into m_frames.
        entry->frame.audio.data = entry->buffer.get();
        entry->frame.audio.capacity = m_bufferSize;
        m_empty.push_back(&entry->frame);
        m_frames.push_back(std::move(entry));
    }
}

void CCaptureBase::Uninit()
{
    std::scoped_lock lock(m_filledMutex, m_emptyMutex);
    // The lists hold raw pointers into m_frames, so they are emptied before the frames go.
    m_filled.clear();
    m_empty.clear();
    m_frames.clear();
}

MEDIA_FRAME* CCaptureBase::GetEmptyFrame()
{
    std::lock_guard lock(m_emptyMutex);
    if (m_empty.empty()) {
        return nullptr;
    }
    MEDIA_FRAME* frame = m_empty.front();
    m_empty.pop_front();
    return frame;
}

void CCaptureBase::PutEmptyFrame(MEDIA_FRAME* frame)
{
    if (frame) {
        std::lock_guard lock(m_emptyMutex);
        m_empty.push_back(frame);
    }
}

MEDIA_FRAME* CCaptureBase::GetFrame()
{
    std::lock_guard lock(m_filledMutex);
    if (m_filled.empty()) {
        return nullptr;
    }
    MEDIA_FRAME* frame = m_filled.front();
    m_filled.pop_front();
    return frame;
}

void CCaptureBase::PutFrame(MEDIA_FRAME* frame)
{
    if (frame) {
        std::lock_guard lock(m_filledMutex);
        m_filled.push_back(frame);
    }
}

HRESULT CCaptureBase::LockFrame(MEDIA_FRAME** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = GetFrame();
    return S_OK;
}

HRESULT CCaptureBase::UnlockFrame(MEDIA_FRAME* frame)
{
    PutEmptyFrame(frame);
    return S_OK;
}

} // namespace timbrix
