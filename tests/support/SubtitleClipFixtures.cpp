/*
 * Makes a clip with two subtitle tracks by writing two one-cue SubRip files and muxing them with
 * an indexed clip through ffmpeg. The pieces are made in order, and an empty path from one of them
 * ends the work with an empty result, so callers need to check for that.
 */
#include "support/SubtitleClipFixtures.h"

#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"

#include <QFile>

namespace SubtitleClipFixtures {

bool writeSubRip(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The single cue runs from 0 to 4 s, matching the 4.0 passed to indexedClip below. The blank
    // line at the end closes the cue.
    const QByteArray cue = "1\n00:00:00,000 --> 00:00:04,000\n" + text.toUtf8() + "\n\n";
    // Comparing with the full size turns a short write into a failure as well.
    return file.write(cue) == cue.size();
}

QString twoTrackClip()
{
    // The two texts differ in wording and length, so a test can tell which track is showing.
    const QString one = MediaFixtures::madeInCache(QStringLiteral("subtitle-track-one.srt"),
                                                   [](const QString& path) { return writeSubRip(path, "ONE"); });
    const QString two = MediaFixtures::madeInCache(
        QStringLiteral("subtitle-track-two.srt"), [](const QString& path) { return writeSubRip(path, "TWO TWO TWO"); });
    if (one.isEmpty() || two.isEmpty()) {
        return {};
    }
    const QString clip = LumivarFixtures::indexedClip(4.0);
    if (clip.isEmpty()) {
        return {};
    }
    // Inputs are numbered in the order given: 0 is the clip, 1 and 2 the subtitle files. Streams
    // are stored in -map order, and s:s:0 and s:s:1 count the subtitle streams of the output, so
    // "eng" goes to ONE and "fre" with its title to TWO as long as the clip has no subtitles of
    // its own. The later -c:s overrides -c copy for subtitles only, leaving picture and sound
    // unencoded.
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("lumivar-indexed-two-subtitles.mkv"),
                                         {QStringLiteral("-v"),
                                          QStringLiteral("error"),
                                          QStringLiteral("-y"),
                                          QStringLiteral("-i"),
                                          clip,
                                          QStringLiteral("-i"),
                                          one,
                                          QStringLiteral("-i"),
                                          two,
                                          QStringLiteral("-map"),
                                          QStringLiteral("0"),
                                          QStringLiteral("-map"),
                                          QStringLiteral("1:s"),
                                          QStringLiteral("-map"),
                                          QStringLiteral("2:s"),
                                          QStringLiteral("-c"),
                                          QStringLiteral("copy"),
                                          QStringLiteral("-c:s"),
                                          QStringLiteral("srt"),
                                          QStringLiteral("-metadata:s:s:0"),
                                          QStringLiteral("language=eng"),
                                          QStringLiteral("-metadata:s:s:1"),
                                          QStringLiteral("language=fre"),
                                          QStringLiteral("-metadata:s:s:1"),
                                          QStringLiteral("title=Commentary")});
}

} // namespace SubtitleClipFixtures
