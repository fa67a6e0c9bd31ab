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

// Before avcodec_open2: the pixel format (`pixelFormat` when the encoder takes it), bit rate and
// the encoder's own options for the record. Size, frame rate and time base are already set.
void prepareVideo(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param,
                  const QString& pixelFormat, int threads, AVDictionary** options);
// Before avcodec_open2: sample rate (the nearest the encoder takes), sample format, layout and bit
// rate. The decoder's rate and channel count stand in for zeros in the record.
void prepareAudio(AVCodecContext* encoder, const AVCodec* codec, const tagAudioEncParam& param, int sourceRate,
                  int sourceChannels, AVDictionary** options);

} // namespace VelmoraEncoders
