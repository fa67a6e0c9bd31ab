/*
 * Checks what a probe reports about ordinary media files and DVD structures, and that unusable
 * input gives no info object but an error text. Each test opens fixtures through
 * QVMediaFileInfo::create or QVIFOFileInfo::create and reads the program and its stream lists;
 * several also wrap the result in an IM_MediaItem to see the same facts from the item's side.
 * Broken inputs are written under TestHome::path(), and the broken-disc test damages one copy
 * again and again, so its steps depend on their order. The last test takes ffprobe's JSON as its
 * reference and needs that tool to be startable by name.
 */
#include "QuestrelFixtures.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Dereferences info without a check, so the callers assert that the probe succeeded before they
// come here. program counts from zero, and the item receives both that program and the info it
// belongs to.
std::shared_ptr<IM_MediaItem> itemOf(const std::shared_ptr<QVMediaFileInfo>& info, size_t program = 0)
{
    return std::make_shared<IM_MediaItem>(info->programInfos().at(program), info);
}

} // namespace

// Follows one file through both layers: first the stream lists of the program, then the values the
// item derives from them. The count assertions are fatal because the itemAtIndex results after
// them are dereferenced directly.
TEST(Probe, TracksLanguagesAndSubtitles)
{
    const QString path = QuestrelFixtures::twoAudioOneSubtitle();
    ASSERT_FALSE(path.isEmpty());
    QString error;
    const auto info = QVMediaFileInfo::create(path, 0, &error);
    ASSERT_TRUE(info) << qPrintable(error);
    EXPECT_TRUE(info->isSeekable());
    ASSERT_EQ(info->programInfos().size(), 1u);
    const ProgramInfo& program = *info->programInfos()[0];
    // AAC is coded in frames of 1024 samples, about 23 ms at 44100 Hz, so the length need not be
    // exactly one second.
    EXPECT_NEAR(program.mediaLength, 1.0, 0.1);
    ASSERT_EQ(program.videoStreamInfos.count(), 1u);
    EXPECT_EQ(program.videoStreamInfos.itemAtIndex(0)->fourCC, QVFourCC("MP4V"));
    EXPECT_NEAR(program.videoStreamInfos.itemAtIndex(0)->videoSrcInfo.fps, 25.0, 0.01);
    ASSERT_EQ(program.audioStreamInfos.count(), 2u);
    EXPECT_EQ(program.audioStreamInfos.itemAtIndex(0)->language, QStringLiteral("eng"));
    EXPECT_EQ(program.audioStreamInfos.itemAtIndex(1)->language, QStringLiteral("fre"));
    EXPECT_EQ(program.audioStreamInfos.itemAtIndex(1)->audioInfo, (AudioInfo{44100, 1}));
    // A code is four characters long, so shorter names such as AAC and SRT are filled up with a
    // space.
    EXPECT_EQ(program.audioStreamInfos.itemAtIndex(0)->fourCC, QVFourCC("AAC "));
    ASSERT_EQ(program.subPicStreamInfos.count(), 1u);
    EXPECT_EQ(program.subPicStreamInfos.itemAtIndex(0)->fourCC, QVFourCC("SRT "));
    EXPECT_EQ(program.subPicStreamInfos.itemAtIndex(0)->languageDesc, QStringLiteral("ger"));

    const auto item = itemOf(info);
    EXPECT_EQ(item->width(), 160);
    EXPECT_EQ(item->height(), 120);
    EXPECT_EQ(item->audioLangs(), (QStringList{QStringLiteral("eng"), QStringLiteral("fre")}));
    // The lookup key counts tracks from 0 while the text shown to the user counts from 1, so key 0
    // gives "1: eng AAC 1ch".
    EXPECT_EQ(item->audioTrackDescriptions().value(0), QStringLiteral("1: eng AAC 1ch"));
    EXPECT_EQ(item->audioTrackDescriptions().value(1), QStringLiteral("2: fre AAC 1ch"));
    EXPECT_EQ(item->subtitleLangs(), QStringList{QStringLiteral("ger")});
    EXPECT_TRUE(item->canTryLossless());
    // Without any choice made on the item, the first audio stream is the selected one. The
    // comparison uses the stream's own ID, not its position in the list.
    EXPECT_EQ(item->mediaInfo()->selectedAudioStreamID, program.audioStreamInfos.itemAtIndex(0)->ID);
}

