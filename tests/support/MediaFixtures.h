#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// Small media files made on demand with the ffmpeg tool's lavfi sources (a test pattern and a
// sine tone). Files are cached for the whole test run in $CASTRAVO_FIXTURE_CACHE (else in the
// test's temporary home), keyed by what was asked, so each is made once. An empty path means
// ffmpeg failed; the reason is printed.
namespace MediaFixtures {

struct Request {
    bool video = true;
    bool audio = true;
    QSize size{160, 120};
    double seconds = 1.0;
    int frameRate = 25;
    QString extension = QStringLiteral("mp4");
    // Extra ffmpeg output arguments (codecs, bit rates), part of the cache key.
    QStringList outputArguments;
    // Tones of their own for each track after the first (with `audio`).
    int audioTracks = 1;
    // A text subtitle track of two cues (for containers that hold one, such as mkv).
    bool subtitle = false;
};

// The folder fixtures are cached in for the whole test run (made when missing).
QString cacheFolder();

QString make(const Request& request);

// The cache's file `fileName`, made once by the ffmpeg tool from `arguments` (the output path is
// appended). It is written under a name of this process and renamed, so parallel test processes
// never see half a file. Empty when ffmpeg failed; the reason is printed.
QString madeWithFfmpeg(const QString& fileName, const QStringList& arguments);
// The same for a file this process writes itself; `write` fills the path it is given.
QString madeInCache(const QString& fileName, const std::function<bool(const QString& path)>& write);

QString videoWithAudio(QSize size = {160, 120}, double seconds = 1.0, const QString& extension = QStringLiteral("mp4"));
QString videoOnly(QSize size = {160, 120}, double seconds = 1.0, const QString& extension = QStringLiteral("mp4"));
QString audioOnly(double seconds = 1.0, const QString& extension = QStringLiteral("m4a"));
// One second of camcorder and streaming formats: PAL DV (dvvideo, PCM) as a raw ".dv" stream and
// in a ".mov", and RealMedia (RealVideo 2, AC-3) in an ".rm".
QString dvClip();
QString dvInMovClip();
QString realMediaClip();

// The number of streams ffprobe finds in the file; 0 when it cannot be opened.
int probeStreams(const QString& path);

} // namespace MediaFixtures
