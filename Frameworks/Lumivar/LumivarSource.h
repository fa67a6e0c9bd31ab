#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>

class IM_MediaItem;
class QVDvdTitleStream;

// One opened source of the player: the demuxer of a file or of a disc title, and the decoders of
// its chosen picture and sound streams. Opened on a worker thread; afterwards used by one
// session's threads at a time (the session that owns it for the moment), never concurrently.
class LumivarSource {
public:
    struct Request {
        QString path;
        int32_t dvdTitle = 0;          // > 0: that title of the disc at `path`
        int32_t videoStreamId = -1;    // the stream's id, -1 the best one
        int32_t audioStreamIndex = -1; // the n-th sound stream, -1 the best one
        bool video = true;
        bool audio = true;
    };

    // What opening `item` asks for: its path, its disc title and its chosen streams.
    static Request requestFor(const IM_MediaItem& item);

    ~LumivarSource();
    LumivarSource(const LumivarSource&) = delete;
    LumivarSource& operator=(const LumivarSource&) = delete;

    // Null with a sentence in `error` when the source cannot be read or holds neither picture
    // nor sound. `cancel` aborts a slow open.
    static std::unique_ptr<LumivarSource> open(const Request& request, const std::atomic<bool>* cancel, QString* error);

    AVFormatContext* format() const { return m_format.get(); }
    // The disc a title is read from (its sub-picture colours); null for a file.
    const QVDvdTitleStream* disc() const { return m_disc.get(); }
    // Aborts a blocking read of the demuxer while raised (a session sets it when stopping).
    void setCancel(const std::atomic<bool>* cancel) { m_interrupt.cancel = cancel; }

    int videoStream() const { return m_videoStream; } // -1 none
    int audioStream() const { return m_audioStream; } // -1 none
    // The decoders of the chosen streams, their frames timed from the container's first
    // timestamp; null when the stream is not read.
    TranscodeDecoder* videoDecoder() { return m_videoDecoder.isOpen() ? &m_videoDecoder : nullptr; }
    TranscodeDecoder* audioDecoder() { return m_audioDecoder.isOpen() ? &m_audioDecoder : nullptr; }

    double length() const { return m_length; }       // seconds
    double startTime() const { return m_startTime; } // the container's first timestamp, seconds
    double frameDuration() const { return m_frameDuration; }
    AVRational frameRate() const { return m_frameRate; }
    // The picture as shown: square pixels, the stream's own turn applied.
    QSize displaySize() const { return m_displaySize; }
    // Program and transport streams, and sound files without an index, land anywhere after a
    // seek: read from this much earlier.
    double seekLead() const { return m_seekLead; }

private:
    LumivarSource();

    QuestrelFF::InterruptState m_interrupt;
    std::unique_ptr<QVDvdTitleStream> m_disc; // outlives m_format, which reads through it
    QuestrelFF::FormatContext m_format;
    TranscodeDecoder m_videoDecoder;
    TranscodeDecoder m_audioDecoder;
    int m_videoStream = -1;
    int m_audioStream = -1;
    double m_length = 0.0;
    double m_startTime = 0.0;
    double m_frameDuration = 0.04;
    AVRational m_frameRate{25, 1};
    QSize m_displaySize;
    double m_seekLead = 0.0;
};