TEST(Probe, RotationAudioOnlyAndCoverArt)
{
    const auto rotated = QVMediaFileInfo::create(QuestrelFixtures::rotated());
    ASSERT_TRUE(rotated);
    const VideoStreamInfo* video = rotated->programInfos()[0]->videoStreamInfos.itemAtIndex(0);
    ASSERT_TRUE(video);
    // The stream keeps the size as coded and reports the turn apart from it; applying the turn is
    // left to the item.
    EXPECT_EQ(video->GetSrcRotate(), 270); // clockwise
    EXPECT_EQ(video->videoSrcInfo.width, 160);
    const auto rotatedItem = itemOf(rotated);
    // A quarter turn swaps the sides: 160x120 with a rotation of 270 becomes 120x160 on the item,
    // while storedWidth below still gives the coded 160.
    EXPECT_EQ(rotatedItem->width(), 120);
    EXPECT_EQ(rotatedItem->height(), 160);
    EXPECT_EQ(rotatedItem->mediaInfo()->storedWidth, 160);

    const auto audio = QVMediaFileInfo::create(MediaFixtures::audioOnly());
    ASSERT_TRUE(audio);
    // A file without a picture still has a program, so an item can be built from it.
    const auto audioItem = itemOf(audio);
    EXPECT_FALSE(audioItem->hasVideo());
    EXPECT_TRUE(audioItem->hasAudio());
    EXPECT_EQ(audioItem->mediaInfo()->audioSampleRate, 44100);

    const auto cover = QVMediaFileInfo::create(QuestrelFixtures::withCover());
    ASSERT_TRUE(cover);
    // The embedded picture comes out as artwork on the info and as image() on the item. If it were
    // counted as a video stream, hasVideo() would turn a song into a video item.
    EXPECT_EQ(cover->artwork().size(), QSize(64, 64));
    EXPECT_EQ(cover->programInfos()[0]->videoStreamInfos.count(), 0u); // the cover is not a video stream
    EXPECT_EQ(cover->id3Info().title, QStringLiteral("Song"));
    EXPECT_EQ(cover->id3Info().trackNumber, 3);
    EXPECT_EQ(cover->id3Info().trackCount, 12);
    const auto coverItem = itemOf(cover);
    EXPECT_FALSE(coverItem->hasVideo());
    EXPECT_FALSE(coverItem->image().isNull());
    EXPECT_TRUE(coverItem->hasLoadID3Info());
}

// Builds one bad input of each kind and expects a null result with a filled error string. The last
// part turns the question round: good content under a misleading name has to open.
TEST(Probe, BadFilesFailWithASentence)
{
    const QString dir = TestHome::path();
    const QString empty = dir + QStringLiteral("/empty.mp4");
    TestHome::writeFile(empty, QByteArray());
    const QString random = dir + QStringLiteral("/random.mkv");
    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same noise on each run, so a failure can be repeated. bounded(256)
    // yields 0 to 255, the full range of a byte.
    QRandomGenerator generator(42);
    for (char& c : noise) {
        c = char(generator.bounded(256));
    }
    TestHome::writeFile(random, noise);
    QFile source(MediaFixtures::videoWithAudio());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // These bytes are used three times below: cut to a third, whole but without read permission,
    // and whole under another extension.
    const QByteArray whole = source.readAll();
    const QString truncated = dir + QStringLiteral("/truncated.mp4");
    TestHome::writeFile(truncated, whole.left(whole.size() / 3));
    const QString unreadable = dir + QStringLiteral("/locked.mp4");
    TestHome::writeFile(unreadable, whole);
    // Only the owner's write bit is left, so an ordinary user cannot open the file for reading.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);

    const QString pipe = dir + QStringLiteral("/pipe.mp4");
    // Nothing ever writes to this pipe. A plain blocking open for reading would wait for a writer
    // without end, so the probe has to turn the pipe down before it gets that far.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The list also holds the folder itself and a path that does not exist. A fresh error string
    // for each path keeps one message from standing in for the next.
    for (const QString& path : {empty, random, dir, dir + QStringLiteral("/missing.mp4"), pipe}) {
        QString error;
        EXPECT_FALSE(QVMediaFileInfo::create(path, 0, &error)) << qPrintable(path);
        EXPECT_FALSE(error.isEmpty()) << qPrintable(path);
    }
    if (!QFileInfo(unreadable).isReadable()) { // root reads everything
        QString error;
        EXPECT_FALSE(QVMediaFileInfo::create(unreadable, 0, &error));
        // The text must name permissions, so the user learns that the file itself may be fine.
        // Rewording the message without that word breaks this test.
        EXPECT_TRUE(error.contains(QStringLiteral("permissions")));
    }
    // A truncated MP4 whose index sits at the end fails; either way nothing crashes or hangs.
    QString error;
    // Both outcomes are accepted, but a null result must bring an error text with it.
    const auto partial = QVMediaFileInfo::create(truncated, 0, &error);
    EXPECT_TRUE(partial || !error.isEmpty());

    // A file with the wrong extension is read by its content.
    const QString renamed = dir + QStringLiteral("/really-mp4.avi");
    TestHome::writeFile(renamed, whole);
    const auto byContent = QVMediaFileInfo::create(renamed);
    ASSERT_TRUE(byContent);
    EXPECT_EQ(byContent->programInfos()[0]->videoStreamInfos.count(), 1u);
}

