#pragma once

// Synthetic audio for the capture tests: a tone source, and a measure of a tone in samples.

#include "ComSupport/CUnknown.h"
#include "ComSupport/IAudioVolumeSetting.h"
#include "ComSupport/ICaptureStreamEx.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

// An audio source of 16-bit interleaved PCM: each LockFrame makes the next `frameSamples` samples
// of a sine of `frequency` Hz (0: silence) and `amplitude`, the phase carried on from frame to
// frame; every channel carries the same signal. Stamps start at `firstStamp` (100 ns) and move on
// by each frame's length, which is also its duration unless `zeroDuration`.
class TestAudioSource : public scombase::CUnknown, public ICaptureStreamEx, public IAudioVolumeSetting {
public:
    DECLARE_IUNKNOWN

    struct Config {
        int sampleRate = 44100;
        int channels = 2;
        int frameSamples = 1024;
        double frequency = 0;
        double amplitude = 8000;
        int64_t firstStamp = 0;
        int availableFrames = -1; // no frame after this many; -1 without end
        bool zeroDuration = false;
        int32_t mediaType = 3;
        // Frame n is given only once n frame lengths of real time have passed since Start, as a
        // device would.
        bool realTime = false;
    };

    explicit TestAudioSource(Config config);

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    HRESULT Init() override;
    HRESULT Start() override;
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;
    HRESULT SetVolume(float volume) override;

    // Changes the format of the frames made from now on (and what GetStreamInfo answers).
    void setFormat(int sampleRate, int channels, double frequency);

    IUnknown* asUnknown() { return static_cast<ICaptureStreamEx*>(this); }
    int framesGiven() const { return m_given.load(); }
    int unlocks() const { return m_unlocks.load(); }
    int starts() const { return m_starts.load(); }
    float volume() const { return m_volume.load(); }

private:
    std::mutex m_mutex;
    Config m_config;
    MEDIA_FRAME m_frame{};
    std::vector<int16_t> m_samples;
    int64_t m_sampleIndex = 0;
    int64_t m_stamp = 0;
    std::atomic<int> m_given{0};
    std::atomic<int> m_unlocks{0};
    std::atomic<int> m_starts{0};
    std::atomic<float> m_volume{-1.f};
    std::chrono::steady_clock::time_point m_startTime = std::chrono::steady_clock::now();
};

// The power of `frequency` in `samples` (one channel, `rate` Hz), by the Goertzel recurrence,
// normalised by the sample count squared.
double tonePower(const std::vector<double>& samples, int rate, double frequency);

struct RecordedPacket;

// Decodes the AAC packets an audio filter wrote (each record holding the packets its size list
// names, back to back) with libavcodec: channel `channel` of the decoded audio, and its rate.
std::vector<double> decodeAac(const std::vector<RecordedPacket>& packets, const std::vector<uint8_t>& config,
                              int channel, int* rate);

// Channel `channel` of interleaved 16-bit samples.
std::vector<double> channelOf(const int16_t* samples, std::size_t count, int channels, int channel);
