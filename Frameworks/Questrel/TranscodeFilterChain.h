#pragma once

#include "ComSupport/CHandle.h"

#include <QString>

#include <memory>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

struct AVFilterContext;
struct AVFilterGraph;

// One libavfilter graph of a section (or of the whole job, for replacement audio): a buffer source
// fed with decoded frames, or a generator (black picture, silence), the section's chain, and a sink
// that hands out frames in the encoder's format. Worker thread only.
class TranscodeFilterChain {
public:
    // A picture laid over the video, already decoded (the frame is referenced, not copied).
    struct Overlay {
        const AVFrame* picture = nullptr;
        int x = 0;
        int y = 0;
    };

    TranscodeFilterChain();
    ~TranscodeFilterChain();
    TranscodeFilterChain(const TranscodeFilterChain&) = delete;
    TranscodeFilterChain& operator=(const TranscodeFilterChain&) = delete;

    // Frames like `first`, pts in `timeBase`, through `filters` (empty: none), the overlays, then
    // `fps=<outputRate>` (none when `outputRate` is 0/0), the output size and `format=<pixelFormat>`. With
    // `subtitleCanvas`, every frame is first laid under an RGB32 picture of its own size given to pushSubtitle just
    // before it, with the same pts, so the subtitle moves with the picture through every edit.
    bool buildVideo(const AVFrame* first, AVRational timeBase, AVRational frameRate, const QString& filters,
                    const std::vector<Overlay>& overlays, int width, int height, AVRational outputRate,
                    const QString& pixelFormat, QString* error, bool subtitleCanvas = false);
    // `seconds` of black at the output size and rate; pts from 0.
    bool buildBlack(int width, int height, AVRational outputRate, double seconds, const QString& pixelFormat,
                    QString* error);
    // Frames like `first`, pts in `timeBase`, through `filters`, then `aformat` to the encoder's
    // sample format, rate and layout; `frameSize` > 0 gives frames of exactly that many samples.
    bool buildAudio(const AVFrame* first, AVRational timeBase, const QString& filters, const QString& sampleFormat,
                    int sampleRate, const QString& layout, int frameSize, QString* error);
    // `seconds` of silence in the encoder's format; pts from 0.
    bool buildSilence(double seconds, const QString& sampleFormat, int sampleRate, const QString& layout, int frameSize,
                      QString* error);

    bool isBuilt() const { return m_sink != nullptr; }
    bool isGenerated() const { return m_generated; }
    bool atEnd() const { return m_ended; }
    bool isClosed() const { return m_closed; }
    // Takes the frame's references (the frame is left blank). A negative AVERROR on failure.
    int push(AVFrame* frame);
    // The subtitle picture for the frame pushed next, with that frame's pts (referenced, not copied).
    int pushSubtitle(const AVFrame* canvas, int64_t pts);
    bool hasSubtitleCanvas() const { return m_subtitleSource != nullptr; }
    // No more input; pts of the end in the source's time base.
    int close(int64_t pts);
    // 0 with a frame, AVERROR(EAGAIN) when more input is needed, AVERROR_EOF at the end.
    int pull(AVFrame* frame);
    AVRational sinkTimeBase() const;
    void reset();

    // The names the audio builders take for an encoder's format: "fltp", "stereo".
    static QString sampleFormatName(int format);
    static QString layoutName(const AVChannelLayout& layout);

private:
    bool finish(const QString& description, AVFilterContext* source, const std::vector<AVFilterContext*>& extra,
                QString* error);

    CHandle<AVFilterGraph, avfilter_graph_free> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFilterContext* m_subtitleSource = nullptr;
    bool m_generated = false;
    bool m_ended = false;
    bool m_closed = false;
};
