#pragma once

#include "Lumivar/LumivarQueue.h"
#include "Lumivar/LumivarTimeline.h"
#include "Lumivar/LumivarVideoFrame.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class IM_MediaItem;
struct AVCodecContext;
struct AVFrame;
struct AVStream;
class LumivarAudioRing;
class LumivarSource;

// One run of playback from one position: a demux thread feeding bounded packet queues, and a
// picture and a sound thread that decode, run the item's edits through the same libavfilter
// graphs the conversion uses, and fill a bounded picture queue and the sound ring. Each seek
// makes a new session with a new id; frames carry the id so a stale one is never shown.
// Created, started, stopped and destroyed on one thread (the GUI thread); the queue and the ring
// are read there while the workers fill them.
class LumivarSession {
public:
    struct Config {
        std::shared_ptr<const IM_MediaItem> item; // a private copy, read by the workers
        LumivarTimeline timeline;
        size_t startSegment = 0;
        double startSource = 0.0;                 // source seconds inside the start segment
        QSize outputSize;                         // the edited picture
        std::shared_ptr<const AVFrame> watermark; // laid over the edited picture at `watermarkAt`
        QPoint watermarkAt;
        // Filters after the edits that only the player's view shows (the VR turn); empty: none.
        QString viewFilter;
        bool dual = false; // also make the upright source picture
        bool video = true;
        bool audio = true;
        int sampleRate = 48000;
        int channels = 2;
        QString sampleFormat = QStringLiteral("s16");
        QString channelLayout = QStringLiteral("stereo");
    };

    // Sizes of the views the pictures are scaled for; written by the GUI thread at any time.
    struct DisplaySizes {
        std::mutex mutex;
        QSize output;
        QSize original;
    };

    LumivarSession(LumivarSource* source, Config config, uint64_t id, std::shared_ptr<DisplaySizes> displays);
    ~LumivarSession(); // stops and joins
    LumivarSession(const LumivarSession&) = delete;
    LumivarSession& operator=(const LumivarSession&) = delete;

    void start();
    // Raises the stop flag, wakes every wait and joins the threads.
    void stop();

    uint64_t id() const { return m_id; }
    const Config& config() const { return m_config; }
    bool hasVideo() const { return m_hasVideo; }
    bool hasAudio() const { return m_hasAudio; }
    LumivarQueue<LumivarVideoFrame>& frames() { return m_frames; }
    std::shared_ptr<LumivarAudioRing> audio() const { return m_audio; }
    // The picture thread has put its last frame into the queue.
    bool videoFinished() const { return m_videoDone.load(); }
    // The first failure of a stage, as a sentence; empty when none.
    QString error() const;

private:
    struct PacketItem;
    // What a decoding stage does at a segment's start, with each decoded frame (pts and `seconds`
    // in source time) and at a segment's end; false from a step ends the stage.
    struct Stage {
        std::function<void(const PacketItem&)> begin;
        std::function<bool(AVFrame* frame, double seconds)> frame;
        std::function<bool()> end;
    };
    // Decodes the packets of one stream through `stage` until the last segment (true) or a stop.
    bool runDecoder(LumivarQueue<PacketItem>& packets, AVCodecContext* decoder, const AVStream* stream,
                    const Stage& stage);
    template <class T> bool pushUntilStopped(LumivarQueue<T>& queue, T& item);
    void demux();
    void decodeVideo();
    void decodeAudio();
    void fail(const QString& sentence);

    LumivarSource* m_source;
    Config m_config;
    const uint64_t m_id;
    std::shared_ptr<DisplaySizes> m_displays;
    bool m_hasVideo = false;
    bool m_hasAudio = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_videoDone{false};
    std::unique_ptr<LumivarQueue<PacketItem>> m_videoPackets;
    std::unique_ptr<LumivarQueue<PacketItem>> m_audioPackets;
    LumivarQueue<LumivarVideoFrame> m_frames;
    std::shared_ptr<LumivarAudioRing> m_audio;
    std::thread m_demuxThread;
    std::thread m_videoThread;
    std::thread m_audioThread;
    mutable std::mutex m_errorMutex;
    QString m_error;
};
