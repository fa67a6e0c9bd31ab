#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

// A bitmap subtitle stream of a source (DVD sub-pictures, PGS) turned into pictures to lay over
// the video: each decoded subtitle is drawn on a transparent canvas of the video frame's size and
// shown from its start to its end display time. Worker thread only.
class TranscodeBitmapSubtitles {
public:
    // The stream of `context` with `streamId` by the probe's rule (AVStream::id where the container
    // numbers its streams, else the index); -1: none. `startTime` is the file's first timestamp in
    // AV_TIME_BASE units; `palette` the dvdsub decoder's colours ("rrggbb,..."), empty: the
    // stream's own. Forgets the previous source.
    void setSource(AVFormatContext* context, int streamId, int64_t startTime, const QString& palette);
    bool isActive() const { return m_streamId >= 0; }
    // True when the demuxer must keep stream `index` for this.
    bool uses(int index);
    // A packet of the source, of any stream: taken when it belongs to the subtitle stream, and
    // its time noted. A subtitle that cannot be decoded is skipped, as players do.
    void take(const AVPacket* packet);
    // Source seconds the demuxer has read up to since the last restart (the latest packet time).
    // Containers store subtitles up to a second after the pictures they belong to, so a picture
    // is laid under its subtitle only once reading is well past it.
    double readSeconds() const { return m_readSeconds; }
    // After a seek: the decoder starts again and the pictures known so far are dropped.
    void restart();
    // What shows at `seconds` of source time (from the file's first timestamp): a `width`×`height`
    // RGB32 picture, transparent where no subtitle is; subtitles made for a picture of another
    // size are scaled to this one. Owned here, unchanged until the next call.
    // Null without memory.
    const AVFrame* canvasAt(double seconds, int width, int height);

private:
    struct Bitmap {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels; // ARGB, native order
    };
    struct Picture {
        double start = 0.0;
        double end = 0.0; // infinity while the next subtitle is not known
        int width = 0;    // the picture the bitmaps are placed on (PGS, DVD); 0: the video's
        int height = 0;
        std::vector<Bitmap> bitmaps;
    };

    bool open(const AVStream* stream);

    AVFormatContext* m_context = nullptr;
    int m_streamId = -1;
    int m_index = -1;
    int64_t m_startTime = 0;
    double m_readSeconds = -std::numeric_limits<double>::infinity();
    QString m_palette;
    bool m_refused = false; // no usable decoder for the stream
    QuestrelFF::CodecContext m_decoder;
    std::vector<Picture> m_pictures; // in start order
    QuestrelFF::Frame m_canvas;
    std::vector<size_t> m_shown; // the pictures on m_canvas
};
