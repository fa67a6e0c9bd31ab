/*
 * Checks the record kept for one source file and its output settings. Most tests start from an
 * item built by hand from stream descriptions, so no media file is opened for them. They follow
 * its defaults, trim sections, deep copy, output name and stream choice, often changing the item
 * through a setter and then reading the result from its mediaInfo record. The subtitle test uses
 * real files and reads the log back, and the last test works out disk space from a bare record.
 */
#include "Questrel/IM_MediaItem.h"
#include "Basterra/IM_Logger.h"
#include "Questrel/QVFourCC.h"

#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a new item on every call, so tests can change theirs freely. The path is only a name here
// and no such file is needed.
std::shared_ptr<IM_MediaItem> probedItem()
{
    auto program = std::make_shared<ProgramInfo>();
    program->mediaLength = 60.0;
    VideoStreamInfo video;
    video.ID = 0;
    video.fourCC = QVFourCC("H264");
    video.videoSrcInfo = {1920, 1080, 25.0};
    // The display size swaps the stored width and height, so a test can tell which of the two an
    // item reports.
    video.displayWidth = 1080;
    video.displayHeight = 1920;
    program->videoStreamInfos.append(video);
    AudioStreamInfo eng;
    eng.ID = 1;
    eng.fourCC = QVFourCC("AAC ");
    eng.audioInfo = {48000, 2};
    eng.language = QStringLiteral("eng");
    // Starts as a copy of the English track and so keeps its codec. ID, language and format are
    // then replaced.
    AudioStreamInfo fre = eng;
    fre.ID = 2;
    fre.language = QStringLiteral("fre");
    fre.audioInfo = {44100, 6};
    program->audioStreamInfos.append(eng);
    program->audioStreamInfos.append(fre);
    // This is a stream ID, not a position: the French track has ID 2 but index 1.
    program->bestAudioStreamID = 2;
    SubPicStreamInfo sub;
    sub.ID = 3;
    sub.fourCC = QVFourCC("SRT ");
    // The subtitle's language is set in languageDesc, unlike the audio tracks, which use language.
    // subtitleLangs must still report it.
    sub.languageDesc = QStringLiteral("ger");
    program->subPicStreamInfos.append(sub);
    auto file = std::make_shared<QVMediaFileInfo>(QStringLiteral("/media/Holiday.mov"));
    return std::make_shared<IM_MediaItem>(program, file);
}

} // namespace

TEST(IM_MediaItem, AProbedItemStartsWithTheDefaults)
{
    const auto item = probedItem();
    EXPECT_EQ(item->mediaPath(), QStringLiteral("/media/Holiday.mov"));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Holiday"));
    EXPECT_TRUE(item->hasVideo());
    EXPECT_TRUE(item->hasAudio());
    EXPECT_EQ(item->width(), 1080);
    EXPECT_EQ(item->height(), 1920);
    EXPECT_EQ(item->mediaInfo()->storedWidth, 1920);
    EXPECT_EQ(*item->cropRect(), (tagRECT{0, 0, 1080, 1920}));
    EXPECT_EQ(item->effect()->volume, 100u);
    EXPECT_EQ(item->mediaInfo()->keepOwnSound, 1);
    // An index of -1 means that nothing was chosen by hand. The item then falls back on the
    // program's best audio stream, hence ID 2 and 6 channels below.
    EXPECT_EQ(item->indexOfSelectedAudioStream(), -1);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);
    EXPECT_EQ(item->iDOfSelectedAudioStream(), 2);
    EXPECT_EQ(item->mediaInfo()->audioChannels, 6);
    // No format yet; the picture is left as the source has it, as for every new item.
    tagEncodeParamEx fresh;
    fresh.video.editField8 = 1;
    EXPECT_EQ(*item->encodeParam(), fresh);
    EXPECT_EQ(*IM_MediaItem(QStringLiteral("/media/a.mp4")).encodeParam(), fresh);
    EXPECT_TRUE(item->trimSections().isEmpty());
    EXPECT_EQ(item->audioLangs(), (QStringList{QStringLiteral("eng"), QStringLiteral("fre")}));
    // The codec code is padded to four characters, "AAC ", and the description drops the blank.
    EXPECT_EQ(item->audioTrackDescriptions().value(1), QStringLiteral("2: fre AAC 6ch"));
    EXPECT_EQ(item->subtitleLangs(), QStringList{QStringLiteral("ger")});
    EXPECT_EQ(item->subtitleIDs(), QList<int32_t>{3});
    EXPECT_EQ(item->externalSubtitleFontSize(), 96); // 5 % of 1920
    EXPECT_FALSE(item->canTryLossless());            // not seekable: never probed
}

