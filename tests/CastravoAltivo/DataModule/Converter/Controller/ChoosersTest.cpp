/*
 * Exercises the audio and subtitle choosers of a converter row with media files that ffmpeg really
 * writes. The tests put an item into a row with makeRow, drive the row by method calls or mouse
 * clicks, and then compare places that have to agree: the boxes and pull-down titles, the
 * mediaInfo record and the item's selected indexes. The two-track Matroska file is made once and
 * shared through a static path. The subtitle prober and the file chooser are static hooks, so a
 * test that sets one puts an empty one back before it ends.
 */
#include "RowTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace RowTestSupport;

namespace {

// Has to return void, because a failing ASSERT_TRUE does a plain return. Such a failure ends only
// this helper and the calling test runs on. The cue ends at 0.8 s, inside the one-second video.
void writeSrt(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:00:00,800\nHello\n\n");
}

// One second of video with two tagged audio tracks and one text subtitle, in Matroska.
QString twoTrackFixture()
{
    // Filled only after ffmpeg has succeeded, so a failed run is tried again by the next caller
    // instead of being remembered.
    static QString path;
    if (!path.isEmpty()) {
        return path;
    }
    // In this test's own home: the shared fixture cache is read by other test processes meanwhile,
    // and this file is rewritten on every run.
    const QString folder = TestHome::path();
    const QString srt = folder + QStringLiteral("/row-chooser.srt");
    writeSrt(srt);
    const QString output = folder + QStringLiteral("/row-chooser-two-audio.mkv");
    // Inputs 0 to 3 are the picture, the 440 Hz tone, the 880 Hz tone and the subtitle. Without
    // the explicit maps ffmpeg would pick just one audio stream. The map order makes the 440 Hz
    // tone audio track 0, the one with the over-long language.
    const QStringList arguments = {
        QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=880:duration=1"),
        QStringLiteral("-i"), srt,
        QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
        QStringLiteral("-map"), QStringLiteral("2"), QStringLiteral("-map"), QStringLiteral("3"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-c:s"), QStringLiteral("srt"),
        QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=englishlongx"), // 12 characters
        QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=fre"),
        QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=portugues"), // 9 characters
        output,
    };
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // ADD_FAILURE records the error without returning, which lets this function hand back an empty
    // path. twoTrackItem turns that into a null item, and the ASSERT_TRUE on the item then stops
    // the test.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    path = output;
    return path;
}

std::shared_ptr<IM_MediaItem> twoTrackItem(int32_t formatId)
{
    const QString path = twoTrackFixture();
    return path.isEmpty() ? nullptr : ConverterTestSupport::probedWithFormat(path, formatId);
}

void click(MGCheckButton* box)
{
    QTest::mouseClick(box, Qt::LeftButton);
}

} // namespace

// One row goes through a chain of states here, each step starting from the selection the step
// before left behind, so steps can't be moved or dropped on their own.
TEST(ChoosersTest, MultiTrackStartMixedAndSingleTrack)
{
    auto item = twoTrackItem(ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->audioTrackDescriptions().size(), 2);
    ASSERT_TRUE(item->formatSupportMultiTrack());
    auto row = makeRow(item);
    RecordingList list;
    row->setDelegate(&list);
    row->setAudioTrackList();

    // First time in a multi-track format: both tracks go out.
    tagMediaInfo& record = *item->mediaInfo();
    // The record is a reference into the item, so the checks further down see what the row writes
    // without fetching it again.
    EXPECT_EQ(record.bMultiTrack, 1);
    EXPECT_EQ(row->allAudioTrackBox()->state(), 1);
    ASSERT_EQ(row->audioTrackBoxes().size(), 2);
    for (MGCheckButton* box : row->audioTrackBoxes()) {
        EXPECT_EQ(box->state(), 1);
    }
    EXPECT_EQ(record.audioTracks[0].selected, 1);
    EXPECT_EQ(record.audioTracks[1].selected, 1);
    // A 12-character language keeps its first 8.
    EXPECT_EQ(record.audioTracks[0].language, QStringLiteral("englishl"));
    EXPECT_EQ(row->audioPullDown()->title(), row->audioTrackBoxes()[0]->text());

    // The audio window opens under its pull-down.
    row->view()->show();
    row->clickAudioTrackBtn();
    EXPECT_TRUE(row->audioTrackWindow()->isVisible());
    // The handler is called directly, so the check doesn't depend on the window system really
    // moving the focus.
    row->windowDidResignKey(row->audioTrackWindow());
    EXPECT_FALSE(row->audioTrackWindow()->isVisible());

    // One track off: the all-tracks box is mixed.
    row->audioTrackWindow()->show();
    click(row->audioTrackBoxes()[0]);
    // A box state is 1 for on, 0 for off and -1 for mixed. With track 0 off and track 1 on, the
    // item's selected stream becomes 1 and audio stays enabled.
    EXPECT_EQ(row->allAudioTrackBox()->state(), -1);
    EXPECT_EQ(record.audioTracks[0].selected, 0);
    EXPECT_EQ(item->encodeParam()->AudioDisable, 0);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), 1);
    // The one report belongs to the click. The list was attached before setAudioTrackList ran, so
    // this also shows that filling the boxes reports nothing.
    EXPECT_EQ(list.count(QStringLiteral("track")), 1);

    // Mixed counts as on for the all-tracks box.
    row->selectAudioTrack(row->allAudioTrackBox());
    EXPECT_EQ(record.audioTracks[0].selected, 1);
    EXPECT_EQ(record.audioTracks[1].selected, 1);
    // Goes back to only track 1 being on. With both on, the lowest chosen track would be 0, and
    // the check below could not tell keeping the choice from simply taking the first track.
    click(row->audioTrackBoxes()[0]);

    // A single-track format keeps the lowest track that was on.
    item->encodeParam()->containerFourCC = QVFourCC("MAVI");
    // Changing the container in the encode parameters is enough to flip this answer;
    // setAudioTrackList then brings the row and the record into line with it.
    ASSERT_FALSE(item->formatSupportMultiTrack());
    row->setAudioTrackList();
    EXPECT_EQ(record.bMultiTrack, 0);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), 1);
    EXPECT_FALSE(row->allAudioTrackBox()->isEnabled());
    EXPECT_EQ(row->audioTrackBoxes()[0]->state(), 0);
    EXPECT_EQ(row->audioTrackBoxes()[1]->state(), 1);

    // Switching the only chosen track off: no audio.
    click(row->audioTrackBoxes()[1]);
    // An index of -1 goes together with AudioDisable 1. Choosing track 0 afterwards has to undo
    // both.
    EXPECT_EQ(item->encodeParam()->AudioDisable, 1);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), -1);
    EXPECT_EQ(row->audioPullDown()->title(), QStringLiteral("No Audio"));
    click(row->audioTrackBoxes()[0]);
    EXPECT_EQ(item->encodeParam()->AudioDisable, 0);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), 0);
}