// One disc is opened in three ways and must look the same each time: by the folder above VIDEO_TS,
// by VIDEO_TS itself and by an image file.
TEST(Probe, DVDFolderAndImageGiveOneProgramPerTitle)
{
    const QString folder = QuestrelFixtures::dvdFolder();
    const QString image = QuestrelFixtures::dvdImage();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_FALSE(image.isEmpty());
    for (const QString& path : {folder, folder + QStringLiteral("/VIDEO_TS"), image}) {
        QString error;
        const auto disc = QVIFOFileInfo::create(path, &error);
        ASSERT_TRUE(disc) << qPrintable(path) << ": " << qPrintable(error);
        EXPECT_FALSE(disc->hasCSSProtect());
        ASSERT_EQ(disc->programInfos().size(), 2u) << qPrintable(path);
        const ProgramInfo& first = *disc->programInfos()[0];
        const ProgramInfo& second = *disc->programInfos()[1];
        // Title IDs count from 1, while the position in programInfos() counts from 0.
        EXPECT_EQ(first.ID, 1);
        EXPECT_EQ(second.ID, 2);
        EXPECT_NEAR(first.mediaLength, 2.0, 0.3);
        EXPECT_NEAR(second.mediaLength, 1.0, 0.3);
        EXPECT_EQ(disc->mainTitle(), 1);
        ASSERT_EQ(first.chapterStarts.size(), 2u);
        // The second chapter starts about halfway through the two-second title.
        EXPECT_NEAR(first.chapterStarts[1], 1.0, 0.2);
        const VideoStreamInfo* video = first.videoStreamInfos.itemAtIndex(0);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->fourCC, QVFourCC("MPG2"));
        EXPECT_EQ(video->videoSrcInfo.height, 576);
        // The display width carries the picture's shape: 576 lines at 16:9 give 576 * 16 / 9 =
        // 1024.
        EXPECT_EQ(video->displayWidth, 1024);
        ASSERT_EQ(first.audioStreamInfos.count(), 1u);
        // The disc gives a two-letter language code, unlike the three-letter "eng" of the media
        // file in the first test.
        EXPECT_EQ(first.audioStreamInfos.itemAtIndex(0)->language, QStringLiteral("en"));

        // The second title is used, so an item that fell back to the main title would show up in
        // the ID check below.
        const auto title = IM_MediaItem::createDVDItemWithTitleInfo(disc->programInfos()[1], disc);
        EXPECT_TRUE(title->isDVDTitle());
        EXPECT_TRUE(title->hasVideo());
        // The item hands back the disc info it was made with, and isIFOFileInfo tells from the
        // plain pointer that it is a disc and not an ordinary file.
        EXPECT_TRUE(QVIFOFileInfo::isIFOFileInfo(title->mediaFileInfo().get()));
        EXPECT_EQ(title->programInfo()->ID, 2);
    }
    QString error;
    const auto image2 = QVIFOFileInfo::create(image, &error);
    ASSERT_TRUE(image2);
    EXPECT_EQ(image2->volumeName(), QStringLiteral("TESTDISC"));
}

