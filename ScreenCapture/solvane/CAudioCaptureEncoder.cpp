/*
 * Runs the audio worker: it pulls frames from the input, drops or trims whatever lies before the
 * current segment start, and hands the rest to EncodeAndWrite, which encodes and passes packets to
 * the output. The controlling thread reaches the worker through the atomic segment start, the
 * pause flag and the stop event. Durations of written packets add up in a total that also decides
 * when the tail after Abort is long enough.
 */
#include "solvane/CAudioCaptureEncoder.h"

#include <chrono>
#include <thread>

namespace {

// After Abort, queued audio is still encoded for this long.
constexpr uint64_t kStopTailNS = 200000000;
// Elapsed-time messages: every 0.2 s of audio, in stamp units.
constexpr int64_t kReportInterval = 2000000;

} // namespace

CAudioCaptureEncoder::CAudioCaptureEncoder(IUnknown* outer) : CCaptureBase(outer) {}

CAudioCaptureEncoder::~CAudioCaptureEncoder()
{
    // The worker runs this class's svc and uses its members, so it must be joined before they are
    // destroyed; the base destructor would be too late.
    StopThread();
}

HRESULT CAudioCaptureEncoder::Resume()
{
    // Stored before the base clears the paused flag, so the worker cannot take up frames again
    // with the old segment start.
    m_segmentStartNS.store(NowNS());
    return CCaptureBase::Resume();
}

HRESULT CAudioCaptureEncoder::SetCallback(int (*callback)(void* user, long code, long value), void* user)
{
    CCaptureBase::SetCallback(callback, user);
    return S_OK;
}

void CAudioCaptureEncoder::SendElapsed(long milliseconds)
{
    if (m_callback) {
        m_callback(m_callbackUser, CAPTURE_CALLBACK_ELAPSED, milliseconds);
    }
}

int64_t CAudioCaptureEncoder::BytesBefore(int64_t early, int rate, int channels, int bits)
{
    // Rounding to whole samples before multiplying keeps the cut on a sample boundary in every
    // channel. For early 100000 (10 ms) at 48000 Hz, 2 channels, 16 bits: 480 samples, so 2 * 480
    // * 2 = 1920 bytes.
    return int64_t(channels) * ((int64_t(rate) * early) / 10000000) * (bits / 8);
}

int CAudioCaptureEncoder::svc()
{
    CCaptureBase::svc();
    m_segmentStartNS.store(StartTimeNS());
    SendElapsed(0);
    bool first = true;
    int64_t firstStamp = 0;
    int64_t lastReport = 0;
    uint64_t stopSeenNS = 0;
    while (m_pInput) {
        if (IsPaused()) {
            if (StopRequested()) {
                break;
            }
            // Input is still taken while paused, but thrown away, so old frames do not pile up
            // until Resume.
            MEDIA_FRAME* discarded = nullptr;
            m_pInput->LockFrame(&discarded);
            if (discarded) {
                m_pInput->UnlockFrame(discarded);
            }
            m_runGate.wait(10);
            continue;
        }
        if (StopRequested()) {
            const uint64_t now = NowNS();
            if (stopSeenNS == 0) {
                stopSeenNS = now;
            }
            // Resume has moved the start time past each pause, so this is recorded time without
            // pauses, in the same 100-ns units as m_totalWritten.
            const int64_t recorded = (AbortTimeNS() - int64_t(StartTimeNS())) / 100;
            if (now - stopSeenNS >= kStopTailNS || m_totalWritten >= recorded) {
                break;
            }
        }
        MEDIA_FRAME* frame = nullptr;
        m_pInput->LockFrame(&frame);
        if (!frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto segmentStamp = int64_t(m_segmentStartNS.load() / 100);
        const bool atOrAfter = frame->pts >= segmentStamp;
        const bool spans = frame->pts < segmentStamp && frame->pts + frame->duration > segmentStamp;
        if (segmentStamp != 0 && (atOrAfter || spans)) {
            // The cut changes only this copy; UnlockFrame must get the frame as LockFrame gave it.
            MEDIA_FRAME work = *frame;
            if (spans && work.sampleRate && work.channels && work.audio.bitsPerSample) {
                const int64_t early = segmentStamp - work.pts;
                const int64_t skip =
                    BytesBefore(early, int(work.sampleRate), work.channels, int(work.audio.bitsPerSample));
                if (skip < work.audio.size) {
                    work.audio.data += skip;
                    work.audio.size -= int32_t(skip);
                    work.duration -= int32_t(early);
                }
            }
            EncodeAndWrite(&work);
            if (first) {
                first = false;
                firstStamp = work.pts;
                lastReport = work.pts;
            } else if (work.pts > lastReport + kReportInterval && m_callback) {
                SendElapsed(long((work.pts - firstStamp) / 10000));
                lastReport = work.pts;
            }
        }
        m_pInput->UnlockFrame(frame);
    }
    return 0;
}

void CAudioCaptureEncoder::EncodeAndWrite(MEDIA_FRAME* frame)
{
    MEDIA_FRAME* packet = nullptr;
    int* sizes = nullptr;
    if (m_pEncoderInfo && m_pEncoderInfo->encode && m_hEncoder) {
        if (m_pEncoderInfo->encode(m_hEncoder, frame, &packet, &sizes) < 0) {
            packet = nullptr;
        }
    } else if (m_encoderCodec == FourCC::PCM) {
        packet = frame;
    }
    if (!packet) {
        return;
    }
    if (!m_extradataSent) {
        if (ExtraDataIncomplete()) {
            CreateExtraData();
        }
        if (m_pOutput && m_pExtradata) {
            m_pOutput->SetExtradata(m_pExtradata);
        }
        m_extradataSent = true;
    }
    if (m_pOutput) {
        m_pOutput->WriteFrame(packet, sizes);
    }
    // Counted even without an output, since svc compares this total with the recorded time.
    m_totalWritten += packet->duration;
}
