/*
 * Generates small media files with ffmpeg and keeps them in a folder, so that asking again returns
 * the existing path. make() turns a request into arguments and derives the file name from their
 * hash, while the fixed clips bring names of their own. Both ways lead through madeWithFfmpeg() to
 * madeInCache(), which fills a partial file and renames it into place. Nothing is remembered in
 * memory: a non-empty file under the final name is what marks a fixture as made.
 */
#include "support/MediaFixtures.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace MediaFixtures {

QString cacheFolder()
{
    // The environment comes first, then the default set at build time, then the test's home. A
    // variable that is set but empty counts as not set.
    QString folder = qEnvironmentVariable("CASTRAVO_FIXTURE_CACHE");
#ifdef CASTRAVO_FIXTURE_CACHE_DEFAULT
    if (folder.isEmpty()) {
        folder = QStringLiteral(CASTRAVO_FIXTURE_CACHE_DEFAULT);
    }
#endif
    if (folder.isEmpty()) {
        folder = TestHome::path() + QStringLiteral("/fixtures");
    }
    QDir().mkpath(folder);
    return folder;
}

namespace {

// Two cues, written once beside the fixtures.
QString subtitleCues()
{
    const QString path = cacheFolder() + QStringLiteral("/fixture-cues.srt");
    // The size is 0 for a missing file as well as for an empty one, so both cases write the cues.
    if (QFileInfo(path).size() == 0) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("1\n00:00:00,000 --> 00:00:00,500\nFirst\n\n2\n00:00:00,500 --> 00:00:01,000\nSecond\n");
        }
    }
    return path;
}

// Inputs come in the order video, tones, subtitles, which is the numbering -map relies on. The
// output path has to stay the last element, because make() cuts it off again.
QStringList ffmpegArguments(const Request& request, const QString& output)
{
    // Fixed to three decimals, so 0.5 becomes "0.500". Durations that differ by less than that
    // give the same arguments and share a file.
    const QString duration = QString::number(request.seconds, 'f', 3);
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-y")};
    if (request.video) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4")
                    .arg(request.size.width())
                    .arg(request.size.height())
                    .arg(request.frameRate)
                    .arg(duration);
    }
    if (request.audio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(duration);
        // Each further track is 220 Hz higher, 660 Hz for the second and 880 Hz for the third, so
        // tracks can be told apart by pitch.
        for (int track = 1; track < request.audioTracks; ++track) {
            args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                 << QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                        .arg(440 + 220 * track)
                        .arg(duration);
        }
    }
    // max() matches the code above, which adds the first tone even when audioTracks is below 1.
    const int tracks = (request.video ? 1 : 0) + (request.audio ? std::max(1, request.audioTracks) : 0);
    if (request.subtitle) {
        args << QStringLiteral("-i") << subtitleCues();
    }
    // Left alone, ffmpeg picks one audio stream and drops the other tones, so every input is
    // mapped by number. Video, two tones and subtitles make tracks 3, and the loop maps inputs 0
    // to 3.
    if (request.subtitle || (request.audio && request.audioTracks > 1)) {
        for (int input = 0; input < tracks + (request.subtitle ? 1 : 0); ++input) {
            args << QStringLiteral("-map") << QString::number(input);
        }
    }
    // testsrc delivers RGB, which some encoders would keep in a format few players read. The
    // request's own arguments follow, so a -pix_fmt among them takes precedence.
    if (request.video) {
        args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    }
    args << request.outputArguments << output;
    return args;
}

} // namespace

