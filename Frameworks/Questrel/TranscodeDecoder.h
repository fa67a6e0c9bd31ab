#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

#include <cstdint>

// The decode stage of one stream of a source: packets in, frames out timed from the file's first
// timestamp, as the filter chains and the player's clock count. Worker thread only.
class TranscodeDecoder {
public:
    // A decoder for `stream` with `codec`, on as many threads as the machine has; `startTime` is
    // the file's first timestamp (AV_TIME_BASE units). False with a sentence in `error`.
    bool open(const AVCodec* codec, const AVStream* stream, int64_t startTime, QString* error);
    // The step an open failed at, for callers that word their own sentences.
    enum class OpenStep { Allocate, Parameters, Codec };
    // As above: 0, or the negative libav code of the step stored in `failed`
    // (AVERROR(ENOMEM) for Allocate).
    int open(const AVCodec* codec, const AVStream* stream, int64_t startTime, OpenStep* failed);
    void close();
    bool isOpen() const { return m_context != nullptr; }
    AVCodecContext* context() const { return m_context.get(); }
    // Forgets what it holds (after a seek).
    void flush();
    // A packet, or null for the rest of what the decoder holds. False when the decoder refused a
    // damaged packet, which players skip.
    bool send(const AVPacket* packet);
    // The decoder's own answer to `packet`: 0, AVERROR(EAGAIN) when frames must be received
    // before it is taken, AVERROR_EOF after the final null, or the refusal of a damaged packet.
    int submit(const AVPacket* packet);
    // The next frame, its pts in the stream's time base from the file's first timestamp; frames
    // without any time are dropped. Negative (AVERROR(EAGAIN), AVERROR_EOF, or a frame the
    // decoder gave up on) when there is none.
    int receive(AVFrame* frame);
    // The next frame as the decoder gives it, its times untouched and untimed ones kept, for
    // callers that time frames themselves. Negative as receive.
    int receiveDecoded(AVFrame* frame);
    // Since open: packets given and frames given back (also those dropped for want of a time).
    int64_t packetsIn() const { return m_packetsIn; }
    int64_t framesOut() const { return m_framesOut; }

    // The first picture of the image (or video) at `path`; null when it cannot be read.
    static QuestrelFF::Frame decodePicture(const QString& path);

private:
    QuestrelFF::CodecContext m_context;
    int64_t m_startTicks = 0; // the file's first timestamp, stream time base
    int64_t m_packetsIn = 0;
    int64_t m_framesOut = 0;
};
