/*
 * Makes test clips whose content is known in advance and offers the helpers that check a player
 * against them. The clip functions build ffmpeg arguments and hand them to MediaFixtures, which
 * runs the tool or returns the file from its cache. indexOf() is the inverse of the luma formula
 * in the indexed clips, so the factor 8 and the cycle of 32 have to change in both places
 * together. The remaining helpers compare pictures, read picture times with ffprobe, and turn
 * probed items and playback state into something a test can assert on.
 */
#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace LumivarFixtures {

namespace {

// Made once for all test processes, which run in parallel on one cache.
QString made(const QString& name, const QStringList& arguments)
{
    // The file name alone decides whether a cached file is reused. When arguments change, the name
    // has to change as well, or a cache that outlives the build keeps returning the old clip. The
    // output path is appended last, so the arguments must end with output options.
    return MediaFixtures::madeWithFfmpeg(
        name, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} << arguments);
}

QStringList indexedInputs(double seconds, bool sound)
{
    // The picture is computed in gray and stored as full-range yuvj420p, so the values survive
    // unscaled: frame 5 gets luma 40, frame 31 gets 248 and frame 33 gets 8 again. The comma
    // inside mod() is escaped because a comma also separates filters.
    QStringList arguments{
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("color=c=black:s=160x120:r=25:d=%1,format=gray,geq=lum='8*mod(N\\,32)',format=yuvj420p")
            .arg(seconds)};
    if (sound) {
        // floor(t) raises the tone by 220 Hz each second: 440 Hz in the first, 660 Hz in the
        // second, 880 Hz in the third.
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("aevalsrc='0.5*sin(2*PI*(440+220*floor(t))*t)':s=44100:d=%1").arg(seconds);
    }
    // Scene cut detection is off because the jump from luma 248 back to 0 every 32 frames could
    // otherwise earn a key frame of its own and break the even spacing of 12.
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-g") << QStringLiteral("12")
              << QStringLiteral("-keyint_min") << QStringLiteral("12") << QStringLiteral("-sc_threshold")
              << QStringLiteral("0");
    if (sound) {
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-shortest");
    }
    return arguments;
}

} // namespace

QString indexedClip(double seconds)
{
    return made(QStringLiteral("lumivar-indexed-%1.mp4").arg(seconds), indexedInputs(seconds, true));
}

QString indexedSilentClip(double seconds)
{
    // Needs a name of its own: with the same length as the clip with sound, a shared name would
    // return whichever was made first.
    return made(QStringLiteral("lumivar-indexed-silent-%1.mp4").arg(seconds), indexedInputs(seconds, false));
}

QString indexedWebmClip()
{
    // Lossless coding keeps neighbouring frame numbers apart, as they differ by only a few luma
    // levels. The tone is made at 48 kHz, a rate Opus takes without resampling.
    return made(QStringLiteral("lumivar-indexed-vp9-opus.webm"),
                {QStringLiteral("-f"),
                 QStringLiteral("lavfi"),
                 QStringLiteral("-i"),
                 QStringLiteral("color=c=black:s=160x120:r=25:d=4,format=gray,geq=lum='8*mod(N\\,32)',format=yuv420p"),
                 QStringLiteral("-f"),
                 QStringLiteral("lavfi"),
                 QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=48000:duration=4"),
                 QStringLiteral("-c:v"),
                 QStringLiteral("libvpx-vp9"),
                 QStringLiteral("-lossless"),
                 QStringLiteral("1"),
                 QStringLiteral("-g"),
                 QStringLiteral("12"),
                 QStringLiteral("-deadline"),
                 QStringLiteral("realtime"),
                 QStringLiteral("-cpu-used"),
                 QStringLiteral("8"),
                 QStringLiteral("-c:a"),
                 QStringLiteral("libopus"),
                 QStringLiteral("-shortest")});
}

QString indexedVariableRateClip()
{
    // setpts delays each frame whose number is 2 mod 3: frame 2 is shown at 0.091 s instead of
    // 0.080 s, while frame 3 stays at 0.120 s. The passthrough mode keeps ffmpeg from evening this
    // out by dropping or repeating frames, and a time scale of 1000 can hold the 11 ms exactly.
    // Without B-frames, decoding order equals display order.
    return made(QStringLiteral("lumivar-indexed-vfr.mp4"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=black:s=160x120:r=25:d=4,format=gray,geq=lum='8*mod(N\\,32)',"
                                "setpts='(N/25+0.011*eq(mod(N\\,3)\\,2))/TB',format=yuvj420p"),
                 QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-video_track_timescale"),
                 QStringLiteral("1000"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                 QStringLiteral("12"), QStringLiteral("-bf"), QStringLiteral("0")});
}