TEST(IM_MediaItem, TrimRules)
{
    const auto item = probedItem();
    // Without sections the trim covers the whole source, here 0 to 60 seconds.
    EXPECT_DOUBLE_EQ(item->trimBegin(), 0.0);
    EXPECT_DOUBLE_EQ(item->trimLength(), 60.0);
    // A section is given as begin and length, so this one runs from 30 to 40 and the next from 5
    // to 7.
    auto a = std::make_shared<TrimSection>(30.0, 10.0);
    auto b = std::make_shared<TrimSection>(5.0, 2.0);
    item->addTrimSection(a);
    item->addTrimSection(b);
    auto c = std::make_shared<TrimSection>(5.0, 2.0); // equal, but another record
    item->insertTrimSection(c, 0);
    EXPECT_DOUBLE_EQ(item->trimBegin(), 5.0);
    // Section lengths are added up: 10 + 2 + 2 = 14.
    EXPECT_DOUBLE_EQ(item->trimLength(), 14.0);
    // Removal goes by object and not by value. c equals b but must stay, or only one section would
    // be left.
    item->removeTrimSection(b);
    ASSERT_EQ(item->trimSections().size(), 2);
    EXPECT_EQ(item->trimSections()[0], c);
    EXPECT_EQ(item->trimSections()[1], a);
    EXPECT_EQ(item->dstLength(), QStringLiteral("00:00:12"));

    // Setting begin or length directly replaces the list, so the two sections end up as a single
    // one.
    item->setTrimBegin(10.0);
    item->setTrimLength(20.0);
    ASSERT_EQ(item->trimSections().size(), 1);
    EXPECT_DOUBLE_EQ(item->trimBegin(), 10.0);
    EXPECT_DOUBLE_EQ(item->trimLength(), 20.0);
    // The source ends at 60 and the trim begins at 10, so 50 is the most that is left.
    item->setTrimLength(500.0); // clamped to the source
    EXPECT_DOUBLE_EQ(item->trimLength(), 50.0);
    item->setTrimBegin(-3.0);
    EXPECT_DOUBLE_EQ(item->trimBegin(), 0.0);
    item->removeAllTrimSections();
    EXPECT_DOUBLE_EQ(item->trimLength(), 60.0);
}

TEST(IM_MediaItem, CopyIsDeep)
{
    const auto item = probedItem();
    item->addTrimSection(std::make_shared<TrimSection>(1.0, 2.0));
    item->effect()->brightness = 20;
    item->externalSubtitlePathArray() << QStringLiteral("/a.srt");
    item->extensionSlot().insert(QStringLiteral("vr"), 2);
    item->addChild(probedItem());
    const auto copy = item->copy();
    // Sections, effect and children are reached through pointers. If the copy shared them, these
    // edits would show up in the first item.
    copy->trimSections()[0]->setLength(9.0);
    copy->effect()->brightness = -5;
    copy->setDstTitle(QStringLiteral("Other"));
    copy->externalSubtitlePathArray().clear();
    copy->children()[0]->setDstTitle(QStringLiteral("Child"));
    EXPECT_DOUBLE_EQ(item->trimSections()[0]->length(), 2.0);
    EXPECT_EQ(item->effect()->brightness, 20);
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Holiday"));
    EXPECT_EQ(item->externalSubtitlePathArray().size(), 1);
    EXPECT_EQ(item->children()[0]->dstTitle(), QStringLiteral("Holiday"));
    EXPECT_EQ(copy->extensionSlot().value(QStringLiteral("vr")).toInt(), 2);
    // Having a child is what makes an item a group, and the copy takes its children along.
    EXPECT_TRUE(copy->isGroup());
    EXPECT_EQ(copy->audioLangs(), item->audioLangs());
}

