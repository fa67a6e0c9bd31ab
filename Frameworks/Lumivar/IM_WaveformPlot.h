#pragma once

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class IM_MediaItem;

// The sound outline of an item for the trim timeline: its selected sound track decoded once on a
// worker, mixed down to mono at a low rate, kept as one byte per 10 ms holding that slice's peak
// (0 silence .. 255 full scale). Shared by the clip and the track views. GUI thread, except the
// worker it owns.
class IM_WaveformPlot {
public:
    static constexpr int kBytesPerSecond = 100;

    explicit IM_WaveformPlot(std::shared_ptr<IM_MediaItem> item);
    ~IM_WaveformPlot(); // cancels and joins the worker
    IM_WaveformPlot(const IM_WaveformPlot&) = delete;
    IM_WaveformPlot& operator=(const IM_WaveformPlot&) = delete;

    // Starts decoding (once; later calls do nothing).
    void start();
    // All bytes are there (false also while a failed decode left nothing).
    bool isReady() const { return m_ready.load(); }
    // The bytes from `startSeconds` to `endSeconds` of the source; empty until ready.
    QByteArray getAudioSampleData(double startSeconds, double endSeconds) const;

private:
    void decode();

    std::shared_ptr<const IM_MediaItem> m_item; // a copy, read by the worker
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_ready{false};
    bool m_started = false;
    mutable std::mutex m_mutex;
    QByteArray m_peaks;
    std::thread m_worker;
};
