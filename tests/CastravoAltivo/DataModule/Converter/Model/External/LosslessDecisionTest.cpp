/*
 * Checks when a converted item may copy its source streams instead of encoding them again. Each
 * test makes a real clip, probes it into an item carrying a format's defaults, edits it if needed
 * and then asks for the decision. The decision does more than answer: it sets the copied flags for
 * picture and sound and fills the automatic fields of the encode record, so those are read only
 * after the call. Since it changes the item, cases that must not influence each other probe a new
 * one.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "ConverterTestSupport.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ConverterTestSupport;

namespace {

QString fixture(const QString& extension, const QStringList& codecs)
{
    // Only the extension and the codec arguments vary; everything else keeps the request's own
    // defaults. Callers take an empty path to mean that no clip was made.
    MediaFixtures::Request request;
    request.extension = extension;
    request.outputArguments = codecs;
    return MediaFixtures::make(request);
}

// H.264 and AAC in MP4, 160×120 at 25 fps, mono 44.1 kHz.
QString h264AacMp4()
{
    return fixture(QStringLiteral("mp4"),
                   {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac")});
}

} // namespace

TEST(LosslessDecision, TheDefaultFormatCopiesAnUneditedSource)
{
    ASSERT_TRUE(formats());
    const QString path = h264AacMp4();
    ASSERT_FALSE(path.isEmpty());
    auto item = probedWithFormat(path, kMP4FormatId);
    ASSERT_TRUE(item);
    // Asked before the decision, while the item is still as probed.
    EXPECT_FALSE(MediaItemExtended::isAffectLossless(*item));
    EXPECT_TRUE(MediaItemExtended::isMediaItemLossless(*item));
    EXPECT_EQ(item->mediaInfo()->bVideoCopied, 1);
    EXPECT_EQ(item->mediaInfo()->bAudioCopied, 1);
    // With both streams copied the record has to describe the source itself: its codecs, 160×120
    // picture, 25 fps and 44.1 kHz.
    const tagEncodeParamEx& p = *item->encodeParam();
    EXPECT_EQ(FourCCToString(p.video.fourCC), QStringLiteral("H264"));
    EXPECT_EQ(QSize(p.video.width, p.video.height), QSize(160, 120));
    EXPECT_DOUBLE_EQ(p.video.frameRate, 25.0);
    EXPECT_EQ(FourCCToString(p.audio.fourCC), QStringLiteral("AAC "));
    EXPECT_EQ(p.audio.sampleRate, 44100);

    // The list's form agrees, and a second decision starts from clear flags.
    auto again = probedWithFormat(path, kMP4FormatId);
    EXPECT_TRUE(MediaItemExtended::isMediaItemLosslessForList(*again, true));
    again->effect()->volume = 99;
    EXPECT_FALSE(MediaItemExtended::isMediaItemLosslessForList(*again, true));
    EXPECT_EQ(again->mediaInfo()->bVideoCopied, 0);
    EXPECT_EQ(again->mediaInfo()->bAudioCopied, 0);
}

TEST(LosslessDecision, EditsRuleTheCopyOut)
{
    ASSERT_TRUE(formats());
    const QString path = h264AacMp4();
    ASSERT_FALSE(path.isEmpty());
    struct Case {
        const char* name;
        std::function<void(IM_MediaItem&)> edit;
        bool lossless;
    };
    // A single section covering the whole length removes nothing and must still allow the copy,
    // whereas one short section or two separate ones must not. The subtitle row selects index 0,
    // which has to count as a real selection and not as none.
    const Case cases[] = {
        {"nothing", [](IM_MediaItem&) {}, true},
        {"one whole section", [](IM_MediaItem& i) { i.addTrimSection(std::make_shared<TrimSection>(0, i.length())); },
         true},
        {"crop",
         [](IM_MediaItem& i) {
             const tagRECT crop{0, 0, 80, 60};
             i.setCropRect(&crop);
         },
         false},
        {"volume 99", [](IM_MediaItem& i) { i.effect()->volume = 99; }, false},
        {"brightness", [](IM_MediaItem& i) { i.effect()->brightness = 5; }, false},
        {"two sections",
         [](IM_MediaItem& i) {
             i.addTrimSection(std::make_shared<TrimSection>(0, 0.3));
             i.addTrimSection(std::make_shared<TrimSection>(0.5, 0.3));
         },
         false},
        {"one short section", [](IM_MediaItem& i) { i.addTrimSection(std::make_shared<TrimSection>(0, 0.5)); }, false},
        {"first subtitle",
         [](IM_MediaItem& i) {
             // The track has to exist before index 0 is selected, as the probed clip was made
             // without any subtitle arguments.
             i.mediaInfo()->subtitleTracks.push_back({0, 2, QVFourCC("TX3G"), QStringLiteral("eng"), 0});
             i.setIndexOfSelectedSubtitle(0);
         },
         false},
        {"external subtitle", [](IM_MediaItem& i) { i.setUseExternalSubtitle(true); }, false},
        {"flip", [](IM_MediaItem& i) { i.mediaInfo()->rotation.horizontalFlip = 1; }, false},
        {"picture mode", [](IM_MediaItem& i) { i.encodeParam()->video.editField8 = 0; }, false},
        {"watermark", [](IM_MediaItem& i) { i.setEnableWatermark(true); }, false},
        {"2D to 3D", [](IM_MediaItem& i) { i.setBUse2Dto3D(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Probed again for each row, because the decision below writes flags and encode fields
        // that would carry over into the next one.
        auto item = probedWithFormat(path, kMP4FormatId);
        ASSERT_TRUE(item);
        c.edit(*item);
        // isAffectLossless looks at the edits and is the exact opposite of the final answer for
        // this clip, whose streams MP4 can take unchanged.
        EXPECT_EQ(MediaItemExtended::isAffectLossless(*item), !c.lossless);
        EXPECT_EQ(MediaItemExtended::isMediaItemLossless(*item), c.lossless);
        EXPECT_EQ(item->mediaInfo()->bVideoCopied, c.lossless ? 1 : 0);
        if (!c.lossless) {
            // Re-encoded: Smart Fit gave the automatic fields the source's fitted values.
            EXPECT_EQ(item->mediaInfo()->bAudioCopied, 0);
            EXPECT_EQ(item->encodeParam()->video.width, 160);
        }
    }
}

TEST(LosslessDecision, FrameRatesJustOffTheNTSCRatesSnap)
{
    // The tolerance is not one fixed distance. 29.975 lies about 0.005 above 30000/1001 and snaps,
    // while 23.98 lies only about 0.004 above 24000/1001 and stays. Exact whole rates such as 25
    // and 30 must pass through untouched.
    const std::pair<double, double> cases[] = {
        {29.975, 30000.0 / 1001.0},
        {30.0, 30.0},
        {23.98, 23.98},
        {23.975, 24000.0 / 1001.0},
        {14.985, 15000.0 / 1001.0},
        {59.95, 60000.0 / 1001.0},
        {59.99, 59.99},
        {25.0, 25.0},
    };
    for (const auto& [rate, snapped] : cases) {
        EXPECT_DOUBLE_EQ(MediaItemExtended::losslessFrameRate(rate), snapped) << rate;
    }
}

TEST(LosslessDecision, VideoCopiedWhileTheSoundIsFittedAgain)
{
    ASSERT_TRUE(formats());
    // Opus is no sound MP4 takes from this catalogue: the picture is copied, the sound encoded.
    const QString path = fixture(QStringLiteral("mkv"), {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                         QStringLiteral("-c:a"), QStringLiteral("libopus")});
    ASSERT_FALSE(path.isEmpty());
    auto item = probedWithFormat(path, kMP4FormatId);
    ASSERT_TRUE(item);
    // The answer is yes although only the picture is copied, so a caller that needs to know about
    // the sound has to read bAudioCopied.
    EXPECT_TRUE(MediaItemExtended::isMediaItemLossless(*item));
    EXPECT_EQ(item->mediaInfo()->bVideoCopied, 1);
    EXPECT_EQ(item->mediaInfo()->bAudioCopied, 0);
    const tagEncodeParamEx& p = *item->encodeParam();
    // The sound's fields are settled for encoding: the format's AAC, at 48 kHz, with one channel
    // and 96,000 bit/s.
    EXPECT_EQ(FourCCToString(p.audio.fourCC), QStringLiteral("AAC "));
    EXPECT_EQ(p.audio.sampleRate, 48000);
    EXPECT_EQ(p.audio.channels, 1);
    EXPECT_EQ(p.audio.bitRate, 96000);

    // Several tracks going out: the flags stay as decided, the answer is NO.
    auto multi = probedWithFormat(path, kMP4FormatId);
    // Set before the decision, so that the answer takes it into account.
    multi->mediaInfo()->bMultiTrack = 1;
    EXPECT_FALSE(MediaItemExtended::isMediaItemLosslessForList(*multi, true));
    EXPECT_EQ(multi->mediaInfo()->bVideoCopied, 1);
}

TEST(LosslessDecision, FirstAppleTVsGetTheirOwnSurroundEncoder)
{
    ASSERT_TRUE(formats());
    // The six channels requested by the last two arguments are what sets this clip apart from the
    // one used at the end of the test.
    const QString path =
        fixture(QStringLiteral("mp4"), {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                                        QStringLiteral("aac"), QStringLiteral("-ac"), QStringLiteral("6")});
    ASSERT_FALSE(path.isEmpty());
    auto item = probedWithFormat(path, kAppleTV2FormatId);
    ASSERT_TRUE(item);
    EXPECT_FALSE(MediaItemExtended::isMediaItemLosslessForList(*item, true));
    EXPECT_EQ(item->mediaInfo()->bVideoCopied, 0);
    EXPECT_EQ(item->mediaInfo()->bAudioCopied, 0);
    EXPECT_EQ(FourCCToString(item->encodeParam()->audio.fourCC), QStringLiteral("EAAC"));

    // A stereo source keeps the format's own encoder.
    auto stereo = probedWithFormat(h264AacMp4(), kAppleTV2FormatId);
    ASSERT_TRUE(stereo);
    // The answer is not needed; the call is made for its effect on the encode record, which the
    // next line reads.
    MediaItemExtended::isMediaItemLosslessForList(*stereo, true);
    EXPECT_EQ(FourCCToString(stereo->encodeParam()->audio.fourCC), QStringLiteral("AAC "));
}