QList<double> pictureTimes(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("frame=pts_time:format=start_time"), QStringLiteral("-of"),
                 QStringLiteral("default=noprint_wrappers=1"), path});
    probe.waitForFinished(60000);
    QList<double> times;
    double start = 0.0;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        // The number follows the key, 9 characters for "pts_time=" and 11 for "start_time=" below.
        if (line.startsWith("pts_time=")) {
            times.append(line.mid(9).toDouble());
        } else if (line.startsWith("start_time=")) {
            start = line.mid(11).toDouble();
        }
    }
    // Subtracted only after all lines are read, because the file's start time can be printed after
    // the frames. If the sound starts the file, the first picture keeps a small positive time.
    for (double& time : times) {
        time -= start;
    }
    return times;
}

QString fullHdClip(double seconds)
{
    // The ultrafast preset keeps the encoding of these large pictures short, at the price of a
    // bigger file.
    return made(QStringLiteral("lumivar-1080p30-g30-%1.mp4").arg(seconds),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                 QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("30"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 QStringLiteral("-shortest")});
}

QString wideClip()
{
    return made(QStringLiteral("lumivar-wide.mp4"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=0x3080c0:s=320x90:r=25:d=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                 QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"), QStringLiteral("-c:v"),
                 QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                 QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest")});
}

QString quadrantClip()
{
    // The white box covers x 0 to 79 and y 0 to 59. As only one corner is white, a flip or a
    // quarter turn of the picture shows up as a white corner elsewhere.
    return made(QStringLiteral("lumivar-quadrant.mp4"),
                {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("color=c=black:s=160x120:r=25:d=1,drawbox=x=0:y=0:w=80:h=60:color=white:t=fill"),
                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"),
                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                 QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                 QStringLiteral("-shortest")});
}

QString truncatedClip()
{
    const QString whole = indexedClip();
    if (whole.isEmpty()) {
        return {};
    }
    // ffmpeg writes the index of an MP4 at its end unless told otherwise, so the first half has
    // the usual beginning but lacks the index. Writing nothing counts as failure, which keeps an
    // empty file out of the cache.
    return MediaFixtures::madeInCache(QStringLiteral("lumivar-truncated.mp4"), [&whole](const QString& path) {
        QFile in(whole);
        QFile out(path);
        return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(in.read(in.size() / 2)) > 0;
    });
}

int indexOf(const QImage& image, QPoint point)
{
    if (image.isNull()) {
        return -1;
    }
    // A negative x selects the centre whatever y is. Any other point has to lie inside the image.
    if (point.x() < 0) {
        point = QPoint(image.width() / 2, image.height() / 2);
    }
    const int luma = qGray(image.pixel(point));
    // Rounding to the nearest step forgives small coding errors: luma 37 and 43 both give 5. The
    // remainder matters at the top, where 252 to 255 round to 32 and wrap to 0.
    return int(std::lround(luma / 8.0)) % 32;
}

double meanDifference(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size()) {
        // The largest possible difference, so pictures that cannot be compared fail any upper
        // limit a test sets below it.
        return 255.0;
    }
    // One common format, so that the way the two images are stored does not count as a difference.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Three channels per pixel: black against white sums to 765 each and gives 255. Null images
    // have returned above, so the divisor is not zero.
    return sum / (3.0 * x.width() * x.height());
}

std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    QString error;
    const auto info = QVMediaFileInfo::create(path, 0, &error);
    if (!info || info->programInfos().empty()) {
        // Marks the test as failed but lets it run on. The item built from the path alone spares
        // callers a null check.
        ADD_FAILURE() << qPrintable(error);
        return std::make_shared<IM_MediaItem>(path);
    }
    return std::make_shared<IM_MediaItem>(info->programInfos().at(0), info);
}

QStringList sectionsText(const IM_MediaItem& item)
{
    QStringList text;
    for (const auto& section : item.trimSections()) {
        text << QStringLiteral("%1+%2").arg(section->start()).arg(section->length());
    }
    return text;
}

bool waitForPicture(LumivarPlayback& playback, int timeoutMs)
{
    // Both conditions are needed, since a picture can be on show while other work is still
    // pending.
    return TestWait::until([&] { return !playback.currentFrame().isNull() && playback.isSettled(); }, timeoutMs);
}

} // namespace LumivarFixtures
