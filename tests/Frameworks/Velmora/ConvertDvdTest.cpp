#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVFrameGrabber.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/TrimSection.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// DVD titles and bitmap subtitles as sources, converted through the engine's public entry point
// and read back with ffprobe or decoded again.
using namespace ConvertTestSupport;

namespace {

bool run(const QString& program, const QStringList& arguments, const QString& folder, const QString& input = QString(),
         const QString& output = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!input.isEmpty()) {
        process.setStandardInputFile(input);
    }
    if (!output.isEmpty()) {
        process.setStandardOutputFile(output);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A blue PAL picture of 3 s with sound, and a white box sub-picture shown from 1 s to 2 s near the
// bottom: as a DVD folder of one title (chapters at 0 and 2 s), as MKV with a dvdsub track, and
// as an ISO image of that disc, as MKV whose picture is 176×144 while its dvdsub track is placed on 352×288.
struct Subtitled {
    QString dvd;
    QString mkv;
    QString smallMkv;
};

const Subtitled& subtitled()
{
    static const Subtitled made = [] {
        Subtitled result;
        const QString target = MediaFixtures::cacheFolder() + QStringLiteral("/velmora-dvd-v3");
        if (!QFileInfo::exists(target)) {
            QDir().mkpath(MediaFixtures::cacheFolder());
            QTemporaryDir work(MediaFixtures::cacheFolder() + QStringLiteral("/velmora-dvd-XXXXXX"));
            const QString dir = work.path();
            QImage box(352, 288, QImage::Format_ARGB32);
            box.fill(Qt::transparent);
            for (int y = 200; y < 260; ++y) {
                for (int x = 60; x < 290; ++x) {
                    box.setPixel(x, y, qRgba(255, 255, 255, 255));
                }
            }
            const QStringList quiet{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                    QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y")};
            TestHome::writeFile(dir + QStringLiteral("/spu.xml"),
                                "<subpictures><stream><spu start=\"00:00:01.00\" end=\"00:00:02.00\" "
                                "image=\"box.png\"/></stream></subpictures>\n");
            TestHome::writeFile(dir + QStringLiteral("/dvd.xml"),
                                "<dvdauthor dest=\"DISC\">\n"
                                "  <vmgm><menus><video format=\"pal\"/></menus></vmgm>\n"
                                "  <titleset><titles>\n"
                                "    <video format=\"pal\" aspect=\"4:3\"/>\n"
                                "    <subpicture lang=\"en\"/>\n"
                                "    <pgc><vob file=\"subtitled.mpg\" chapters=\"0,0:02\"/></pgc>\n"
                                "  </titles></titleset>\n"
                                "</dvdauthor>\n");
            const bool ok =
                box.save(dir + QStringLiteral("/box.png")) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("color=c=blue:s=352x288:r=25:d=3"), QStringLiteral("-f"),
                                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=440:duration=3"), QStringLiteral("-target"),
                                        QStringLiteral("pal-dvd"), QStringLiteral("-s"), QStringLiteral("352x288"),
                                        QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("plain.mpg")},
                    dir) &&
                run(QStringLiteral("spumux"), {QStringLiteral("-s"), QStringLiteral("0"), QStringLiteral("spu.xml")},
                    dir, dir + QStringLiteral("/plain.mpg"), dir + QStringLiteral("/subtitled.mpg")) &&
                run(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("dvd.xml")}, dir) &&
                run(QStringLiteral("genisoimage"),
                    {QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-o"),
                     QStringLiteral("disc.iso"), QStringLiteral("DISC")},
                    dir) &&
                QFile::rename(dir + QStringLiteral("/disc.iso"), dir + QStringLiteral("/DISC/disc.iso")) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-fflags"), QStringLiteral("+genpts"), QStringLiteral("-i"),
                                        QStringLiteral("subtitled.mpg"), QStringLiteral("-map"), QStringLiteral("0:v"),
                                        QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"),
                                        QStringLiteral("0:s"), QStringLiteral("-c"), QStringLiteral("copy"),
                                        QStringLiteral("DISC/subtitled.mkv")},
                    dir) &&
                run(QStringLiteral("ffmpeg"),
                    quiet + QStringList{QStringLiteral("-i"), QStringLiteral("DISC/subtitled.mkv"),
                                        QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-vf"),
                                        QStringLiteral("scale=176:144"), QStringLiteral("-c:v"),
                                        QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), QStringLiteral("copy"),
                                        QStringLiteral("-c:s"), QStringLiteral("dvdsub"), QStringLiteral("-s:s"),
                                        QStringLiteral("352x288"), QStringLiteral("DISC/small.mkv")},
                    dir);
            if (!ok || (!QFile::rename(dir + QStringLiteral("/DISC"), target) && !QFileInfo::exists(target))) {
                return result;
            }
        }
        result.dvd = target;
        result.mkv = target + QStringLiteral("/subtitled.mkv");
        result.smallMkv = target + QStringLiteral("/small.mkv");
        return result;
    }();
    return made;
}

