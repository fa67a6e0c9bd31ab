/*
 * Inspects animated GIFs in two independent ways: one function runs the ffprobe tool and turns its
 * JSON into a list of frames, the other searches the raw bytes of the file for the loop extension.
 * Neither keeps state between calls, so they can be used alone and in either order.
 */
#include "GifProbe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>

namespace GifProbe {

QList<Frame> frames(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-show_frames"), QStringLiteral("-of"), QStringLiteral("json"), path});
    // waitForFinished() also returns false when the tool could not be started, so a missing
    // ffprobe ends here like a timeout or a non-zero exit.
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        std::fprintf(stderr, "ffprobe failed on %s: %s\n", qPrintable(path), probe.readAllStandardError().constData());
        return {};
    }
    QList<Frame> out;
    const QJsonArray list = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("frames").toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject frame = value.toObject();
        if (frame.value("media_type").toString() != QLatin1String("video")) {
            continue;
        }
        QString duration = frame.value("pkt_duration_time").toString();
        if (duration.isEmpty()) {
            duration = frame.value("duration_time").toString();
        }
        out.append({frame.value("width").toInt(), frame.value("height").toInt(), duration.toDouble()});
    }
    return out;
}

int loopCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The application extension block: "NETSCAPE2.0", a sub-block of 3 bytes, 1, the count (LE).
    const QByteArray data = file.readAll();
    const int at = data.indexOf("NETSCAPE2.0");
    if (at < 0 || at + 16 > data.size()) {
        return -1;
    }
    return uint8_t(data[at + 14]) | (uint8_t(data[at + 15]) << 8);
}

} // namespace GifProbe