QString make(const Request& request)
{
    // Subtitles alone are not enough for a file: without video and audio nothing is run and
    // nothing printed.
    if (!request.video && !request.audio) {
        return {};
    }
    // Hashed with an empty output path, as the real one depends on the hash. The separator keeps
    // argument borders in the key, so "ab", "c" and "a", "bc" differ. The extension is not hashed
    // but ends the file name, which keeps an mp4 and an mkv of the same request apart.
    const QStringList keyArgs = ffmpegArguments(request, QString());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(keyArgs.join(QLatin1Char('\x1f')).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    return madeWithFfmpeg(QStringLiteral("fixture-") + key + QLatin1Char('.') + request.extension,
                          keyArgs.mid(0, keyArgs.size() - 1));
}

QString madeInCache(const QString& fileName, const std::function<bool(const QString& path)>& write)
{
    const QString folder = cacheFolder();
    const QString path = folder + QLatin1Char('/') + fileName;
    if (QFileInfo(path).size() > 0) {
        return path;
    }
    // The process id keeps parallel writers apart, and the same folder keeps the rename within one
    // file system. The file name stays at the end because ffmpeg chooses the container by the
    // extension.
    const QString partial =
        folder + QStringLiteral("/partial-%1-%2").arg(QCoreApplication::applicationPid()).arg(fileName);
    // A failed writer may have left part of a file, which is removed so it does not pile up in the
    // cache.
    if (!write(partial)) {
        QFile::remove(partial);
        return {};
    }
    // rename(2) replaces atomically, so a reader never finds the path missing or partial.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        return {};
    }
    return path;
}

QString madeWithFfmpeg(const QString& fileName, const QStringList& arguments)
{
    return madeInCache(fileName, [&arguments](const QString& partial) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList(arguments) << partial);
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            // errorString() explains the case where ffmpeg never started and so wrote nothing to
            // its error output.
            std::fprintf(stderr, "MediaFixtures: ffmpeg failed: %s\n",
                         qUtf8Printable(QString::fromUtf8(ffmpeg.readAllStandardError()) + ffmpeg.errorString()));
            return false;
        }
        return true;
    });
}

QString videoWithAudio(QSize size, double seconds, const QString& extension)
{
    Request request;
    request.size = size;
    request.seconds = seconds;
    request.extension = extension;
    return make(request);
}

QString videoOnly(QSize size, double seconds, const QString& extension)
{
    Request request;
    request.audio = false;
    request.size = size;
    request.seconds = seconds;
    request.extension = extension;
    return make(request);
}

namespace {

// Input arguments only, a picture followed by a tone. Callers append codecs or a target, which
// then apply to the output.
QStringList oneSecond(const char* size, int sampleRate)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc=size=%1:rate=25:duration=1").arg(QLatin1String(size)),
            QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=%1:duration=1").arg(sampleRate)};
}

} // namespace

QString dvClip()
{
    // The pal-dv target sets codecs and format by itself. The source already has the PAL size, 25
    // frames a second and 48 kHz sound.
    return madeWithFfmpeg(QStringLiteral("pal.dv"), oneSecond("720x576", 48000)
                                                        << QStringLiteral("-target") << QStringLiteral("pal-dv"));
}

QString dvInMovClip()
{
    // A .mov takes many codecs, so DV is named here. The encoder accepts only fixed DV profiles,
    // and 720x576 at 25 frames in yuv420p is one of them.
    return madeWithFfmpeg(QStringLiteral("pal-dv.mov"), oneSecond("720x576", 48000)
                                                            << QStringLiteral("-c:v") << QStringLiteral("dvvideo")
                                                            << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
                                                            << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le"));
}

QString realMediaClip()
{
    return madeWithFfmpeg(QStringLiteral("real.rm"), oneSecond("320x240", 44100)
                                                         << QStringLiteral("-c:v") << QStringLiteral("rv20")
                                                         << QStringLiteral("-c:a") << QStringLiteral("ac3"));
}

QString audioOnly(double seconds, const QString& extension)
{
    // With video off, size and frame rate never reach the arguments, so they have no part in the
    // key.
    Request request;
    request.video = false;
    request.seconds = seconds;
    request.extension = extension;
    return make(request);
}

int probeStreams(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=index"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return 0;
    }
    // ffprobe prints one index per line, so a file with picture and sound gives "0" and "1" and
    // counts as 2.
    return int(QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace MediaFixtures