std::shared_ptr<IM_MediaItem> titleItem(const QString& disc, QString* error)
{
    const auto info = QVIFOFileInfo::create(disc, error);
    if (!info || info->programInfos().empty()) {
        return nullptr;
    }
    return IM_MediaItem::createDVDItemWithTitleInfo(info->programInfos().front(), info);
}

std::shared_ptr<IM_MediaItem> fileItem(const QString& path)
{
    auto task = Velmora::createConvertTaskWithFile(path, TestHome::path() + QStringLiteral("/unused.mp4"), {});
    return task ? task->mediaItem() : nullptr;
}

QString outputPath(const QString& name)
{
    const QString folder = TestHome::path() + QStringLiteral("/dvd-out");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

int brightness(const QImage& image, double x, double y)
{
    return qGray(image.pixel(int(x * (image.width() - 1)), int(y * (image.height() - 1))));
}

} // namespace

TEST(ConvertDvd, ATitleConvertsToMp4WithItsChaptersMappedThroughTheTrim)
{
    const Subtitled& fixture = subtitled();
    ASSERT_FALSE(fixture.dvd.isEmpty());
    struct Case {
        QString disc;
        double trimStart; // < 0: whole title
    };
    for (const Case& c : {Case{fixture.dvd, -1.0}, Case{fixture.dvd + QStringLiteral("/VIDEO_TS"), 1.0},
                          Case{fixture.dvd + QStringLiteral("/disc.iso"), -1.0}}) {
        SCOPED_TRACE(qPrintable(c.disc));
        QString error;
        auto item = titleItem(c.disc, &error);
        ASSERT_TRUE(item) << qPrintable(error);
        ASSERT_TRUE(item->isDVDTitle());
        const std::vector<double> starts = item->programInfo()->chapterStarts;
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_NEAR(starts[1], 2.0, 0.5); // chapters fall on whole groups of pictures
        const tagEncodeParamEx param = mp4Record(320, 240);
        item->setEncodeParam(&param);
        double from = 0.0;
        double length = 3.0;
        if (c.trimStart >= 0.0) {
            from = c.trimStart;
            length = 1.5;
            item->removeAllTrimSections();
            item->addTrimSection(std::make_shared<TrimSection>(from, length));
        }
        const QString output = outputPath(QStringLiteral("title.mp4"));
        ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);

        const QJsonObject probe = ffprobe(output, {QStringLiteral("-show_chapters")});
        const QJsonObject video = streamOfType(probe, QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 320);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 240);
        EXPECT_EQ(streamOfType(probe, QStringLiteral("audio")).value(QStringLiteral("codec_name")).toString(),
                  QStringLiteral("aac"));
        EXPECT_NEAR(video.value(QStringLiteral("duration")).toString().toDouble(), length, 0.15);
        const QJsonArray chapters = probe.value(QStringLiteral("chapters")).toArray();
        ASSERT_EQ(chapters.size(), 2);
        const auto time = [&](int index, const char* key) {
            return chapters[index].toObject().value(QLatin1String(key)).toString().toDouble();
        };
        EXPECT_NEAR(time(0, "start_time"), 0.0, 0.01);
        EXPECT_NEAR(time(1, "start_time"), starts[1] - from, 0.05);
        EXPECT_NEAR(time(1, "end_time"), length, 0.15);
        // A picture from the title: blue.
        const QImage picture = QVFrameGrabber::grab(output, 0.5);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(qBlue(picture.pixel(160, 60)), 150);
        EXPECT_LT(qRed(picture.pixel(160, 60)), 80);
    }
}