// Damages one copy of the good disc in five ways, one after the other. Each round starts from
// fresh copies of the files it changes, so only the damage of that round can be the cause of the
// failure.
TEST(Probe, ABrokenDiscFailsWithASentence)
{
    const QString folder = QuestrelFixtures::dvdFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QString broken = TestHome::path() + QStringLiteral("/BROKEN/VIDEO_TS");
    QDir().mkpath(broken);
    for (const QString& name : QDir(folder + QStringLiteral("/VIDEO_TS")).entryList(QDir::Files)) {
        QFile::copy(folder + QStringLiteral("/VIDEO_TS/") + name, broken + QLatin1Char('/') + name);
    }
    // A DVD keeps a backup of each IFO as a BUP, and libdvdread turns to it when the IFO cannot be
    // used. Both must be damaged alike, or the backup would let the disc open.
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        QFile file(broken + QLatin1String(ifo));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // ReadWrite does not truncate, so only the first 2048-byte sector is overwritten and the
        // file keeps its length.
        file.write(QByteArray(2048, '\x5a'));
    }
    QString error;
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error));
    EXPECT_FALSE(error.isEmpty());

    // Tables that end past the end of the file (libdvdread would free them twice).
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        // QFile::copy does not overwrite an existing file, so the damaged one has to go first. The
        // copy also takes over the permissions of its source, which is why write access is set
        // explicitly afterwards.
        QFile::remove(broken + QLatin1String(ifo));
        QFile::copy(folder + QStringLiteral("/VIDEO_TS") + QLatin1String(ifo), broken + QLatin1String(ifo));
        QFile::setPermissions(broken + QLatin1String(ifo), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(broken + QLatin1String(ifo));
        // 3516 bytes are one sector of 2048 and 1468 bytes of the next, so the file stops in the
        // middle of a sector.
        ASSERT_TRUE(file.resize(3516));
    }
    // The string still holds the message of the round before. Without clearing it, the check for a
    // filled error would pass even if this call wrote nothing.
    error.clear();
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error));
    EXPECT_FALSE(error.isEmpty());
    // An IFO that is not whole sectors (libdvdread overruns its buffer reading its end).
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        QFile::remove(broken + QLatin1String(ifo));
        QFile::copy(folder + QStringLiteral("/VIDEO_TS") + QLatin1String(ifo), broken + QLatin1String(ifo));
        QFile::setPermissions(broken + QLatin1String(ifo), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(broken + QLatin1String(ifo));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Eight more bytes leave all the original data in place and spoil only the length, which
        // is then no multiple of 2048.
        file.write(QByteArray(8, '\0'));
    }
    error.clear();
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A title table shorter than its own header.
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        QFile::remove(broken + QLatin1String(ifo));
        QFile::copy(folder + QStringLiteral("/VIDEO_TS") + QLatin1String(ifo), broken + QLatin1String(ifo));
        QFile::setPermissions(broken + QLatin1String(ifo), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(broken + QLatin1String(ifo));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Two big-endian bytes give the sector of the title table, and 2048 turns it into a byte
        // offset: 00 01 gives 2048.
        const qsizetype table = 2048 * ((uchar(bytes[0xC6]) << 8) | uchar(bytes[0xC7]));
        // An offset of 0 would mean there is no table, and the writes below would then hit the
        // start of the file instead.
        ASSERT_GT(table, 0);
        // Bytes 4 to 7 of the table hold the big-endian position of its last byte. The value 4
        // ends the table inside its own eight-byte header.
        bytes[table + 4] = bytes[table + 5] = bytes[table + 6] = 0;
        bytes[table + 7] = 4; // last byte 4
        // readAll() left the position at the end, so without the seek the changed bytes would be
        // appended and the old ones would stay in force.
        file.seek(0);
        file.write(bytes);
    }
    error.clear();
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error));
    EXPECT_FALSE(error.isEmpty());

    // A first-play command table whose commands do not fit it (another double free in libdvdread).
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) {
        QFile::remove(broken + QLatin1String(ifo));
        QFile::copy(folder + QStringLiteral("/VIDEO_TS") + QLatin1String(ifo), broken + QLatin1String(ifo));
        QFile::setPermissions(broken + QLatin1String(ifo), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(broken + QLatin1String(ifo));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Reads n bytes as one big-endian number: 01 02 gives 258. n may be at most 4 to fit the
        // result, and the range must lie inside bytes.
        auto be = [&](qsizetype at, int n) {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i) {
                v = v << 8 | uchar(bytes[at + i]);
            }
            return v;
        };
        // Unlike the title table above, this address is already in bytes and is not multiplied by
        // the sector size. The command table's own address is relative to it, hence the sum.
        const qsizetype firstPlay = be(0x84, 4);
        const qsizetype commands = firstPlay + be(firstPlay + 0xE4, 2);
        ASSERT_GT(commands, firstPlay);
        // This is the high byte of a two-byte count. At eight bytes a command, 32768 commands
        // would need 262144 bytes.
        bytes[commands + 4] = char(0x80); // 32768 cell commands
        file.seek(0);
        file.write(bytes);
    }
    error.clear();
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error));
    EXPECT_FALSE(error.isEmpty());
    for (const char* ifo : {"/VIDEO_TS.IFO", "/VIDEO_TS.BUP"}) { // sound again; now the title set is cut
        QFile::remove(broken + QLatin1String(ifo));
        QFile::copy(folder + QStringLiteral("/VIDEO_TS") + QLatin1String(ifo), broken + QLatin1String(ifo));
    }
    for (const char* vts : {"/VTS_01_0.IFO", "/VTS_01_0.BUP"}) {
        QFile::setPermissions(broken + QLatin1String(vts), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile file(broken + QLatin1String(vts));
        // 2600 bytes are one full sector and 552 bytes of the next. The disc's main IFO is whole
        // again here, so the failure has to come from the title set.
        ASSERT_TRUE(file.resize(2600));
    }
    error.clear();
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path() + QStringLiteral("/BROKEN"), &error)); // no title readable
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QVIFOFileInfo::create(TestHome::path(), &error)); // a folder without a disc
}

