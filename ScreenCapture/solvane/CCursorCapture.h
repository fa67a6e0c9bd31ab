#pragma once

#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "solvane/CCaptureBase.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The mouse filter ("mice"): collects the records of the mouse source on its own thread and writes
// the latest one each time a video frame passes through it (as the video filter's frame source, or
// pushed to it), stamped with that frame's time. A written record carries the last non-zero
// button state since the previous video frame, and the cursor image only when it changed.
//
// Mouse record: 32-bit button state at byte 8; four 32-bit cursor-image values at 16 to 28; 32-bit
// image size at 32; 64-bit image address at 36 (non-zero when the record brings a new image); a
// 44-byte header. A record written with a remembered image has the image bytes right after its
// header, its size image size + 44, and the filter's copy of the image at the address.
//
// Threads: its own thread (mouse records), the video filter's or the push source's thread
// (LockFrame, PushFrame) and the controlling thread; the record mutex orders them.
class CCursorCapture : public CCaptureBase,
                       public ICaptureStreamEx,
                       public ICaptureStreamPushFrameHandler,
                       public ICaptureStreamControl {
public:
    DECLARE_IUNKNOWN

    static constexpr int kHeaderBytes = 44;
    static constexpr int kInitialBufferBytes = 1024 * 1024;
    // A cursor image above this size is dropped.
    static constexpr int kMaxImageBytes = 16 * 1024 * 1024;

    explicit CCursorCapture(IUnknown* outer = nullptr);

    // IEncodeFilter, ICaptureStreamEx, ICaptureStreamPushFrameHandler, ICaptureStreamControl, then
    // IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // A video source (kind 2) or the mouse source (kind 0, "mice"), each kept with a reference: 0,
    // else 0x80000008.
    HRESULT SetInputStream(ICaptureStreamEx* stream) override;
    // Hands out nothing: 1.
    HRESULT GetInputStream(ICaptureStreamEx** stream) override;
    HRESULT SetOutputStream(ICaptureESStream* stream) override;
    // Ignored: 0.
    HRESULT SetEncodeSetting(_StreamEncodeSetting* setting) override;
    // Zero but encode type 0 and codec "mice".
    HRESULT GetEncodeSetting(_StreamEncodeSetting* setting) override;
    // Starts the thread (waiting for Start) and the inputs; an empty codec configuration: 0.
    HRESULT Init() override;
    HRESULT Start() override;
    // Stops the mouse source, ends the thread and lets the mouse source go: 0.
    HRESULT Close() override;

    // As the video filter's frame source: the video input's frame, after writing the pending mouse
    // record stamped now. 0x80000008 without a video input.
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;

    HRESULT EnablePushMode() override;
    // Writes the pending mouse record with the frame's presentation stamp: 0.
    HRESULT PushFrame(MEDIA_FRAME* frame) override;
    // Ignored: 0.
    HRESULT SetNextPushFrameHandler(ICaptureStreamPushFrameHandler* next) override;

    // Code 1 goes on to the video input; every code answers 0.
    HRESULT Control(int code, void* value) override;

    int svc() override;

protected:
    ~CCursorCapture() override;

private:
    // Folds one mouse record into the pending record; with the record mutex held.
    void AcceptRecord(const MEDIA_FRAME& record);
    void WritePending(int64_t stamp);
    void GrowPending(std::size_t bytes);

    ICaptureStreamEx* m_pVideo = nullptr;
    ICaptureStreamEx* m_pMouse = nullptr;
    ICaptureESStream* m_pCursorOutput = nullptr;
    _StreamEncodeSetting m_cursorSetting{};
    std::mutex m_recordMutex;
    std::mutex m_inputMutex; // the inputs against Close
    bool m_pendingMade = false;
    MEDIA_FRAME m_pending{};
    std::vector<uint8_t> m_pendingBuffer;
    uint32_t m_imageValues[4] = {};
    int32_t m_imageSize = 0;
    std::vector<uint8_t> m_image;
    int32_t m_button = 0;
    std::atomic<int32_t> m_pushMode{0};
};
