#pragma once

#include <QString>
#include <QStringList>

extern "C" {
struct AVCodec;
struct AVCodecContext;
struct AVDictionary;
}

struct tagAudioEncParam;
struct tagVideoEncParam;

// Which FFmpeg encoders this machine's libavcodec has, and how each is set up for a record.
namespace VelmoraEncoders {

bool exists(const QString& encoderName);
// The first of `names` that exists; empty when none does.
QString firstAvailable(const QStringList& names);

// Before avcodec_open2: the pixel format (`pixelFormat` when the encoder takes it, else the
// encoder's best, yuv420p for the 8-bit codecs), rate control (the record's bit rate, else the
// encoder's quality mode), profile and level, threads, and the encoder's private options added to
// `options`. Size, frame rate and time base are set before the call; an encoder that takes only
// some of them (H.263's five sizes, MPEG-1/2's rate list) gets the nearest it takes, so callers
// read width, height, framerate and time_base back afterwards.
void prepareVideo(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param,
                  const QString& pixelFormat, int threads, AVDictionary** options);
// Before avcodec_open2: sample rate (the nearest the encoder takes; 48 kHz for Opus), sample
// format, layout (at most the channels the encoder takes) and bit rate (none for lossless codecs;
// the nearest allowed one for AC-3, MP2 and AMR). The decoder's rate and channel count stand in
// for zeros in the record.
void prepareAudio(AVCodecContext* encoder, const AVCodec* codec, const tagAudioEncParam& param, int sourceRate,
                  int sourceChannels, AVDictionary** options);

} // namespace VelmoraEncoders