TEST(ChoosersTest, NoAudio)
{
    const QString path = MediaFixtures::videoOnly();
    ASSERT_FALSE(path.isEmpty());
    auto item = ConverterTestSupport::probedWithFormat(path, ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    auto row = makeRow(item);
    row->setAudioTrackList();
    EXPECT_EQ(row->audioPullDown()->title(), QStringLiteral("No Audio"));
    EXPECT_FALSE(row->allAudioTrackBox()->isEnabled());
    // The row is shown first, so that a closed audio window can't be put down to a hidden row.
    row->view()->show();
    row->clickAudioTrackBtn();
    EXPECT_FALSE(row->audioTrackWindow()->isVisible());
}

// With the external array {first, second} and one embedded track, list row 0 is external index 1,
// row 1 is external index 0 and row 2 is embedded track 0. The two kinds of choice exclude each
// other: picking row 0 sets the external index to 1 and the embedded one to -1.
TEST(ChoosersTest, SubtitleListMappingTickAndOneReset)
{
    QTemporaryDir folder;
    auto item = twoTrackItem(ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->subtitleDescriptions().size(), 1);
    const QString first = folder.filePath(QStringLiteral("first.srt"));
    const QString second = folder.filePath(QStringLiteral("second.srt"));
    writeSrt(first);
    writeSrt(second);
    item->setExternalSubtitlePathArray({first, second});
    auto row = makeRow(item);
    RecordingList list;
    row->setDelegate(&list);
    // This prober answers with no items, so the test needs no real probe and both files stay in
    // the list.
    MediaItemViewCtr::setSubtitleProber([](const QStringList&) { return QList<std::shared_ptr<IM_MediaItem>>(); });
    row->initSubtitleStreams();
    QCoreApplication::processEvents();

    // External files newest first, then the embedded tracks from the last.
    EXPECT_EQ(row->subtitleListTexts(),
              (QStringList{QStringLiteral("second"), QStringLiteral("first"), item->subtitleDescriptions().at(0)}));
    EXPECT_EQ(row->subtitleListTickedRow(), -1);

    // Drops whatever was reported while the list was filled, so the counts below belong to the two
    // choices of row 2: both report a track, but only the first asks for a reset.
    list.calls.clear();
    row->tableViewSelectionDidChange(2);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 0);
    EXPECT_EQ(row->subtitleListTickedRow(), 2);
    row->tableViewSelectionDidChange(2);
    EXPECT_EQ(list.count(QStringLiteral("reset")), 1);
    EXPECT_EQ(list.count(QStringLiteral("track")), 2);

    row->tableViewSelectionDidChange(0);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 1);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_EQ(row->subtitleListTickedRow(), 0);
    EXPECT_EQ(row->subtitlePullDown()->title(), QStringLiteral("second"));

    // "No Subtitle" clears the tick and the choice.
    row->selectNoSubtitle();
    EXPECT_EQ(row->subtitleListTickedRow(), -1);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);
    EXPECT_TRUE(item->isNoSubtitle());
    // The hook is static and would otherwise stay in force for later tests in the same process.
    MediaItemViewCtr::setSubtitleProber({});
}

