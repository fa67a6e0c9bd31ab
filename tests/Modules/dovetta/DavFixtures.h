#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Recordings for the remuxer, made at test time from an H.264 stream the ffmpeg tool encodes.
namespace DavFixtures {

inline constexpr int kFrames = 30; // every stream below holds one second of video

// One second of 160x120 video as a raw Annex B H.264 stream (libx264, an access unit delimiter
// before each frame, no B-frames, as recorders write), cached for the test run.
QString rawStream(int frameRate);

// The same second of video at 16x16 and the lowest quality: its IDR slice is a few dozen bytes.
QString tinyStream();

// The stream with its first access unit rewritten as `pairs` copies of its SPS and PPS, each
// behind a three-byte start code, and its IDR slice (delimiter and SEI dropped). firstUnit
// receives the rewritten access unit. Empty when the stream does not start as libx264 writes.
QByteArray withRepeatedParameterSets(const QByteArray& stream, int pairs, QByteArray* firstUnit);

// The stream from its first byte as SPS, SEI, PPS, IDR slice (four-byte start codes, the
// delimiter dropped): FFmpeg reads it as raw H.264, the SPS search forgets that SPS.
QByteArray withSeiBeforePps(const QByteArray& stream);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Offset of the first SPS start code (00 00 00 01 67) in the bytes, -1 when there is none.
qsizetype firstSpsOffset(const QByteArray& bytes);

// A recorder's header of headerSize bytes, none of them usable H.264, before the stream. Its one
// start code has the forbidden bit set, so FFmpeg's probe rejects the file as raw H.264.
QByteArray recorderHeader(int headerSize);

// The stream in the DAV layout: each access unit in a "DHAV" chunk (header, extension with size,
// codec and rate, the unit, a "dhav" trailer with the chunk length), as recorders write it.
QByteArray davLayout(const QByteArray& stream, int frameRate);

// What ffprobe reads in a file; decodedFrames counts the frames it could decode.
struct Probe {
    QString error;
    QString formatName;
    int streamCount = 0;
    QString codecType;
    QString codecName;
    qint64 timeBaseNum = 0;
    qint64 timeBaseDen = 0;
    int decodedFrames = 0;
    QList<qint64> pts;
    QList<qint64> dts;
};
Probe probe(const QString& path);

} // namespace DavFixtures