TEST(IM_MediaItem, OutputNamesRecordsAndKeys)
{
    const auto item = probedItem();
    tagEncodeParamEx param;
    // The container code decides the file suffix: this one gives .mp4.
    param.containerFourCC = QVFourCC("MMP4");
    param.video.height = 720;
    item->setEncodeParam(&param);
    EXPECT_EQ(item->dstName(), QStringLiteral("Holiday.mp4"));
    EXPECT_TRUE(item->supportMetadata());
    EXPECT_TRUE(item->formatSupportMultiTrack());
    item->setDstTitle(QStringLiteral("Trip"));
    EXPECT_EQ(item->dstName(), QStringLiteral("Trip.mp4"));
    EXPECT_TRUE(item->existsOutputFileTitle(QStringLiteral("Trip")));
    // The size now follows the output height and not the source: 5 % of 720 is 36.
    item->resetSubTitleFontSize();
    EXPECT_EQ(item->externalSubtitleFontSize(), 36);
    param.containerFourCC = QVFourCC("MAVI");
    item->setEncodeParam(&param);
    EXPECT_FALSE(item->formatSupportMultiTrack());
    // encodeParam hands out the item's own record, so a change through it needs no setter and
    // shows up in mediaInfo.
    item->encodeParam()->video.width = 640; // in place
    EXPECT_EQ(item->mediaInfo()->encodeParam.video.width, 640);
    item->setEncodeParam(nullptr); // back to a new item's record
    tagEncodeParamEx fresh;
    fresh.video.editField8 = 1;
    EXPECT_EQ(*item->encodeParam(), fresh);
    // Sets title and suffix at once. The name keeps .mkv although the record was just reset and
    // names no container.
    item->setDstName(QStringLiteral("Final.mkv"));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Final"));
    EXPECT_EQ(item->dstName(), QStringLiteral("Final.mkv"));

    item->setValue(kMediaItemIsNoSubtitleKey, true);
    EXPECT_TRUE(item->isNoSubtitle());
    item->setValue(kMediaItemIsBurnKey, true);
    // setValue does not turn this key on: it still reads false after being set to true.
    EXPECT_FALSE(item->value(kMediaItemIsBurnKey).toBool());
    EXPECT_TRUE(item->value(kMediaItemCreateAtKey).toDateTime().isValid());

    item->setIndexOfSelectedSubtitle(0);
    EXPECT_EQ(item->iDOfSelectedSubtitle(), 3);
    // There is one subtitle, so index 7 is out of range and reads as no selection.
    item->setIndexOfSelectedSubtitle(7);
    EXPECT_EQ(item->iDOfSelectedSubtitle(), -1);
    // A choice by hand wins over the best stream, ID 2. It also moves the selected flag, so that
    // one track carries it and the other does not.
    item->setIndexOfSelectedAudioStream(0);
    EXPECT_EQ(item->iDOfSelectedAudioStream(), 1);
    EXPECT_EQ(item->mediaInfo()->audioTracks[0].selected, 1);
    EXPECT_EQ(item->mediaInfo()->audioTracks[1].selected, 0);
}

