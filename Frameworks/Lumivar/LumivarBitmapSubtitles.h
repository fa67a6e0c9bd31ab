#pragma once

#include "Velmora/TranscodeBitmapSubtitles.h"

#include <QString>

#include <memory>
#include <mutex>

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// The chosen bitmap subtitle (DVD sub-pictures, PGS) of one stretch a session reads, drawn by the
// stage the conversion burns them in with. The demux thread hands it the packets it reads and
// says when it stops; the picture thread asks, for each picture, whether its subtitles are known
// yet and for the canvas to lay under it. Made for one stretch and dropped after it, so a seek or
// the next section starts from nothing. Any thread: one mutex, held briefly.
class LumivarBitmapSubtitles {
public:
    // Stream `streamId` (the probe's id) of `context`, whose first timestamp is `startTime`
    // seconds; `palette` the disc's colours (empty: the stream's own).
    LumivarBitmapSubtitles(AVFormatContext* context, int streamId, double startTime, const QString& palette);

    // Demux thread: true when stream `index` is the subtitle's.
    bool uses(int index);
    // Demux thread: any packet of the source, decoded when it is the subtitle's, its time noted.
    void take(const AVPacket* packet);
    // Demux thread: nothing more of the stretch will be read.
    void setReadingEnded();
    // Demux thread: reading waits for room in a full queue, so it reads no further for now.
    void setReaderWaiting(bool waiting);

    // Picture thread: every subtitle shown at `seconds` of source time has been read, or no more
    // can be read for now (the end, or a reader that waits for the pictures).
    bool knows(double seconds);
    // Picture thread: what shows at `seconds` as a `width`×`height` RGB32 picture, transparent
    // where no subtitle is; shared, so it can stay with the picture it was laid under. Null
    // without memory.
    std::shared_ptr<const AVFrame> canvasAt(double seconds, int width, int height);

private:
    std::mutex m_mutex;
    TranscodeBitmapSubtitles m_pictures;
    double m_lead = 0.0; // how far past a picture the subtitles shown on it may be stored
    bool m_ended = false;
    bool m_waiting = false;
};
