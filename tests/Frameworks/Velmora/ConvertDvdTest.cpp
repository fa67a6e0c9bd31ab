/*
 * Runs whole conversions to MP4 and judges them by the streams, chapters and pixels of the output.
 * titleItem and fileItem make a media item from a disc or a file; the test then sets its encoding
 * parameters, trim and subtitle choice before convert runs it to a final state. The source
 * fixtures are shared between tests, so the test that alters a disc works on its own copy.
 */
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVFrameGrabber.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/TrimSection.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/SubpictureFixtures.h"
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
#include <QTemporaryDir>

#include <gtest/gtest.h>

// DVD titles and bitmap subtitles as sources, converted through the engine's public entry point
// and read back with ffprobe or decoded again.
using namespace ConvertTestSupport;
using SubpictureFixtures::greyAt;

namespace {

// Takes the first program of the disc. The result is null both when the disc cannot be read and
// when it holds no program; in the second case no error text is set here.
std::shared_ptr<IM_MediaItem> titleItem(const QString& disc, QString* error)
{
    const auto info = QVIFOFileInfo::create(disc, error);
    if (!info || info->programInfos().empty()) {
        return nullptr;
    }
    return IM_MediaItem::createDVDItemWithTitleInfo(info->programInfos().front(), info);
}

// The task is created just to get its media item and is dropped on return, so its output path is
// not converted to here. The shared pointer keeps the item alive.
std::shared_ptr<IM_MediaItem> fileItem(const QString& path)
{
    auto task = Velmora::createConvertTaskWithFile(path, TestHome::path() + QStringLiteral("/unused.mp4"), {});
    return task ? task->mediaItem() : nullptr;
}

// Cases of one test pass the same name, so they share one output file and it must be checked
// before the next case runs.
QString outputPath(const QString& name)
{
    const QString folder = TestHome::path() + QStringLiteral("/dvd-out");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

} // namespace

TEST(ConvertDvd, ATitleConvertsToMp4WithItsChaptersMappedThroughTheTrim)
{
    const SubpictureFixtures::Subtitled& fixture = SubpictureFixtures::subtitled();
    ASSERT_FALSE(fixture.dvd.isEmpty());
    struct Case {
        QString disc;
        double trimStart; // < 0: whole title
    };
    // The same disc is named in three ways: by the folder that holds VIDEO_TS, by VIDEO_TS itself
    // and by an ISO image. The second case also trims.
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
        // Without a trim the expected output is the whole title, 3 seconds long.
        double from = 0.0;
        double length = 3.0;
        if (c.trimStart >= 0.0) {
            from = c.trimStart;
            length = 1.5;
            // Earlier sections are removed so that the new one alone decides the output. Its
            // second argument is a length, not an end: 1.0 and 1.5 keep the title from 1.0 to 2.5
            // seconds.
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
        // Both chapters survive the trim because the kept part, 1.0 to 2.5, spans the boundary
        // near 2.0.
        ASSERT_EQ(chapters.size(), 2);
        const auto time = [&](int index, const char* key) {
            return chapters[index].toObject().value(QLatin1String(key)).toString().toDouble();
        };
        EXPECT_NEAR(time(0, "start_time"), 0.0, 0.01);
        // Chapter times are shifted by the start of the trim. A second chapter at 2.0 in the title
        // starts at about 1.0 in the trimmed file and ends with it at 1.5, while the first is cut
        // to start at 0.
        EXPECT_NEAR(time(1, "start_time"), starts[1] - from, 0.05);
        EXPECT_NEAR(time(1, "end_time"), length, 0.15);
        // A picture from the title: blue.
        const QImage picture = QVFrameGrabber::grab(output, 0.5);
        ASSERT_FALSE(picture.isNull());
        // The bounds are wide because lossy coding shifts the colours.
        EXPECT_GT(qBlue(picture.pixel(160, 60)), 150);
        EXPECT_LT(qRed(picture.pixel(160, 60)), 80);
    }
}

TEST(ConvertDvd, AScrambledTitleFailsWithASentence)
{
    const SubpictureFixtures::Subtitled& fixture = SubpictureFixtures::subtitled();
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
    // QFile::copy carries the permissions of the source over, so a read-only fixture would give a
    // copy that cannot be opened for writing.
    ASSERT_TRUE(vob.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(vob.open(QIODevice::ReadWrite));
    // DVD packs are 2048 bytes long, so this reads up to 32 of them, 65,536 bytes.
    QByteArray bytes = vob.read(2048 * 32);
    int marked = 0;
    for (int pack = 0; pack + 2048 <= bytes.size(); pack += 2048) {
        // An MPEG-2 pack header is 14 bytes long, followed by as many stuffing bytes as the low
        // three bits of its last byte say. With no stuffing, the packet of the second pack starts
        // at 2048 + 14 = 2062.
        const int pes = pack + 14 + (bytes[pack + 13] & 0x07);
        const auto id = uchar(bytes[pes + 3]);
        // Private stream 1 (0xbd), audio (0xc0 to 0xdf) and video (0xe0 to 0xef) packets have a
        // flags byte at offset 6. System headers and navigation packets do not, so they are left
        // alone.
        if (id == 0xbd || (id >= 0xc0 && id <= 0xef)) {
            // Bits 4 and 5 of this byte are the scrambling control. Setting bit 4 marks the
            // payload as scrambled, for example 0x81 becomes 0x91, while the payload itself stays
            // as it was.
            bytes[pes + 6] = char(bytes[pes + 6] | 0x10);
            ++marked;
        }
    }
    // Without a single marked packet the disc would be an ordinary one and the test would say
    // nothing about scrambling.
    ASSERT_GT(marked, 0);
    // The read left the position behind the packs. Going back to 0 lets the write replace them in
    // place, so the file keeps its length and the sector positions stay valid.
    ASSERT_TRUE(vob.seek(0));
    ASSERT_EQ(vob.write(bytes), bytes.size());
    vob.close();

    QString error;
    auto item = titleItem(disc, &error);
    // Opening the title still works, since the marks are in the VOB and not in the IFO files. The
    // failure has to come from the conversion.
    ASSERT_TRUE(item) << qPrintable(error);
    const tagEncodeParamEx param = mp4Record(320, 240);
    item->setEncodeParam(&param);
    const QString output = outputPath(QStringLiteral("scrambled.mp4"));
    EXPECT_EQ(convert(item, output, &error), ConvertTaskStateFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("copy-protected"))) << qPrintable(error);
    // A failed conversion must not leave a partial output file behind.
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST(ConvertDvd, BitmapSubtitlesAreBurntInWhileTheyShow)
{
    const SubpictureFixtures::Subtitled& fixture = SubpictureFixtures::subtitled();
    ASSERT_FALSE(fixture.mkv.isEmpty());
    struct Case {
        const char* name;
        QString path;
        bool disc;
    };
    // The three sources are a subtitle track in a file, one on a disc, and one in a file with a
    // smaller picture, where the box has to be placed and scaled to match. All are measured at the
    // same relative points.
    for (const Case& c : {Case{"dvdsub in MKV", fixture.mkv, false}, Case{"DVD title", fixture.dvd, true},
                          Case{"dvdsub placed on a larger picture", fixture.smallMkv, false}}) {
        SCOPED_TRACE(c.name);
        QString error;
        auto item = c.disc ? titleItem(c.path, &error) : fileItem(c.path);
        ASSERT_TRUE(item) << qPrintable(error);
        // Exactly one track makes index 0, selected below, a valid choice.
        ASSERT_EQ(item->mediaInfo()->subtitleTracks.size(), 1u);
        const tagEncodeParamEx param = mp4Record(320, 240);
        item->setEncodeParam(&param);
        // The subtitle is burnt in from the source's own track, so subtitles are switched on, the
        // external file is switched off and the track is selected by index.
        item->setIsNoSubtitle(false);
        item->setUseExternalSubtitle(false);
        item->setIndexOfSelectedSubtitle(0);
        const QString output = outputPath(QStringLiteral("burnt.mp4"));
        ASSERT_EQ(convert(item, output, &error), ConvertTaskStateSucceeded) << qPrintable(error);

        // The subtitle shows in the middle of the clip, so the three times fall before, during and
        // after it. The first picture is the reference for the other two.
        const QImage before = QVFrameGrabber::grab(output, 0.5);
        const QImage during = QVFrameGrabber::grab(output, 1.5);
        const QImage after = QVFrameGrabber::grab(output, 2.5);
        ASSERT_FALSE(before.isNull() || during.isNull() || after.isNull());
        // The box covers x 17 % to 82 %, y 69 % to 90 % of the picture.
        EXPECT_GT(greyAt(during, {}, 0.5, 0.8) - greyAt(before, {}, 0.5, 0.8), 80);
        // This point lies just inside the top left corner of the box: in a 320 by 240 picture it
        // is at x 64, y 173, while the box begins near x 54, y 166. A box that is too small or
        // shifted right or down would miss it.
        EXPECT_GT(greyAt(during, {}, 0.2, 0.72) - greyAt(before, {}, 0.2, 0.72), 80);
        // The spot must return to its earlier grey, which fails if the subtitle stays on after its
        // end time. The margin of 20 levels allows for coding noise.
        EXPECT_NEAR(greyAt(after, {}, 0.5, 0.8), greyAt(before, {}, 0.5, 0.8), 20);
        // Elsewhere the picture is untouched.
        EXPECT_NEAR(greyAt(during, {}, 0.5, 0.3), greyAt(before, {}, 0.5, 0.3), 20);
        // This point is at the height of the box but left of it, x 32 against an edge near 54, so
        // a box drawn too wide would be noticed.
        EXPECT_NEAR(greyAt(during, {}, 0.1, 0.8), greyAt(before, {}, 0.1, 0.8), 20);
    }
}
