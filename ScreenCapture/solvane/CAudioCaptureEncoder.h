#pragma once

#include "solvane/CCaptureBase.h"

#include <cstdint>

// The audio encode filter: encodes the frames of one audio source (usually the mixer) through the
// encoder of the setting's codec ("AAC ", "MP3 "), or writes them as they are for "PCM ". Audio
// from before the start or the last Resume is cut away, to the byte. Sends 0x11000 with the
// elapsed milliseconds at the start and every 0.2 s of audio; after Abort it goes on encoding
// queued audio for at most 200 ms, or until it has written as much as was recorded.
//
// Threads: as CCaptureBase; the callback runs on the filter's worker.
class CAudioCaptureEncoder : public CCaptureBase {
public:
    explicit CAudioCaptureEncoder(IUnknown* outer = nullptr);

    // The segment start moves to now, then the base's Resume.
    HRESULT Resume() override;
    // Stores both: 0.
    HRESULT SetCallback(int (*callback)(void* user, long code, long value), void* user) override;

    int svc() override;

    // The bytes to cut from the front of a frame of `rate`, `channels`, `bits` that begins
    // `early` stamp units (100 ns) before the segment start.
    static int64_t BytesBefore(int64_t early, int rate, int channels, int bits);

protected:
    ~CAudioCaptureEncoder() override;

private:
    // Encodes one frame (already cut) and writes what comes out.
    void EncodeAndWrite(MEDIA_FRAME* frame);
    void SendElapsed(long milliseconds);

    std::atomic<uint64_t> m_segmentStartNS{0};
    int64_t m_totalWritten = 0; // stamp units
    bool m_extradataSent = false;
};
