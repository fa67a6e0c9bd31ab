#pragma once

#include "ComSupport/CCritical.h"
#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "solvane/CCaptureBase.h"
#include "solvane/MediaFrames.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The video encode filter: turns the frames of one video source into the packets of its
// elementary stream.
//
// - Pull mode: the worker takes a frame from the input at every point of a fixed grid of the
//   encode setting's frame rate (absolute deadlines; a lag of more than 100 ms re-bases the grid
//   on the current time), encodes it and writes the packets.
// - Push mode (EnablePushMode): the source hands frames to PushFrame on its own delivery thread.
// - Constructed for push ("UREG"): pushed frames are written unencoded.
// - "MJPG": camera JPEG frames are written as they are; "FJPG": JPEG is made from 32-bit RGB frames.
//
// Packets are stamped from a queue of the stamps of the frames handed to the encoder, so they keep
// the frames' order, and one packet is always held back: the drain at the end writes it with the
// recording's last duration. The callback (engine messages 0x11000, elapsed milliseconds) runs on
// the thread that produces the message: the worker, or the source's thread in push mode.
class CVideoCaptureEncoder : public CCaptureBase, public ICaptureStreamPushFrameHandler {
public:
    DECLARE_IUNKNOWN

    // `constructedForPush` 1 makes a "UREG" filter: no worker, no encoder.
    explicit CVideoCaptureEncoder(signed char constructedForPush, IUnknown* outer = nullptr);

    // ICaptureStreamPushFrameHandler, then what CCaptureBase answers.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // 0 once initialised. A failure of the base's Init answers 1 and leaves no worker.
    HRESULT Init() override;
    HRESULT Start() override;
    // Ends the worker (which drains on its way out); in push mode drains under the push lock; a
    // pushed frame afterwards gets 0x80000008.
    HRESULT Close() override;
    // With a codec other than 0 and "UREG": stores the callback and answers 0; else 1.
    HRESULT SetCallback(int (*callback)(void* user, long code, long value), void* user) override;

    HRESULT EnablePushMode() override;
    // Before Start or after Close: 0x80000008. While paused: dropped, 0. The frame is borrowed for
    // the call; it is stamped and handed to the next handler (inside the push lock) before encoding.
    HRESULT PushFrame(MEDIA_FRAME* frame) override;
    HRESULT SetNextPushFrameHandler(ICaptureStreamPushFrameHandler* next) override;

    int svc() override;

    // Load figures are not measured: 0.
    int GetCPUPersent();

    // The JPEG quality "FJPG" compresses at (85; 95 for quality 2, 42 for quality 1).
    int JpegQuality() const { return m_jpegQuality; }

protected:
    ~CVideoCaptureEncoder() override;

    void OnResumed(uint64_t pauseNS) override;

private:
    // An encoded packet copied for the packet queue, owning its data.
    struct QueuedPacket {
        MEDIA_FRAME frame{};
        std::unique_ptr<uint8_t[]> data;
    };

    void PullEncodedFrame();
    void PullCameraJpeg();
    void PullRgbToJpeg();
    // The input's frame, locked; without one the input is unlocked, the grid moves one interval on
    // and the worker sleeps until it, and null is answered.
    MEDIA_FRAME* LockInputFrame();
    // An owned copy of an encoded packet with both stamps set and duration 0.
    static QueuedPacket CopyPacket(const MEDIA_FRAME& packet, int64_t stamp);
    // The stamp of the frame pulled now: 0 for the first, else the pacing time on the time line.
    int64_t NextPullStamp();
    // Encodes with the stamp already queued; a frame the encoder refuses gives back its stamp.
    void EncodeQueued(MEDIA_FRAME* frame);
    // Stamps a packet from the queue, writes the one held back and holds this one back.
    void HandlePacket(MEDIA_FRAME* packet);
    void drainFrames();
    void WritePacket(QueuedPacket& packet);
    void SendElapsed(long milliseconds);
    void ApplyPacingShift();

    MediaFramePtr m_heldFrame;
    std::deque<int64_t> m_stampQueue;
    std::deque<QueuedPacket> m_packetQueue;
    std::atomic<int32_t> m_pushMode{0};
    int32_t m_initialised = 0;
    int32_t m_closed = 0;
    std::atomic<int32_t> m_started{0};
    uint64_t m_pacingNS = 0;
    int64_t m_lastStamp = 0;
    const signed char m_constructedForPush;
    ICaptureStreamPushFrameHandler* m_pNextHandler = nullptr;
    std::vector<uint8_t> m_jpegSource; // the RGB pixels of the frame being compressed
    void* m_jpegHandle = nullptr;
    int m_jpegPixelFormat;
    int m_jpegQuality = 85;
    int32_t m_copyMode = 0;
    uint64_t m_intervalNS = 0;
    int32_t m_firstFrame = 1;
    uint64_t m_lastReportNS = 0;
    int64_t m_lastPushReport = -1;
    // Pause lengths not yet added to the pacing time (under m_timeMutex).
    uint64_t m_pendingPacingShiftNS = 0;
    CCritical m_pushMutex;
};