TEST(IM_MediaItem, ExternalSubtitlesAreCheckedAndTheirCharsetDetected)
{
    const auto item = probedItem();
    const QString latin = TestHome::path() + QStringLiteral("/latin.srt");
    // Windows-1252 text: "Très déçu, où êtes-vous? Ça va à l'école." repeated.
    QByteArray text = "1\n00:00:01,000 --> 00:00:02,000\n";
    // One line is little for charset detection to go on, so the text is repeated.
    for (int i = 0; i < 20; ++i) {
        // Letters such as a, c and f are written as escapes after an accented byte. As plain
        // letters they would be read as further hex digits of the escape before them.
        text +=
            "Tr\xe8s d\xe9\xe7u, o\xf9 \xeates-vous? \xc7\x61 va \xe0 l'\xe9\x63ole. Pr\xe9\x66\xe9r\xe9 \xe9t\xe9.\n";
    }
    TestHome::writeFile(latin, text);
    // An empty charset asks for detection, while a given one is stored as it is, as the second
    // load shows.
    ASSERT_TRUE(item->loadExternalSubtitle(latin, QString(), QStringLiteral("fre"), false));
    ASSERT_EQ(item->mediaInfo()->externalSubtitles.size(), 1u);
    const QString charset = item->mediaInfo()->externalSubtitles[0].characterEncoding;
    // For this text the Windows and ISO code pages hardly differ, so either family is accepted.
    EXPECT_TRUE(charset.startsWith(QStringLiteral("WINDOWS-125")) || charset.startsWith(QStringLiteral("ISO-8859")))
        << qPrintable(charset);
    EXPECT_EQ(item->externalSubtitlePath(), latin);
    EXPECT_TRUE(item->useExternalSubtitle());
    EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].track.fourCC, QVFourCC("SRT "));

    ASSERT_TRUE(item->loadExternalSubtitle(latin, QStringLiteral("UTF-8"), QString(), true));
    // Loading the same path again updates its entry instead of adding a second one.
    EXPECT_EQ(item->mediaInfo()->externalSubtitles.size(), 1u);
    EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].characterEncoding, QStringLiteral("UTF-8"));

    const QString notSubtitle = TestHome::path() + QStringLiteral("/clip.mp4");
    TestHome::writeFile(notSubtitle, "x");
    // The refusals that follow have different causes: a wrong suffix, a missing file, a language
    // code that is too long, and content that is not text. None of them may change the list, which
    // still has one path afterwards.
    EXPECT_FALSE(item->loadExternalSubtitle(notSubtitle, QString(), QString(), false));
    EXPECT_FALSE(item->loadExternalSubtitle(latin + QStringLiteral(".gone.srt"), QString(), QString(), false));
    EXPECT_FALSE(item->loadExternalSubtitle(latin, QString(), QStringLiteral("toolonglang"), false));
    const QString garbage = TestHome::path() + QStringLiteral("/garbage.srt");
    TestHome::writeFile(garbage, QByteArray(3000, '\x07'));
    EXPECT_FALSE(item->loadExternalSubtitle(garbage, QString(), QString(), false));
    EXPECT_EQ(item->externalSubtitlePathArray().size(), 1);

    // A hostile name (a 1 MB title made a file name) gives a short log line.
    const QString huge =
        TestHome::path() + QLatin1Char('/') + QString(1024 * 1024, QLatin1Char('t')) + QStringLiteral(".srt");
    EXPECT_FALSE(item->loadExternalSubtitle(huge, QString(), QString(), false));
    // Lines may still be waiting in the logger, so they have to be written out before the file is
    // read.
    IM_Logger::share().flush();
    QFile log(IM_Logger::share().logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    qsizetype longest = 0;
    for (const QByteArray& line : lines) {
        longest = std::max(longest, line.size());
    }
    EXPECT_LT(longest, 1000);
    // The log ends in a newline, so the split leaves an empty last piece and the newest line is
    // the one before it. 1 MB is 1048576 characters, hence a count that starts with 10.
    EXPECT_TRUE(lines.back().isEmpty() && lines.at(lines.size() - 2).contains("[cut, 10"))
        << lines.at(lines.size() - 2).left(500).constData();
}

TEST(IM_MediaItem, DiskSpaceEstimate)
{
    tagMediaInfo info;
    // A record without picture size and bit rates gives 0.
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(&info, 10.0), 0);
    info.srcWidth = 640;
    info.srcHeight = 360;
    info.audioChannels = 2;
    info.encodeParam.video.bitRate = 1000000;
    info.encodeParam.audio.bitRate = 128000;
    // Both bit rates are added: 1128000 * 10 / 8 = 1410000 bytes, plus 2 % makes 1438200.
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(&info, 10.0), int64_t(1128000 * 10 / 8 * 1.02));
    // Disabled sound no longer counts, although its bit rate is still set: 1000000 * 8 / 8 bytes
    // plus 2 %.
    info.encodeParam.AudioDisable = -1;
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(&info, 8.0), int64_t(1000000 * 1.02));
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(nullptr, 8.0), 0);
    EXPECT_TRUE(IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions().contains(QStringLiteral("srt")));

    // An item can also be made straight from a record, without probed streams, and must still
    // report that it has video.
    const IM_MediaItem fromRecord(info, kMediaTypeDVDTitle);
    EXPECT_TRUE(fromRecord.isDVDTitle());
    EXPECT_TRUE(fromRecord.hasVideo());
}
