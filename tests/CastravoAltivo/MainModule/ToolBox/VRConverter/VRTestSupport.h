/*
 * Runs ffprobe and ffmpeg for tests that judge a converted file from outside the program. One
 * helper reads a file's streams as JSON and flattens their side data into short strings, the other
 * describes a synthetic clip for MediaFixtures to build. Both are inline and keep no state.
 */
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include "support/MediaFixtures.h"

// What the VR converter's tests share: the side data ffprobe finds in an output, and the source
// clips.
namespace VRTestSupport {

// "type:field" pairs of the video streams' side data, e.g. "Spherical Mapping:equirectangular".
inline QStringList videoSideData(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"), QStringLiteral("-of"),
                 QStringLiteral("json"), path});
    // Blocks for up to 30 seconds. If nothing parseable was printed, the JSON lookup gives an
    // empty array and the caller gets an empty list.
    probe.waitForFinished(30000);
    QStringList found;
    const QJsonArray streams =
        QJsonDocument::fromJson(probe.readAllStandardOutput())[QStringLiteral("streams")].toArray();
    for (const QJsonValue& stream : streams) {
        if (stream[QStringLiteral("codec_type")].toString() != QLatin1String("video")) {
            continue;
        }
        for (const QJsonValue& entry : stream[QStringLiteral("side_data_list")].toArray()) {
            const QString type = entry[QStringLiteral("side_data_type")].toString();
            // A spherical entry names its kind under "projection", other entries are read from
            // "type". An entry without the field leaves the part after the colon empty.
            const QString detail = type == QLatin1String("Spherical Mapping")
                                       ? entry[QStringLiteral("projection")].toString()
                                       : entry[QStringLiteral("type")].toString();
            found << type + QLatin1Char(':') + detail;
        }
    }
    return found;
}

// A 2:1 clip with sound, made once per run.
inline QString wideClip(double seconds)
{
    // The length is part of the file name, so 2 seconds gives "vr-wide-2s.mp4" and clips of
    // different lengths do not share a file.
    const QString duration = QString::number(seconds);
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("vr-wide-%1s.mp4").arg(duration),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=640x320:rate=25:duration=") + duration, QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=") + duration,
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
}

} // namespace VRTestSupport
