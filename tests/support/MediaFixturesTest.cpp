/*
 * Runs the fixture maker for real and asks ffprobe which streams and durations came out, so both
 * command line tools have to be installed.
 */
#include "support/MediaFixtures.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The compact format puts each stream on one line with its fields joined by "|", which the
// expectations below match as text. A failed probe gives an empty string.
QString probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_type,width,height:format=duration"), QStringLiteral("-of"),
                   QStringLiteral("compact"), path});
    ffprobe.waitForFinished(30000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput());
}

} // namespace

TEST(MediaFixtures, MakesWhatWasAskedAndCachesIt)
{
    const QString both = MediaFixtures::videoWithAudio({160, 120}, 1.0);
    ASSERT_FALSE(both.isEmpty());
    const QString info = probe(both);
    EXPECT_TRUE(info.contains(QStringLiteral("codec_type=video|width=160|height=120"))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QStringLiteral("codec_type=audio"))) << qPrintable(info);
    EXPECT_EQ(MediaFixtures::videoWithAudio({160, 120}, 1.0), both);

    const QString video = MediaFixtures::videoOnly({64, 48}, 0.5, QStringLiteral("mkv"));
    // Also fails on an empty path, so the missing audio below is not merely the empty output of a
    // failed probe.
    ASSERT_TRUE(video.endsWith(QStringLiteral(".mkv")));
    EXPECT_FALSE(probe(video).contains(QStringLiteral("codec_type=audio")));

    const QString audio = MediaFixtures::audioOnly(2.0);
    ASSERT_FALSE(audio.isEmpty());
    const QString audioInfo = probe(audio);
    EXPECT_FALSE(audioInfo.contains(QStringLiteral("codec_type=video")));
    // Matched only up to the point, since AAC padding can make the file slightly longer than 2
    // seconds.
    EXPECT_TRUE(audioInfo.contains(QStringLiteral("duration=2."))) << qPrintable(audioInfo);
}