TEST(ConvertDvd, AScrambledTitleFailsWithASentence)
{
    const Subtitled& fixture = subtitled();
    ASSERT_FALSE(fixture.dvd.isEmpty());
    // A copy of the disc whose first packs say their payload is scrambled.
    const QString disc = TestHome::path() + QStringLiteral("/SCRAMBLED");
    QDir().mkpath(disc + QStringLiteral("/VIDEO_TS"));
    QDirIterator files(fixture.dvd + QStringLiteral("/VIDEO_TS"), QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        ASSERT_TRUE(QFile::copy(path, disc + QStringLiteral("/VIDEO_TS/") + QFileInfo(path).fileName()));
    }
    QFile vob(disc + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB"));
    ASSERT_TRUE(vob.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(vob.open(QIODevice::ReadWrite));
    QByteArray bytes = vob.read(2048 * 32);
    int marked = 0;
    for (int pack = 0; pack + 2048 <= bytes.size(); pack += 2048) {
        const int pes = pack + 14 + (bytes[pack + 13] & 0x07);
        const auto id = uchar(bytes[pes + 3]);
        if (id == 0xbd || (id >= 0xc0 && id <= 0xef)) {
            bytes[pes + 6] = char(bytes[pes + 6] | 0x10);
            ++marked;
        }
    }
    ASSERT_GT(marked, 0);
    ASSERT_TRUE(vob.seek(0));
    ASSERT_EQ(vob.write(bytes), bytes.size());
    vob.close();

    QString error;
    auto item = titleItem(disc, &error);
    ASSERT_TRUE(item) << qPrintable(error);
    const tagEncodeParamEx param = mp4Record(320, 240);
    item->setEncodeParam(&param);
    const QString output = outputPath(QStringLiteral("scrambled.mp4"));
    EXPECT_EQ(convert(item, output, &error), ConvertTaskStateFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("copy-protected"))) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST(ConvertDvd, BitmapSubtitlesAreBurntInWhileTheyShow)
{
    const Subtitled& fixture = subtitled();
    ASSERT_FALSE(fixture.mkv.isEmpty());
    struct Case {
        const char* name;
        QString path;
        bool disc;
    };
    for (const Case& c : {Case{"dvdsub in MKV", fixture.mkv, false}, Case{"DVD title", fixture.dvd, true},
                          Case{"dvdsub placed on a larger picture", fixture.smallMkv, false}}) {
        SCOPED_TRACE(c.name);
        QString error;
        auto item = c.disc ? titleItem(c.path, &error) : fileItem(c.path);
        ASSERT_TRUE(item) << qPrintable(error);
        ASSERT_EQ(item->mediaInfo()->subtitleTracks.size(), 1u);
        const tagEncodeParamEx param = mp4Record(320, 240);
        item->setEncodeParam(&param);
        item->setIsNoSubtitle(false);
        item->setUseExternalSubtitle(false);
        item->setIndexOfSelectedSubtitle(0);
        const QString output = outputPath(QStringLiteral("burnt.mp4"));
        ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);

        const QImage before = QVFrameGrabber::grab(output, 0.5);
        const QImage during = QVFrameGrabber::grab(output, 1.5);
        const QImage after = QVFrameGrabber::grab(output, 2.5);
        ASSERT_FALSE(before.isNull() || during.isNull() || after.isNull());
        // The box covers x 17 % to 82 %, y 69 % to 90 % of the picture.
        EXPECT_GT(brightness(during, 0.5, 0.8) - brightness(before, 0.5, 0.8), 80);
        EXPECT_GT(brightness(during, 0.2, 0.72) - brightness(before, 0.2, 0.72), 80);
        EXPECT_NEAR(brightness(after, 0.5, 0.8), brightness(before, 0.5, 0.8), 20);
        // Elsewhere the picture is untouched.
        EXPECT_NEAR(brightness(during, 0.5, 0.3), brightness(before, 0.5, 0.3), 20);
        EXPECT_NEAR(brightness(during, 0.1, 0.8), brightness(before, 0.1, 0.8), 20);
    }
}
