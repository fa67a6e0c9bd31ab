#pragma once

#include "Lumivar/LumivarEditGraph.h"
#include "Lumivar/LumivarQueue.h"
#include "Lumivar/LumivarTimeline.h"
#include "Lumivar/LumivarVideoFrame.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVStream;
class LumivarAudioRing;
class LumivarBitmapSubtitles;
class LumivarSource;
class TranscodeDecoder;

// One run of playback from one position: a demux thread feeding bounded packet queues, and a
// picture and a sound thread that decode, run the item's edits through the same libavfilter
// graphs the conversion uses, and fill a bounded picture queue and the sound ring. A replacement
// sound has a demux thread of its own feeding the sound thread in place of the source's sound. Each seek
// makes a new session with a new id; frames carry the id so a stale one is never shown.
// Created, started, stopped and destroyed on one thread (the GUI thread); the queue and the ring
// are read there while the workers fill them.
class LumivarSession {
public:
    struct Config {
        // The edits the picture is made with (a private copy of the item, read by the workers),
        // and those of the last picture shown, used when the graph refuses `edits` (null: none).
        std::shared_ptr<const LumivarEdits> edits;
        std::shared_ptr<const LumivarEdits> lastGood;
        LumivarTimeline timeline;
        size_t startSegment = 0;
        double startSource = 0.0; // source seconds inside the start segment
        // Sound played instead of the source's, from play-timeline time 0 (null: the source's
        // own). Read by this session's threads only, while it runs.
        LumivarSource* replacementAudio = nullptr;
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
    // A stretch of one source to read: segment `segment` of the timeline, source seconds.
    struct Span {
        size_t segment = 0;
        double start = 0.0;
        double end = 0.0;
    };
    // What a decoding stage does at a segment's start, with each decoded frame (pts and `seconds`
    // in source time), at a segment's end, and while no packet comes (optional); false from a
    // step ends the stage.
    struct Stage {
        std::function<void(const PacketItem&)> begin;
        std::function<bool(AVFrame* frame, double seconds)> frame;
        std::function<bool()> end;
        std::function<bool()> idle;
    };
    // Decodes the packets of `stream` through `decoder` and `stage` until the last segment (true)
    // or a stop.
    bool runDecoder(LumivarQueue<PacketItem>& packets, TranscodeDecoder& decoder, const AVStream* stream,
                    const Stage& stage);
    template <class T> bool pushUntilStopped(LumivarQueue<T>& queue, T& item);
    // Reads `spans` of `from`: the picture stream `videoIndex` and the sound stream `audioIndex`
    // (-1: not read) into their queues, each span between a begin and an end mark. With the
    // picture, the chosen bitmap subtitle is decoded here and handed to the picture thread in
    // the begin mark.
    void demux(LumivarSource* from, int videoIndex, int audioIndex, std::vector<Span> spans);
    // Reads the subtitle stream (and the picture, for its times) from a little before `start` up
    // to it, so a subtitle already showing there is known; the source time its packets were taken
    // up to.
    double readSubtitlesBefore(LumivarSource* from, int videoIndex, LumivarBitmapSubtitles& subtitles, double start);
    void decodeVideo();
    void decodeAudio(LumivarSource* from);
    void fail(const QString& sentence);

    LumivarSource* m_source;
    Config m_config;
    const uint64_t m_id;
    std::shared_ptr<DisplaySizes> m_displays;
    bool m_hasVideo = false;
    bool m_hasAudio = false;     // the ring is filled
    bool m_sourceAudio = false;  // from the source (else from the replacement)
    int m_subtitleStreamId = -1; // the bitmap subtitle laid under the picture (the probe's id), -1 none
    QString m_subtitlePalette;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_videoDone{false};
    std::unique_ptr<LumivarQueue<PacketItem>> m_videoPackets;
    std::unique_ptr<LumivarQueue<PacketItem>> m_audioPackets;
    LumivarQueue<LumivarVideoFrame> m_frames;
    std::shared_ptr<LumivarAudioRing> m_audio;
    std::thread m_demuxThread;
    std::thread m_replacementThread;
    std::thread m_videoThread;
    std::thread m_audioThread;
    mutable std::mutex m_errorMutex;
    QString m_error;
};
