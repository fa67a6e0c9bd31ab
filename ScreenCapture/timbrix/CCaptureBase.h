#pragma once

#include "ComSupport/ComTypes.h"
#include "ComSupport/MEDIA_FRAME.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace timbrix {

// The frame pool of the mixer and the click source (unrelated to libsolvane's encode filter base of
// the same name): 256 audio frames (kind 3) made once by Init, each with a buffer of the given size
// whose capacity is in the frame's audio.capacity. Frames move between an empty and a filled list,
// first in, first out; each list changes only under its own mutex, so a producer thread and a
// consumer thread may use the pool at once. A take from an empty list answers null.
class CCaptureBase {
public:
    static constexpr int kFrameCount = 256;

    explicit CCaptureBase(int bytesPerFrame);
    ~CCaptureBase();
    CCaptureBase(const CCaptureBase&) = delete;
    CCaptureBase& operator=(const CCaptureBase&) = delete;

    // Makes the frames, all on the empty list; nothing when they exist already.
    void Init();
    // Frees every frame and buffer; frames handed out before become invalid.
    void Uninit();

    MEDIA_FRAME* GetEmptyFrame();
    void PutEmptyFrame(MEDIA_FRAME* frame);
    MEDIA_FRAME* GetFrame();
    void PutFrame(MEDIA_FRAME* frame);

    // A source's LockFrame and UnlockFrame over the pool: the oldest filled frame (or null) / back
    // to the empty list; 0, or 0x80000005 for a null `frame`.
    HRESULT LockFrame(MEDIA_FRAME** frame);
    HRESULT UnlockFrame(MEDIA_FRAME* frame);

    int BufferSize() const { return m_bufferSize; }

private:
    struct PoolFrame {
        MEDIA_FRAME frame{};
        std::unique_ptr<uint8_t[]> buffer;
    };

    std::mutex m_filledMutex;
    std::mutex m_emptyMutex;
    std::deque<MEDIA_FRAME*> m_filled;
    std::deque<MEDIA_FRAME*> m_empty;
    const int m_bufferSize;
    std::vector<std::unique_ptr<PoolFrame>> m_frames; // changed only by Init and Uninit
};

} // namespace timbrix
