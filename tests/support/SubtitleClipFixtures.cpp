#include "support/SubtitleClipFixtures.h"

#include "support/MediaFixtures.h"

#include <QFile>

namespace SubtitleClipFixtures {

bool writeSubRip(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray cue = "1\n00:00:00,000 --> 00:00:04,000\n" + text.toUtf8() + "\n\n";
    return file.write(cue) == cue.size();
}

QString twoTrackClip()
{
    const QString one = MediaFixtures::madeInCache(QStringLiteral("subtitle-track-one.srt"),
                                                   [](const QString& path) { return writeSubRip(path, "ONE"); });
    const QString two = MediaFixtures::madeInCache(
        QStringLiteral("subtitle-track-two.srt"), [](const QString& path) { return writeSubRip(path, "TWO TWO TWO"); });
    if (one.isEmpty() || two.isEmpty()) {
        return {};
    }
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("subtitle-two-tracks.mkv"),
        {QStringLiteral("-v"),
         QStringLiteral("error"),
         QStringLiteral("-y"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("color=c=black:s=160x120:r=25:d=4,format=gray,geq=lum='8*mod(N\\,32)',format=yuvj420p"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("aevalsrc='0.5*sin(2*PI*(440+220*floor(t))*t)':s=44100:d=4"),
         QStringLiteral("-i"),
         one,
         QStringLiteral("-i"),
         two,
         QStringLiteral("-map"),
         QStringLiteral("0:v"),
         QStringLiteral("-map"),
         QStringLiteral("1:a"),
         QStringLiteral("-map"),
         QStringLiteral("2:s"),
         QStringLiteral("-map"),
         QStringLiteral("3:s"),
         QStringLiteral("-c:v"),
         QStringLiteral("libx264"),
         QStringLiteral("-g"),
         QStringLiteral("12"),
         QStringLiteral("-c:a"),
         QStringLiteral("aac"),
         QStringLiteral("-c:s"),
         QStringLiteral("srt"),
         QStringLiteral("-metadata:s:s:0"),
         QStringLiteral("language=eng"),
         QStringLiteral("-metadata:s:s:1"),
         QStringLiteral("language=fre"),
         QStringLiteral("-metadata:s:s:1"),
         QStringLiteral("title=Commentary"),
         QStringLiteral("-shortest")});
}

} // namespace SubtitleClipFixtures