namespace {

// Returns an empty object when ffprobe cannot be started or prints no valid JSON. The caller then
// reads zeros and empty strings, and its comparisons fail rather than pass unnoticed.
QJsonObject ffprobe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                   QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

// Pairs the streams ffprobe lists with those of the program, type by type, over several containers
// and one VOB opened as a plain file.
TEST(Probe, FieldsMatchFfprobe)
{
    const QStringList files{QuestrelFixtures::twoAudioOneSubtitle(),
                            QuestrelFixtures::rotated(),
                            QuestrelFixtures::withCover(),
                            MediaFixtures::videoWithAudio(QSize(320, 240), 1.0, QStringLiteral("mov")),
                            MediaFixtures::audioOnly(1.0, QStringLiteral("m4a")),
                            MediaFixtures::make({true, true, {176, 144}, 1.0, 30, QStringLiteral("ts"), {}, 1, false}),
                            QuestrelFixtures::dvdFolder() + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")};
    for (const QString& path : files) {
        ASSERT_FALSE(path.isEmpty());
        const QJsonObject probe = ffprobe(path);
        const auto info = QVMediaFileInfo::create(path);
        ASSERT_TRUE(info) << qPrintable(path);
        const ProgramInfo& program = *info->programInfos()[0];
        EXPECT_NEAR(program.mediaLength,
                    probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble(), 0.05)
            << qPrintable(path);
        // Each type has its own counter because ffprobe numbers all streams in one row. For video,
        // audio, audio, subtitle, the second audio stream is entry 1 of the audio list, not entry
        // 2.
        size_t video = 0;
        size_t audio = 0;
        size_t subtitle = 0;
        for (const QJsonValue& value : probe[QStringLiteral("streams")].toArray()) {
            const QJsonObject s = value.toObject();
            const QString type = s[QStringLiteral("codec_type")].toString();
            const QByteArray codec = s[QStringLiteral("codec_name")].toString().toLatin1();
            const QString language = s[QStringLiteral("tags")][QStringLiteral("language")].toString();
            if (type == QLatin1String("video")) {
                // ffprobe lists cover art as a video stream with this mark. It is passed over
                // without moving the counter, so the final count for the cover file stays 0.
                if (s[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt() == 1) {
                    continue;
                }
                const VideoStreamInfo* v = program.videoStreamInfos.itemAtIndex(video++);
                ASSERT_TRUE(v) << qPrintable(path);
                EXPECT_EQ(v->videoSrcInfo.width, s[QStringLiteral("width")].toInt()) << qPrintable(path);
                EXPECT_EQ(v->videoSrcInfo.height, s[QStringLiteral("height")].toInt()) << qPrintable(path);
                // ffprobe's codec name is translated by the codec table, so the probe and the
                // table have to agree on the code.
                EXPECT_EQ(v->fourCC, QVCodecTable::fourCCForFFmpegName(codec.constData())) << qPrintable(path);
            } else if (type == QLatin1String("audio")) {
                const AudioStreamInfo* a = program.audioStreamInfos.itemAtIndex(audio++);
                ASSERT_TRUE(a) << qPrintable(path);
                EXPECT_EQ(a->audioInfo.sampleRate, s[QStringLiteral("sample_rate")].toString().toInt());
                EXPECT_EQ(a->audioInfo.channels, s[QStringLiteral("channels")].toInt());
                EXPECT_EQ(a->language, language);
                EXPECT_EQ(a->fourCC, QVCodecTable::fourCCForFFmpegName(codec.constData())) << codec.constData();
            } else if (type == QLatin1String("subtitle")) {
                const SubPicStreamInfo* t = program.subPicStreamInfos.itemAtIndex(subtitle++);
                ASSERT_TRUE(t);
                EXPECT_EQ(t->languageDesc, language);
            }
        }
        // The loop only proves that each listed stream has a partner. The totals catch streams
        // that the program has and ffprobe does not.
        EXPECT_EQ(program.videoStreamInfos.count(), video) << qPrintable(path);
        EXPECT_EQ(program.audioStreamInfos.count(), audio) << qPrintable(path);
        EXPECT_EQ(program.subPicStreamInfos.count(), subtitle) << qPrintable(path);
    }
}
