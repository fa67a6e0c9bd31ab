#pragma once

// The clips the conversion benches convert, made with the ffmpeg tool once and kept in the build
// folder, and the ffmpeg command lines that do what the engine's driver does.

#include "BenchProcess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <string>
#include <vector>

namespace BenchClips {

inline std::vector<std::string> toArguments(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> out{program.toStdString()};
    for (const QString& argument : arguments) {
        out.push_back(QFile::encodeName(argument).toStdString());
    }
    return out;
}

inline QStringList ffmpegHead()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
            QStringLiteral("error"), QStringLiteral("-y")};
}

// Makes `path` with the ffmpeg tool unless an earlier run left it; written aside, then renamed,
// so an interrupted run never leaves a half file in the cache.
inline bool cachedClip(const QString& path, const QStringList& arguments)
{
    if (QFileInfo(path).size() > 0) {
        return true;
    }
    const QString part = path + QStringLiteral(".part");
    std::printf("making %s...\n", qPrintable(QFileInfo(path).fileName()));
    std::fflush(stdout);
    const QStringList command = ffmpegHead() << arguments << QStringLiteral("-f") << QStringLiteral("mp4") << part;
    if (!BenchProcess::run(toArguments(QStringLiteral("ffmpeg"), command)) || !QFile::rename(part, path)) {
        QFile::remove(part);
        std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(path));
        return false;
    }
    return true;
}

inline QStringList lavfiInputs(int seconds, const QString& filter)
{
    return {
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1%2").arg(seconds).arg(filter),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
}

// A 1080p30 clip with sound, `seconds` long, in `cache`; empty when it cannot be made.
inline QString encodeClip(const QString& cache, int seconds)
{
    const QString clip = QStringLiteral("%1/clip-1080p30-%2s.mp4").arg(cache).arg(seconds);
    const bool made =
        cachedClip(clip, lavfiInputs(seconds, QString())
                             << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
                             << QStringLiteral("veryfast") << QStringLiteral("-crf") << QStringLiteral("18")
                             << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-c:a")
                             << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k")
                             << QStringLiteral("-ac") << QStringLiteral("2"));
    return made ? clip : QString();
}

// What the driver's record asks for (x264 medium, CRF 23, AAC 160 kbit/s, 48 kHz stereo), done
// by the ffmpeg tool; `threads` 0 leaves the encoder's own choice.
inline std::vector<std::string> ffmpegEncode(const QString& source, const QString& output, int threads)
{
    QStringList arguments = ffmpegHead() << QStringLiteral("-i") << source << QStringLiteral("-c:v")
                                         << QStringLiteral("libx264") << QStringLiteral("-preset")
                                         << QStringLiteral("medium") << QStringLiteral("-crf") << QStringLiteral("23")
                                         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (threads > 0) {
        arguments << QStringLiteral("-threads") << QString::number(threads);
    }
    arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("160k")
              << QStringLiteral("-ar") << QStringLiteral("48000") << QStringLiteral("-ac") << QStringLiteral("2")
              << QStringLiteral("-f") << QStringLiteral("mp4") << output;
    return toArguments(QStringLiteral("ffmpeg"), arguments);
}

// Reads the file once so every side starts from the page cache.
inline void warmUp(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.read(8 << 20).isEmpty()) {
        }
    }
}

// The x264 settings an output was made with (threads, rate control), from the encoder's own note
// in the stream; empty when there is none.
inline QString x264Settings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.read(4 << 20);
    const qsizetype at = head.indexOf("x264 - core");
    if (at < 0) {
        return {};
    }
    const QByteArray note = head.mid(at, head.indexOf('\0', at) - at);
    QStringList picked;
    for (const QByteArray& field : note.split(' ')) {
        if (field.startsWith("threads=") || field.startsWith("lookahead_threads=") || field.startsWith("rc=") ||
            field.startsWith("crf=") || field.startsWith("bitrate=") || field.startsWith("subme=") ||
            field.startsWith("ref=")) {
            picked << QString::fromLatin1(field);
        }
    }
    return picked.join(QLatin1Char(' '));
}

inline QString x264Threads(const QString& path)
{
    return x264Settings(path).section(QStringLiteral("threads="), 1).section(QLatin1Char(' '), 0, 0);
}

} // namespace BenchClips
