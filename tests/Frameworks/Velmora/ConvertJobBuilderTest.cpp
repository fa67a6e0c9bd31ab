/*
 * Builds conversion jobs from small generated clips and checks the resulting ConvertJob field by
 * field; a single case goes further and starts a real task. An IM_MediaItem is given an encode
 * record and edits, the local build() helper passes it to ConvertJobBuilder with the shared format
 * catalogue, and the job's sources, sections, filters and names are compared with expected values.
 * Copying a stream is the outcome most edits take away, so many cases start from an item that may
 * be copied and change one thing. A build may leave a temporary folder behind, which discard()
 * removes once the job has been examined. Outputs go to an "out" folder under the test home.
 */
#include "Velmora/ConvertJobBuilder.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/Velmora.h"

#include "ConvertTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace ConvertTestSupport;

namespace {

// The 160 by 120 picture matches the default size in copyableItem(), so an unedited item needs no
// scaling. Cases that need another format pass its container code or change the returned copy.
tagEncodeParamEx record(uint32_t container = QVFourCC("MMP4"))
{
    tagEncodeParamEx param = mp4Record(160, 120);
    param.containerFourCC = container;
    return param;
}

// A probed 2 s clip converted to MP4 with both copy flags set.
std::shared_ptr<IM_MediaItem> copyableItem(QSize size = {160, 120}, double seconds = 2.0)
{
    // A failed probe leaves the pointer null and is handed on as such, so callers have to check
    // the result before using it.
    auto item = probed(MediaFixtures::videoWithAudio(size, seconds));
    if (item) {
        const tagEncodeParamEx param = record();
        item->setEncodeParam(&param);
        item->mediaInfo()->bVideoCopied = 1;
        item->mediaInfo()->bAudioCopied = 1;
    }
    return item;
}

// Creates the folder as well as naming the file, because the builder refuses an output whose
// folder does not exist. Cases about missing folders therefore write their paths by hand instead
// of calling this.
QString outputPath(const QString& name)
{
    const QString folder = TestHome::path() + QStringLiteral("/out");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// The default output is evaluated anew at each call, so its folder exists even when the caller
// names no file. An empty result means the build failed, and the reason is then in error.
std::optional<ConvertJob> build(const IM_MediaItem& item, QString* error = nullptr,
                                const ConvertJobBuilder::Options& options = {},
                                const QString& output = outputPath(QStringLiteral("out.mp4")))
{
    // The shipped catalogue, loaded once for the process, unless a case hands in its own.
    ConvertJobBuilder::Options withFormats = options;
    // Null formats are replaced here, so a case that wants to see the builder refuse a null
    // catalogue must call ConvertJobBuilder::build directly.
    if (!withFormats.formats) {
        withFormats.formats = formats();
    }
    // The builder is handed this local string even when the caller passed no error pointer. The
    // caller's string is overwritten on success too, so text from an earlier build does not linger
    // in it.
    QString sentence;
    auto job = ConvertJobBuilder::build(item, output, withFormats, &sentence);
    if (error) {
        *error = sentence;
    }
    return job;
}

} // namespace

// Runs a table of single edits, each on a new item that could otherwise be copied whole. Picture
// edits must cost only the video copy, sound edits only the audio copy, and cuts in time both.
TEST(ConvertJobBuilder, EachEditForcesItsPartToBeEncodedAndNoEditKeepsTheCopy)
{
    const QString subtitle = TestHome::path() + QStringLiteral("/burn.srt");
    // One cue within the first second is enough for the subtitle loader to have something to
    // accept.
    TestHome::writeFile(subtitle, "1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    const QString music = MediaFixtures::audioOnly(2.0);
    struct Case {
        const char* name;
        // Returning void lets an edit use the ASSERT_ macros, which need a void function; a
        // failure there leaves the edit, not the surrounding test.
        std::function<void(IM_MediaItem&)> edit;
        // The expected outcome, not an input: true means the stream is still copied after the
        // edit, false means it has to be encoded.
        bool copyVideo;
        bool copyAudio;
    };
    const std::vector<Case> cases = {
        {"no edit", [](IM_MediaItem&) {}, true, true},
        {"copy flags clear",
         [](IM_MediaItem& item) {
             // Nothing is edited here, yet both parts are encoded: the flags are the permission to
             // copy, and the lack of edits alone does not grant it.
             item.mediaInfo()->bVideoCopied = 0;
             item.mediaInfo()->bAudioCopied = 0;
         },
         false, false},
        {"crop",
         [](IM_MediaItem& item) {
             const tagRECT crop{8, 0, 160, 120};
             item.setCropRect(&crop);
         },
         false, true},
        {"quarter turn",
         [](IM_MediaItem& item) {
             const tagRotationData turn{1, 0, 0};
             item.setRotation(&turn);
         },
         false, true},
        {"flip",
         [](IM_MediaItem& item) {
             const tagRotationData flip{0, 0, 1};
             item.setRotation(&flip);
         },
         false, true},
        {"brightness", [](IM_MediaItem& item) { item.effect()->brightness = 10; }, false, true},
        {"saturation", [](IM_MediaItem& item) { item.effect()->saturation = -10; }, false, true},
        {"enhance", [](IM_MediaItem& item) { item.effect()->enhance = 1; }, false, true},
        {"effect", [](IM_MediaItem& item) { item.effect()->effectID = QStringLiteral("{0000-FILM}"); }, false, true},
        {"deinterlace", [](IM_MediaItem& item) { item.effect()->deinterlace = 2; }, false, true},
        {"watermark",
         [](IM_MediaItem& item) {
             item.setEnableWatermark(true);
             item.watermarkEffect()->text = QStringLiteral("mark");
         },
         false, true},
        {"internal subtitle index 0",
         [](IM_MediaItem& item) {
             // The track's stream number is 2 but its place in the list is 0, and selection goes
             // by place. Index 0 must count as a real choice; a test for "greater than zero" would
             // miss it and keep the video copy.
             item.mediaInfo()->subtitleTracks.push_back({0, 2, QVFourCC("SRT "), QStringLiteral("eng"), 0});
             item.setIndexOfSelectedSubtitle(0);
         },
         false, true},
        {"external subtitle",
         [&](IM_MediaItem& item) { ASSERT_TRUE(item.loadExternalSubtitle(subtitle, QString(), QString(), false)); },
         false, true},
        {"2D to 3D", [](IM_MediaItem& item) { item.setBUse2Dto3D(true); }, false, true},
        {"volume", [](IM_MediaItem& item) { item.effect()->volume = 150; }, true, false},
        {"replacement audio",
         [&](IM_MediaItem& item) {
             // Both settings matter: the item's own sound is switched off and a readable file
             // takes its place, so the audio cannot be copied while the picture still can.
             item.mediaInfo()->keepOwnSound = 0;
             item.mediaInfo()->replacementAudioPath = music;
         },
         true, false},
        {"replacement audio that is gone",
         [](IM_MediaItem& item) {
             // With the replacement file absent the build still succeeds and falls back to the
             // unedited state, so the audio copy survives although keepOwnSound is 0.
             item.mediaInfo()->keepOwnSound = 0;
             item.mediaInfo()->replacementAudioPath = QStringLiteral("/nonexistent/music.m4a");
         },
         true, true},
        {"one section of the whole",
         [](IM_MediaItem& item) { item.addTrimSection(std::make_shared<TrimSection>(0.0, 2.0)); }, true, true},
        {"a shorter section", [](IM_MediaItem& item) { item.addTrimSection(std::make_shared<TrimSection>(0.5, 1.0)); },
         false, false},
        {"two sections covering the whole",
         [](IM_MediaItem& item) {
             // The arguments are start and length, so these run from 0 to 1 and from 1 to 2.
             // Together they cover the clip, but unlike the single section from 0 to 2 above they
             // are not treated as uncut.
             item.addTrimSection(std::make_shared<TrimSection>(0.0, 1.0));
             item.addTrimSection(std::make_shared<TrimSection>(1.0, 1.0));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new item for every row keeps one edit from leaking into the next and hiding which of
        // them stopped the copy.
        auto item = copyableItem();
        ASSERT_TRUE(item);
        c.edit(*item);
        QString error;
        const auto job = build(*item, &error);
        ASSERT_TRUE(job) << error.toStdString();
        ASSERT_EQ(job->sources.size(), 1u);
        EXPECT_EQ(job->sources[0].copyVideo, c.copyVideo);
        EXPECT_EQ(job->sources[0].copyAudio, c.copyAudio);
        // Rows such as the watermark one draw files into the job's temporary folder, so it is
        // removed before the next row starts.
        ConvertJobBuilder::discard(*job);
    }
}

// A merge is a parent without media of its own whose children become the job's sources in the
// order they were added. Copying is decided across all children for each stream kind: one
// differing child stops it for its siblings too.
TEST(ConvertJobBuilder, AMergeCopiesOnlyWhenEveryChildIsUneditedAndAlike)
{
    // The format and the copy flags are set on the parent as well, so a refused copy in the cases
    // below comes from the children and not from a missing flag.
    auto mergeOf = [](std::vector<std::shared_ptr<IM_MediaItem>> children) {
        auto parent = std::make_shared<IM_MediaItem>();
        const tagEncodeParamEx param = record();
        parent->setEncodeParam(&param);
        parent->mediaInfo()->bVideoCopied = 1;
        parent->mediaInfo()->bAudioCopied = 1;
        for (auto& child : children) {
            parent->addChild(child);
        }
        return parent;
    };

    auto first = copyableItem({160, 120}, 1.0);
    auto second = copyableItem({160, 120}, 2.0);
    ASSERT_TRUE(first && second);
    const auto like = build(*mergeOf({first, second}));
    ASSERT_TRUE(like);
    ASSERT_EQ(like->sources.size(), 2u);
    EXPECT_EQ(like->sources[0].path, first->mediaPath());
    EXPECT_EQ(like->sources[1].path, second->mediaPath());
    // Section times count from the start of the child's own file. The second child ends at 2.0,
    // not at 3.0 as it would if the first child's second were added.
    EXPECT_DOUBLE_EQ(like->sources[1].sections.at(0).end, 2.0);
    EXPECT_TRUE(like->sources[0].copyVideo && like->sources[1].copyVideo);
    EXPECT_TRUE(like->sources[0].copyAudio && like->sources[1].copyAudio);

    // A child of another picture size: the copied streams would not follow each other.
    auto other = copyableItem({176, 144}, 1.0);
    ASSERT_TRUE(other);
    const auto unlike = build(*mergeOf({first, other}));
    ASSERT_TRUE(unlike);
    for (const ConvertJobSource& source : unlike->sources) {
        // This holds for the first child as well, although it matches the output size on its own.
        EXPECT_FALSE(source.copyVideo);
        EXPECT_TRUE(source.copyAudio); // the sound is alike
        // Every child is scaled to the parent's picture.
        EXPECT_TRUE(source.sections.at(0).videoFilter.contains(QStringLiteral("scale=160:120")));
    }

    // One edited child keeps its own edit and section, and stops the copy of the whole merge.
    auto trimmed = copyableItem({160, 120}, 2.0);
    // Keeps 0.5 to 1.5 of the second child. A cut touches picture and sound, so the untouched
    // first child loses both copies as well.
    trimmed->addTrimSection(std::make_shared<TrimSection>(0.5, 1.0));
    const auto edited = build(*mergeOf({first, trimmed}));
    ASSERT_TRUE(edited);
    EXPECT_FALSE(edited->sources[0].copyVideo || edited->sources[0].copyAudio);
    ASSERT_EQ(edited->sources[1].sections.size(), 1u);
    EXPECT_DOUBLE_EQ(edited->sources[1].sections[0].start, 0.5);
    // The first child still runs for its whole second, so the sibling's cut has not spread to it.
    EXPECT_DOUBLE_EQ(edited->sources[0].sections[0].end, 1.0);
}

// Sections are start and length pairs on the item and become start and end times in the job. List
// order is kept even when it runs backwards in time, since that is the order in which the pieces
// are joined.
TEST(ConvertJobBuilder, SectionsFollowTheListOrderAndDefaultToTheWholeSource)
{
    auto item = copyableItem();
    ASSERT_TRUE(item);
    const auto whole = build(*item);
    ASSERT_TRUE(whole);
    // With no sections on the item the builder supplies one that spans the source, so code reading
    // a job finds at least one section here.
    ASSERT_EQ(whole->sources[0].sections.size(), 1u);
    EXPECT_DOUBLE_EQ(whole->sources[0].sections[0].start, 0.0);
    EXPECT_DOUBLE_EQ(whole->sources[0].sections[0].end, item->length());
    EXPECT_DOUBLE_EQ(whole->sources[0].length, item->length());

    // Five sections go in and three come out: 1.2 to 1.7, 0.1 to 0.4, and 1.5 to the end of the
    // clip.
    item->addTrimSection(std::make_shared<TrimSection>(1.2, 0.5));
    item->addTrimSection(std::make_shared<TrimSection>(0.8, 0.0)); // empty: nothing to keep
    item->addTrimSection(std::make_shared<TrimSection>(0.1, 0.3));
    item->addTrimSection(std::make_shared<TrimSection>(1.5, 9.0)); // cut at the end of the source
    item->addTrimSection(std::make_shared<TrimSection>(5.0, 1.0)); // past it: nothing to keep
    const auto job = build(*item);
    ASSERT_TRUE(job);
    const auto& sections = job->sources[0].sections;
    ASSERT_EQ(sections.size(), 3u);
    // The third survivor asked for 1.5 plus 9.0, which is 10.5, and is shortened to the item's
    // length instead of being rejected.
    EXPECT_DOUBLE_EQ(sections[2].end, item->length());
    EXPECT_DOUBLE_EQ(sections[0].start, 1.2);
    EXPECT_DOUBLE_EQ(sections[0].end, 1.7);
    EXPECT_DOUBLE_EQ(sections[1].start, 0.1);
    // Times are written with three decimals, and the trim has to come first in the chain so that
    // the later filters see only the kept part.
    EXPECT_TRUE(sections[0].videoFilter.startsWith(QStringLiteral("trim=start=1.200:end=1.700,")));
    EXPECT_TRUE(sections[0].audioFilter.startsWith(QStringLiteral("atrim=start=1.200:end=1.700,")));
    // The sound is padded with silence up to the section's length, 0.3 s here, so a short audio
    // track cannot pull the next section's sound ahead of its picture.
    EXPECT_TRUE(sections[1].audioFilter.contains(QStringLiteral("apad=whole_dur=0.300")));
    EXPECT_TRUE(sections[1].videoFilter.endsWith(QStringLiteral("format=yuv420p")));
}

// Checks which audio streams are taken when the per-track flags and the single selection disagree.
// Tracks 1 and 3 are flagged while the single selection names track 2, so the result shows which
// of the two was used.
TEST(ConvertJobBuilder, MultiTrackItemsTakeEverySelectedAudioTrackInSourceOrder)
{
    tagMediaInfo info;
    info.path = MediaFixtures::videoWithAudio();
    info.srcWidth = 160;
    info.srcHeight = 120;
    info.selectedVideoStreamID = 0;
    info.selectedAudioStreamID = 2;
    info.audioTracks = {{1, QStringLiteral("eng"), 1}, {2, QStringLiteral("fre"), 0}, {3, QStringLiteral("ger"), 1}};
    struct Case {
        uint8_t multiTrack;
        uint32_t container;
        int selectedAudio;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {1, QVFourCC("MMP4"), 2, {1, 3}},
        {0, QVFourCC("MMP4"), 2, {2}},
        {1, QVFourCC("MAVI"), 2, {2}}, // the container takes one track
        {0, QVFourCC("MMP4"), -1, {}},
    };
    for (const Case& c : cases) {
        // Each row starts from a copy, so a changed selection does not carry over to the next one.
        tagMediaInfo copy = info;
        copy.bMultiTrack = c.multiTrack;
        copy.selectedAudioStreamID = c.selectedAudio;
        IM_MediaItem item(copy);
        // This item is described by hand and not probed, so its length has to be set for the
        // builder to have a span to convert.
        item.setLength(2.0);
        const tagEncodeParamEx param = record(c.container);
        item.setEncodeParam(&param);
        item.mediaInfo()->bAudioCopied = 1;
        QString error;
        const auto job =
            build(item, &error, {},
                  outputPath(c.container == QVFourCC("MAVI") ? QStringLiteral("out.avi") : QStringLiteral("out.mp4")));
        ASSERT_TRUE(job) << error.toStdString();
        EXPECT_EQ(job->sources[0].audioStreamIds, c.ids);
        EXPECT_EQ(job->sources[0].videoStreamId, 0);
        // The audio copy flag is set for all rows, yet taking several tracks must still switch
        // copying off.
        if (c.ids.size() > 1) {
            EXPECT_FALSE(job->sources[0].copyAudio);
        }
    }
}

// Each row breaks one condition and expects the exact sentence, so a changed wording fails here.
// The build must refuse before it leaves any file in the output folder.
TEST(ConvertJobBuilder, ImpossibleJobsFailAtOnceWithASentence)
{
    const QString fixture = MediaFixtures::videoWithAudio();
    auto item = probed(fixture);
    ASSERT_TRUE(item);
    const QString notAFolder = TestHome::path() + QStringLiteral("/plain-file");
    TestHome::writeFile(notAFolder, "x");
    // Spells the source path by going up from its folder and down again, as in /a/b/../b/clip.mp4.
    // A plain text comparison would see two different files, so this checks that the paths are
    // resolved first.
    const QString spelt = QFileInfo(fixture).absolutePath() + QStringLiteral("/../") +
                          QFileInfo(QFileInfo(fixture).absolutePath()).fileName() + QLatin1Char('/') +
                          QFileInfo(fixture).fileName();
    struct Case {
        const char* name;
        std::function<void(tagEncodeParamEx&)> edit;
        QString output;
        QString sentence;
    };
    const std::vector<Case> cases = {
        {"no format", [](tagEncodeParamEx& p) { p = tagEncodeParamEx{}; }, outputPath(QStringLiteral("a.mp4")),
         QStringLiteral("The output format is not set.")},
        {"both parts off",
         [](tagEncodeParamEx& p) {
             p.VideoDisable = 1;
             // Any non-zero value switches a part off, negative ones included, so the two flags
             // are given different values.
             p.AudioDisable = -1;
         },
         outputPath(QStringLiteral("a.mp4")), QStringLiteral("The output format writes neither video nor audio.")},
        {"missing encoder", [](tagEncodeParamEx& p) { p.video.fourCC = QVFourCC("AIC "); },
         outputPath(QStringLiteral("a.mp4")), QStringLiteral("No encoder for AIC is available on this computer.")},
        {"output is the source", [](tagEncodeParamEx&) {}, spelt,
         QStringLiteral("The output file cannot be the source file.")},
        {"missing folder", [](tagEncodeParamEx&) {}, TestHome::path() + QStringLiteral("/nowhere/a.mp4"),
         QStringLiteral("The output folder \"%1/nowhere\" does not exist.").arg(TestHome::path())},
        {"folder is a file", [](tagEncodeParamEx&) {}, notAFolder + QStringLiteral("/a.mp4"),
         QStringLiteral("The output folder \"%1\" does not exist.").arg(notAFolder)},
        // Even root cannot make files there.
        {"unwritable folder", [](tagEncodeParamEx&) {}, QStringLiteral("/proc/a.mp4"),
         QStringLiteral("The output folder \"/proc\" cannot be written to.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is shared by the rows, so the record is made anew to undo the previous row's
        // edit.
        tagEncodeParamEx param = record();
        c.edit(param);
        item->setEncodeParam(&param);
        QString error;
        EXPECT_FALSE(build(*item, &error, {}, c.output));
        EXPECT_EQ(error, c.sentence);
    }
    // Hidden files are listed too, because the job's temporary file name starts with a dot and
    // would otherwise go unnoticed.
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Covers both ways of having no catalogue: none given, and one whose file could not be read. Both
// must end in the same sentence.
TEST(ConvertJobBuilder, WithoutLoadedFormatsNothingIsBuilt)
{
    auto item = copyableItem();
    ASSERT_TRUE(item);
    const EncFormatMgr unreadable(TestHome::path() + QStringLiteral("/missing/Format.pro"),
                                  TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
    ASSERT_FALSE(unreadable.isLoaded());
    // The cast gives both entries the same pointer type, which the braced list needs to deduce its
    // element type.
    for (const EncFormatMgr* given : {static_cast<const EncFormatMgr*>(nullptr), &unreadable}) {
        ConvertJobBuilder::Options options;
        options.formats = given;
        QString error;
        // Calls the builder directly, since the local helper would put the shared catalogue in
        // place of the null one.
        EXPECT_FALSE(ConvertJobBuilder::build(*item, outputPath(QStringLiteral("a.mp4")), options, &error));
        EXPECT_EQ(error, QStringLiteral("The output formats are not loaded, so nothing can be converted."));
    }
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A task whose job cannot be built must still report a start before its end, so a delegate that
// pairs the two callbacks stays balanced.
TEST(ConvertJobBuilder, AFailedBuildEndsTheTaskWithStartThenEnd)
{
    struct Recorder : IM_ConvertTaskDelegate {
        QStringList names;
        void mediaConvertStartTask(IM_ConvertTask&) override { names << QStringLiteral("start"); }
        void mediaConvertEndTask(IM_ConvertTask&) override { names << QStringLiteral("end"); }
    };
    ASSERT_TRUE(formats()); // the task converts with the shared catalogue
    auto item = copyableItem();
    ASSERT_TRUE(item);
    auto recorder = std::make_shared<Recorder>();
    auto task = Velmora::createConvertTask(item, TestHome::path() + QStringLiteral("/nowhere/a.mp4"), recorder);
    ASSERT_TRUE(task);
    task->start();
    // Waits for the end callback instead of reading the state straight after start(), so the test
    // does not depend on the failure being reported synchronously.
    ASSERT_TRUE(TestWait::until([&] { return recorder->names.contains(QStringLiteral("end")); }, 10000));
    // Comparing the whole list also catches a callback that arrives twice or in the wrong order.
    EXPECT_EQ(recorder->names, (QStringList{QStringLiteral("start"), QStringLiteral("end")}));
    EXPECT_EQ(task->state(), ConvertTaskStateFailed);
    EXPECT_TRUE(task->errorText().contains(QStringLiteral("does not exist")));
    EXPECT_FALSE(task->isSupportAccelerate());
    EXPECT_EQ(task->exportToiTunesState(), 0);
}

// Builds the same item for MP4, Matroska and AVI in turn. Its subtitles and VR settings stay set
// throughout, so whatever is missing from a later job was dropped because of the format.
TEST(ConvertJobBuilder, OutputNamesMuxerEncodersSubtitlesVrAndAHiddenTemporaryFile)
{
    auto item = copyableItem();
    ASSERT_TRUE(item);
    item->setIsKeepAllSubtitle(true);
    // One flagged text track, one flagged bitmap track and one unflagged text track. Keeping all
    // subtitles does not override the last value, the flag, so a single track remains for MP4.
    item->mediaInfo()->subtitleTracks = {{0, 2, QVFourCC("SRT "), QStringLiteral("eng"), 1},
                                         {0, 3, QVFourCC("PGS "), QStringLiteral("fre"), 1},
                                         {0, 4, QVFourCC("ASS "), QStringLiteral("English"), 0}};
    item->setVrModeForPlayer(1);
    item->setVrProjectForPlayer(2);
    ConvertJobBuilder::Options options;
    options.exportSubtitles = true;
    options.accelerateDisabled = false;
    options.httpMp4Repair = true; // a web MP4 puts its index first
    const QString output = outputPath(QStringLiteral("clip.mp4"));
    const auto mp4 = build(*item, nullptr, options, output);
    ASSERT_TRUE(mp4);
    EXPECT_EQ(mp4->muxer, QStringLiteral("mp4"));
    EXPECT_EQ(mp4->videoEncoder, QStringLiteral("libx264"));
    EXPECT_EQ(mp4->audioEncoder, QStringLiteral("aac"));
    EXPECT_EQ(mp4->pixelFormat, QStringLiteral("yuv420p"));
    EXPECT_TRUE(mp4->fastStart);
    EXPECT_TRUE(mp4->exportSubtitles);
    EXPECT_TRUE(mp4->accelerate);
    EXPECT_EQ(mp4->vrDegrees, 360);
    EXPECT_EQ(mp4->vrStereo, 1);
    EXPECT_EQ(mp4->outputFile, output);
    // The temporary file lies beside the output under a name such as .clip.mp4.1a2b3c4d.part. The
    // folder is escaped because it may hold characters that mean something in a pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/\\.clip\\.mp4\\.[0-9a-f]{8}\\.part$")
                                       .arg(QRegularExpression::escape(QFileInfo(output).absolutePath())))
                    .match(mp4->temporaryFile)
                    .hasMatch())
        << mp4->temporaryFile.toStdString();
    EXPECT_EQ(mp4->subtitleEncoder, QStringLiteral("mov_text"));
    // The bitmap track cannot become text and the unflagged one stays out.
    ASSERT_EQ(mp4->sources[0].keptSubtitles.size(), 1u);
    EXPECT_EQ(mp4->sources[0].keptSubtitles[0].streamId, 2);
    EXPECT_EQ(mp4->sources[0].keptSubtitles[0].language, QStringLiteral("eng"));

    tagEncodeParamEx mkv = record(QVFourCC("MMKV"));
    // Switching video off must clear the encoder name and the section's video filter together, so
    // no picture chain is left without an encoder.
    mkv.VideoDisable = 1;
    item->setEncodeParam(&mkv);
    const auto audioOnly = build(*item, nullptr, {}, outputPath(QStringLiteral("clip.mkv")));
    ASSERT_TRUE(audioOnly);
    EXPECT_EQ(audioOnly->muxer, QStringLiteral("matroska"));
    EXPECT_TRUE(audioOnly->videoEncoder.isEmpty());
    EXPECT_TRUE(audioOnly->sources[0].sections[0].videoFilter.isEmpty());
    EXPECT_EQ(audioOnly->subtitleEncoder, QStringLiteral("ass"));
    EXPECT_FALSE(audioOnly->fastStart);
    EXPECT_EQ(audioOnly->vrDegrees, 0); // only the mp4 muxer writes VR side data
    EXPECT_FALSE(audioOnly->accelerate);

    const tagEncodeParamEx avi = record(QVFourCC("MAVI"));
    item->setEncodeParam(&avi);
    const auto noSubtitles = build(*item, nullptr, {}, outputPath(QStringLiteral("clip.avi")));
    ASSERT_TRUE(noSubtitles);
    EXPECT_TRUE(noSubtitles->subtitleEncoder.isEmpty());
    // AVI gets no subtitle encoder, and the flagged tracks are dropped quietly while the build
    // still succeeds.
    EXPECT_TRUE(noSubtitles->sources[0].keptSubtitles.empty());
}

// Covers text, picture and unreadable picture watermarks on one item, changing its settings
// between builds.
TEST(ConvertJobBuilder, WatermarksAreDrawnIntoPngsOfTheJobsOwnFolder)
{
    auto item = copyableItem();
    ASSERT_TRUE(item);
    tagEncodeParamEx param = record();
    // The output is twice the clip's size, so a position worked out from the source picture would
    // give 16 and 30 instead of the expected 32 and 60.
    param.video.width = 320;
    param.video.height = 240;
    item->setEncodeParam(&param);
    item->setEnableWatermark(true);
    tagWatermarkEffect& mark = *item->watermarkEffect();
    mark.text = QStringLiteral("WWWW");
    mark.fontSize = 60;
    mark.color = Qt::red;
    mark.opacity = 50;
    // Fractions of the output picture: 0.1 of 320 is 32, 0.25 of 240 is 60, 0.8 of 320 is 256 and
    // 0.5 of 240 is 120. The first two place the overlay and the last two size its image.
    mark.rect = QRectF(0.1, 0.25, 0.8, 0.5);

    const auto job = build(*item);
    ASSERT_TRUE(job);
    ASSERT_EQ(job->sources[0].overlays.size(), 1u);
    const ConvertJobOverlay& overlay = job->sources[0].overlays[0];
    EXPECT_EQ(overlay.x, 32);
    EXPECT_EQ(overlay.y, 60);
    EXPECT_TRUE(overlay.imagePath.startsWith(job->temporaryFolder + QLatin1Char('/')));
    // This format keeps colour apart from opacity, so half-transparent red still reads as strong
    // red. An image that failed to load has no size and stops at the next check.
    const QImage text = QImage(overlay.imagePath).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(text.size(), QSize(256, 120));
    int inked = 0;
    int strongest = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            const QColor pixel = text.pixelColor(x, y);
            strongest = std::max(strongest, pixel.alpha());
            // Half opacity puts full ink near 127 of 255. The limit of 100 leaves out the softened
            // edges of the letters, and the bound of 130 below allows for rounding.
            if (pixel.alpha() > 100) {
                ++inked;
                EXPECT_GT(pixel.red(), 200);
                EXPECT_LT(pixel.green(), 40);
            }
        }
    }
    EXPECT_GT(inked, 500);                       // the letters are there
    EXPECT_LE(strongest, 130);                   // at half opacity
    EXPECT_EQ(text.pixelColor(0, 0).alpha(), 0); // around them nothing
    ConvertJobBuilder::discard(*job);
    EXPECT_FALSE(QFileInfo::exists(job->temporaryFolder));

    // A picture is fitted into the rectangle; one that cannot be read fails the job.
    const QString logo = TestHome::path() + QStringLiteral("/logo.png");
    // A square fitted into 256 by 120 becomes 120 by 120 with 68 clear columns on either side.
    // Column 128 therefore falls on the picture and column 2 in the clear margin.
    QImage blue(40, 40, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(logo));
    item->setUseImageWatermark(true);
    mark.imagePath = logo;
    mark.opacity = 100;
    const auto pictured = build(*item);
    ASSERT_TRUE(pictured);
    const QImage image(pictured->sources[0].overlays.at(0).imagePath);
    EXPECT_EQ(image.pixelColor(128, 60), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(2, 60).alpha(), 0); // narrower than its rectangle: centred
    ConvertJobBuilder::discard(*pictured);
    mark.imagePath = TestHome::path() + QStringLiteral("/missing.png");
    QString error;
    EXPECT_FALSE(build(*item, &error));
    // The sentence names the file, so the user can tell which picture could not be read.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.png")));
}

// Tags come from two layers: those found in the source, if the keep setting is on, and the item's
// own fields, which win where they are filled in.
TEST(ConvertJobBuilder, MetadataIsTheSourcesTagsOverlaidByTheItemsFields)
{
    MediaFixtures::Request request;
    request.outputArguments = {QStringLiteral("-metadata"), QStringLiteral("title=Source title"),
                               QStringLiteral("-metadata"), QStringLiteral("comment=Kept comment")};
    auto item = probed(MediaFixtures::make(request));
    ASSERT_TRUE(item);
    const tagEncodeParamEx param = record();
    item->setEncodeParam(&param);
    ID3Info& tags = *item->id3Info();
    tags.title = QStringLiteral("Mine");
    // An empty field does not erase the source's tag; the comment is expected to come through from
    // the file.
    tags.comment.clear();
    tags.trackNumber = 3;
    tags.trackCount = 12;
    // No disc count is set, so the tag is written as "1", while the track with its count becomes
    // "3/12".
    tags.discNumber = 1;
    tags.season = 2;
    const QString artwork = TestHome::path() + QStringLiteral("/cover.png");
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::green);
    ASSERT_TRUE(cover.save(artwork));
    tags.picturePath = artwork;

    QVariantMap settings;
    Velmora::setUserDefaultsConvertedKeepMediaMetadataKey(QStringLiteral("ConvertKeepMediaMetadata"));
    Velmora::setUserDefaultsConvertedOpenChapterOfDvdKey(QStringLiteral("ConvertOpenChapterOfDvd"));
    // The reader looks into the map by reference, so values inserted later in the test are seen by
    // the builds that follow.
    Velmora::setSettingReader([&settings](const QString& key) { return settings.value(key); });
    auto tagsOf = [](const ConvertJob& job) {
        QMap<QString, QString> map;
        for (const auto& [key, value] : job.metadata) {
            // A later entry with the same key replaces an earlier one in the map, so the checks
            // see the last value in the list.
            map.insert(key, value);
        }
        return map;
    };
    ConvertJobBuilder::Options options;
    options.supportMetadata = true;

    settings.insert(QStringLiteral("ConvertKeepMediaMetadata"), true);
    const auto kept = build(*item, nullptr, options);
    ASSERT_TRUE(kept);
    const QMap<QString, QString> all = tagsOf(*kept);
    EXPECT_EQ(all.value(QStringLiteral("title")), QStringLiteral("Mine"));
    EXPECT_EQ(all.value(QStringLiteral("comment")), QStringLiteral("Kept comment"));
    EXPECT_EQ(all.value(QStringLiteral("track")), QStringLiteral("3/12"));
    EXPECT_EQ(all.value(QStringLiteral("disc")), QStringLiteral("1"));
    EXPECT_EQ(all.value(QStringLiteral("season_number")), QStringLiteral("2"));
    EXPECT_FALSE(all.contains(QStringLiteral("major_brand"))); // the muxer writes its own
    EXPECT_FALSE(all.contains(QStringLiteral("encoder")));
    EXPECT_EQ(kept->artworkPath, artwork);
    // The chapter key has not been put into the map yet, so the reader returns an invalid value
    // and the default applies.
    EXPECT_TRUE(kept->writeChapters); // the chapter setting is on unless turned off

    settings.insert(QStringLiteral("ConvertKeepMediaMetadata"), false);
    settings.insert(QStringLiteral("ConvertOpenChapterOfDvd"), false);
    const auto own = build(*item, nullptr, options);
    ASSERT_TRUE(own);
    // With the keep setting off the source's comment is gone, while the title typed into the item
    // remains.
    EXPECT_FALSE(tagsOf(*own).contains(QStringLiteral("comment")));
    EXPECT_EQ(tagsOf(*own).value(QStringLiteral("title")), QStringLiteral("Mine"));
    EXPECT_FALSE(own->writeChapters);

    // Without the task option, or into a container without tags, nothing is written.
    EXPECT_TRUE(build(*item)->metadata.empty());
    const tagEncodeParamEx ts = record(QVFourCC("MMTS"));
    item->setEncodeParam(&ts);
    const auto untagged = build(*item, nullptr, options, outputPath(QStringLiteral("out.ts")));
    ASSERT_TRUE(untagged);
    // The item still holds its title and artwork and the task option is on, so it is the container
    // that empties both.
    EXPECT_TRUE(untagged->metadata.empty());
    EXPECT_TRUE(untagged->artworkPath.isEmpty());
}