TEST(ChoosersTest, NoSubtitleItemCutsLongLanguages)
{
    auto item = twoTrackItem(ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    // Set before the row exists, so the row has to take the choice over from the item, while the
    // language of the unchosen track is still written to the record.
    item->setIsNoSubtitle(true);
    auto row = makeRow(item);
    row->initSubtitleStreams();
    // A 9-character language is written whole.
    EXPECT_EQ(item->mediaInfo()->subtitleTracks.at(0).language, QStringLiteral("portugues"));
    EXPECT_EQ(row->noSubtitleBox()->state(), 1);
    EXPECT_EQ(row->subtitlePullDown()->title(), QStringLiteral("No Subtitle"));
}

TEST(ChoosersTest, ExternalLanguagesFromFileNamesProbedForReal)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("movie.mkv"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio({160, 120}, 1.0, QStringLiteral("mkv")), video));
    const QStringList names = {QStringLiteral("movie.fr.srt"), QStringLiteral("movie.srt"),
                               QStringLiteral("movie.french.srt")};
    QStringList paths;
    for (const QString& name : names) {
        paths << folder.filePath(name);
        writeSrt(paths.last());
    }
    auto item = ConverterTestSupport::probedWithFormat(video, ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    item->setExternalSubtitlePathArray(paths);
    auto row = makeRow(item);
    row->initSubtitleStreams();
    // The entries arrive while the event loop runs, so the test waits for all three before it
    // looks at their languages.
    QTRY_COMPARE_WITH_TIMEOUT(item->mediaInfo()->externalSubtitles.size(), size_t(3), 30000);
    for (const tagExternalSubtitleEntry& entry : item->mediaInfo()->externalSubtitles) {
        // Only the two-letter part in "movie.fr.srt" gives a language; "movie.srt" and
        // "movie.french.srt" leave it empty. The comparison can't mix up the first and the last,
        // because the text after "fr" differs.
        const QString expected = entry.path.endsWith(QLatin1String("movie.fr.srt")) ? QStringLiteral("fr") : QString();
        EXPECT_EQ(entry.track.language, expected) << entry.path.toStdString();
    }
    // The automatic load leaves "No Subtitle" chosen.
    EXPECT_EQ(row->noSubtitleBox()->state(), 1);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);

    // A loaded file already listed is not added twice; an over-long path is refused.
    auto again = std::make_shared<IM_MediaItem>(paths.first());
    // The path is 1 + 1100 + 4 = 1105 characters long. It goes straight to the loader's callback
    // together with the known file; taking in either one would raise the count to 4.
    auto tooLong = std::make_shared<IM_MediaItem>(QStringLiteral("/") + QString(1100, QLatin1Char('a')) +
                                                  QStringLiteral(".srt"));
    row->mediaLoaderDidEndLoad({again, tooLong});
    EXPECT_EQ(item->mediaInfo()->externalSubtitles.size(), size_t(3));
}

// A subtitle file that fails its probe, chosen by the user or found beside the source, is not
// attached to the row; a chosen one is answered with a box saying why, and the row keeps its choice.
TEST(ChoosersTest, ASubtitleThatFailsItsProbeIsNotAttached)
{
    QTemporaryDir folder;
    const QString video = folder.filePath(QStringLiteral("movie.mkv"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio({160, 120}, 1.0, QStringLiteral("mkv")), video));
    const QString garbage = folder.filePath(QStringLiteral("movie.srt"));
    // The name matches the video and the extension is right, so only reading the contents can rule
    // this file out.
    TestHome::writeFile(garbage, QByteArray(256 * 1024, '\x07'));
    const QString good = folder.filePath(QStringLiteral("good.srt"));
    writeSrt(good);

    // Found beside the source: probed, and left out.
    auto item = ConverterTestSupport::probedWithFormat(video, ConverterTestSupport::kMKVFormatId);
    ASSERT_TRUE(item);
    item->setExternalSubtitlePathArray({garbage, good});
    auto row = makeRow(item);
    row->initSubtitleStreams();
    ASSERT_TRUE(TestWait::until([&] { return item->mediaInfo()->externalSubtitles.size() == 1; }, 60000))
        << item->mediaInfo()->externalSubtitles.size();
    // The rejected file has to be gone from two places, the entries of the record and the item's
    // own path array.
    EXPECT_EQ(item->mediaInfo()->externalSubtitles.front().path, good);
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList{good});

    // Chosen by the user: refused with its reason; the row's choice ("No Subtitle") stays.
    LoadSubtitleManager::setFileChooser([&](QWidget*, const QString&, const QStringList&) {
        return LoadSubtitleManager::FileChoice{true, garbage, -1};
    });
    QString message;
    QString note;
    // Set up before addExternalSubtitle, because that call does not come back while the modal box
    // is open. The texts are copied while the box still exists, and done(1) lets the call finish.
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        message = box.messageField()->text();
        note = box.noteField()->text();
        box.done(1);
    });
    row->addExternalSubtitle();
    LoadSubtitleManager::setFileChooser({});
    EXPECT_EQ(message, QStringLiteral("The subtitle \"movie.srt\" was not added."));
    EXPECT_EQ(note, QStringLiteral("The file holds no subtitle that can be read."));
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList{good});
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);
    EXPECT_EQ(row->noSubtitleBox()->state(), 1);
}
