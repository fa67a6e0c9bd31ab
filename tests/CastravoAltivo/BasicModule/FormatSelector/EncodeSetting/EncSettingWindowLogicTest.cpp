/*
 * Checks EncSettingWindowLogic through direct calls, with no widget involved: a test opens the
 * logic on a catalogue format, makes the choices a user would make, and reads the outcome from the
 * encode record, the pull-down selections and the window width. Opened does the opening: it takes
 * the format's default record, lets the test edit it and passes both to setFormatItem. The
 * catalogue is one object shared by the tests, so custom formats added to it have to be deleted
 * again, or later title suggestions would shift.
 */
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowLogic.h"

#include "Basterra/BasterraHelpers.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatItem.h"

#include "../FormatSelectorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Logic = EncSettingWindowLogic;

constexpr int32_t kMp3HighQuality = 201; // audio only, every list fixed (2 channels)
constexpr int32_t kMp4_1080 = 49;        // 8000 kbps, on the 1080 ladder; frame rate follows the source

// The ID must be in the loaded catalogue, because defaults() dereferences the result straight
// away.
std::shared_ptr<FormatItem> format(int32_t iD)
{
    return FormatSelectorTestSupport::formats()->formatItemForID(iD);
}

tagEncodeParamEx defaults(int32_t iD)
{
    // Zeroed first, so a field that getDefaultSettings leaves alone has a known value instead of
    // an indeterminate one.
    tagEncodeParamEx record{};
    format(iD)->getDefaultSettings(&record);
    return record;
}

// A logic opened on a format, counting width changes as the window would see them.
struct Opened {
    // The edit stands for a record that already differs from the format's defaults when the window
    // opens, such as a size of 1000 by 500.
    explicit Opened(int32_t iD, const std::function<void(tagEncodeParamEx&)>& edit = {})
    {
        // Connected before setFormatItem, so a width change during opening is recorded as well.
        // The lambda captures this, so an Opened must stay where it was built. An entry is the new
        // width, with "~" added when the change is animated: "645~".
        logic.widthChanged = [this](bool animated) {
            widths << QStringLiteral("%1%2").arg(logic.windowWidth()).arg(QLatin1String(animated ? "~" : ""));
        };
        tagEncodeParamEx record = defaults(iD);
        if (edit) {
            edit(record);
        }
        logic.setFormatItem(format(iD), record);
    }
    Logic logic;
    QStringList widths;
};

} // namespace

class EncSettingWindowLogicTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so the lookups by ID below
    // never run on an unloaded catalogue.
    void SetUp() override { ASSERT_TRUE(FormatSelectorTestSupport::formats()->isLoaded()); }
};

TEST_F(EncSettingWindowLogicTest, AudioOnlyFormatIsShortWithoutVideoOrQuality)
{
    Opened opened(kMp3HighQuality);
    const Logic& logic = opened.logic;
    EXPECT_EQ(logic.contentHeight(), Logic::kContentHeightAudioOnly);
    EXPECT_FALSE(logic.isVideoGroupShown());
    EXPECT_FALSE(logic.isQualityGroupShown());
    EXPECT_EQ(logic.audioGroupTitle(), QStringLiteral("Audio"));
    EXPECT_FALSE(logic.isAudioCheckShown());
    EXPECT_EQ(logic.storeButtonTitle(), QStringLiteral("Create"));
    EXPECT_EQ(logic.windowWidth(), Logic::kNarrowWidth);
    EXPECT_EQ(logic.selectedQuality(), -1);
}

TEST_F(EncSettingWindowLogicTest, AOneEntryChannelListForcesItsCount)
{
    // The record asks for 6 channels, but the format's list holds a single entry. Opening
    // overwrites the count with 2, so the record and the displayed "Stereo" agree.
    Opened opened(kMp3HighQuality, [](tagEncodeParamEx& p) { p.audio.channels = 6; });
    EXPECT_EQ(opened.logic.encodeParam().audio.channels, 2);
    EXPECT_EQ(opened.logic.pullDown(kEncListChannel).selected, QStringLiteral("Stereo"));
}

TEST_F(EncSettingWindowLogicTest, BuiltInVideoFormatOpensThroughTheCustomSegment)
{
    // The format's own bit rate is on its list: the segment picks it.
    Opened hd(kMp4_1080, [](tagEncodeParamEx& p) { p.video.bitRate = 3000 * 1000; });
    EXPECT_EQ(hd.logic.contentHeight(), Logic::kContentHeightWithQuality);
    EXPECT_TRUE(hd.logic.isQualityGroupShown());
    EXPECT_EQ(hd.logic.selectedQuality(), 1);
    // Segment 1 replaces the 3000 kbps passed in with the format's own rate. The record holds bits
    // per second while the list titles are in kbps, hence the factor of 1000.
    EXPECT_EQ(hd.logic.encodeParam().video.bitRate, 8000 * 1000);
    EXPECT_EQ(hd.logic.pullDown(kEncListVideoBitrate).selected, QStringLiteral("8000 kbps"));
    EXPECT_EQ(hd.logic.pullDown(kEncListFrameRate).selected, QStringLiteral("Smart Fit"));
    EXPECT_EQ(hd.logic.title(), QStringLiteral("MP4-custom0"));
    EXPECT_TRUE(hd.logic.isProfileLevelShown());
    EXPECT_EQ(hd.logic.pullDown(kEncListProfile).selected, QStringLiteral("High"));
    EXPECT_EQ(hd.logic.pullDown(kEncListLevel).selected, QStringLiteral("4.1"));

    // A 360-line picture's list lacks the format's 8000 kbps: the record keeps its rate.
    Opened small(kMp4_1080, [](tagEncodeParamEx& p) {
        p.video.width = 640;
        p.video.height = 360;
        p.video.bitRate = 1000 * 1000;
    });
    // The segment still reads 1 although the rate was not replaced, so selectedQuality alone does
    // not tell which bit rate the record carries.
    EXPECT_EQ(small.logic.selectedQuality(), 1);
    EXPECT_EQ(small.logic.encodeParam().video.bitRate, 1000 * 1000);
    EXPECT_EQ(small.logic.pullDown(kEncListVideoBitrate).selected, QStringLiteral("1000 kbps"));
    EXPECT_EQ(small.logic.windowWidth(), Logic::kNarrowWidth);
}

TEST_F(EncSettingWindowLogicTest, OnlyTheWideBoxesWidenTheWindow)
{
    Opened opened(kMp4_1080);
    Logic& logic = opened.logic;
    ASSERT_EQ(logic.windowWidth(), Logic::kNarrowWidth);
    // A rate on the lists of both sizes used below.
    logic.changedPopUpButtonSeletedItem(kEncListVideoBitrate, QStringLiteral("10000 kbps"));
    const auto& list = logic.pullDown(kEncListFrameRate).entries;
    // The list is checked from both ends because the number of rates between the two separators
    // does not matter: the separators keep Smart Fit and "Custom" apart from the plain rates.
    ASSERT_EQ(list.last().title, QStringLiteral("Custom"));
    ASSERT_TRUE(list.at(list.size() - 2).separator);
    ASSERT_TRUE(list.at(1).separator) << "a separator after Smart Fit";
    for (const auto& entry : list) {
        EXPECT_EQ(entry.key, kEncListFrameRate);
    }

    // The frame rate box fits the narrow window, so it opens without a width change. Choosing
    // "Custom" also clears the automatic flag, since the rate no longer follows the source.
    logic.changedPopUpButtonSeletedItem(kEncListFrameRate, QStringLiteral("Custom"));
    EXPECT_TRUE(logic.isBoxShown(Logic::FrameRateBox));
    EXPECT_EQ(logic.windowWidth(), Logic::kNarrowWidth);
    EXPECT_FALSE(IsAutomaticOfEncParam(&logic.encodeParam(), kEncAutoFrameRate));

    // The resolution box needs the wide layout. Picking a listed size afterwards hides the box,
    // narrows the window again and writes both numbers of "1280*720" to the record.
    logic.changedPopUpButtonSeletedItem(kEncListResolution, QStringLiteral("Custom"));
    EXPECT_EQ(logic.windowWidth(), Logic::kWideWidth);
    logic.changedPopUpButtonSeletedItem(kEncListResolution, QStringLiteral("1280*720"));
    EXPECT_FALSE(logic.isBoxShown(Logic::ResolutionBox));
    EXPECT_EQ(logic.windowWidth(), Logic::kNarrowWidth);
    EXPECT_EQ(logic.encodeParam().video.width, 1280);
    EXPECT_EQ(logic.encodeParam().video.height, 720);
    // Exactly two reports: 540 to 645 and back, both animated. Opening at the narrow width and
    // showing the frame rate box must add none, so the callback fires on real changes only.
    EXPECT_EQ(opened.widths, QStringList({"645~", "540~"}));
}

TEST_F(EncSettingWindowLogicTest, ASizeOffTheListOpensInTheCustomBox)
{
    // With 1000 by 500 missing from the list, the pull-down falls back to "Custom" and the box is
    // filled from the record. The window is therefore wide from the start, without a pick by the
    // user.
    Opened opened(kMp4_1080, [](tagEncodeParamEx& p) {
        p.video.width = 1000;
        p.video.height = 500;
    });
    const Logic& logic = opened.logic;
    EXPECT_EQ(logic.pullDown(kEncListResolution).selected, QStringLiteral("Custom"));
    EXPECT_TRUE(logic.isBoxShown(Logic::ResolutionBox));
    EXPECT_EQ(logic.fieldText(Logic::WidthField), QStringLiteral("1000"));
    EXPECT_EQ(logic.fieldText(Logic::HeightField), QStringLiteral("500"));
    EXPECT_EQ(logic.windowWidth(), Logic::kWideWidth);
}

TEST_F(EncSettingWindowLogicTest, CustomValuesBelowTheMinimumKeepTheRecordAndSizesBecomeEven)
{
    struct Row {
        const char* width;
        const char* height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    // In the first row both numbers are too small, so 1920 by 1080 stays. In the second, odd
    // numbers go up to the next even one: 1279 becomes 1280 and 721 becomes 722. Empty fields
    // count as no value and leave the record alone.
    const Row rows[] = {{"127", "95", 1920, 1080}, {"1279", "721", 1280, 722}, {"", "", 1920, 1080}};
    for (const Row& row : rows) {
        // A new logic for each row, so the size accepted in one row cannot pass for the kept size
        // in the next.
        Opened opened(kMp4_1080);
        Logic& logic = opened.logic;
        logic.changedPopUpButtonSeletedItem(kEncListResolution, QStringLiteral("Custom"));
        logic.setFieldText(Logic::WidthField, QLatin1String(row.width));
        logic.setFieldText(Logic::HeightField, QLatin1String(row.height));
        // Stands for closing the window while the box is still in its edit; the record is read
        // only after this step.
        logic.applyForClose();
        EXPECT_EQ(logic.encodeParam().video.width, row.expectedWidth) << row.width;
        EXPECT_EQ(logic.encodeParam().video.height, row.expectedHeight) << row.height;
    }
}

TEST_F(EncSettingWindowLogicTest, SmartFitForTheSampleRateKeepsTheRate)
{
    Opened opened(kMp4_1080);
    Logic& logic = opened.logic;
    ASSERT_EQ(logic.encodeParam().audio.sampleRate, 48000);
    // Smart Fit is a flag beside the rate, not a value of it: the flag goes up and 48000 stays in
    // the record. The pull-down shows the flag first, so its selection changes although the number
    // does not.
    logic.changedPopUpButtonSeletedItem(kEncListSampleRate, QStringLiteral("Smart Fit"));
    EXPECT_TRUE(IsAutomaticOfEncParam(&logic.encodeParam(), kEncAutoSampleRate));
    EXPECT_EQ(logic.encodeParam().audio.sampleRate, 48000);
    EXPECT_EQ(logic.pullDown(kEncListSampleRate).selected, QStringLiteral("Smart Fit"));

    // A concrete rate has to clear the flag as well as store 44100, or the pull-down would go on
    // showing Smart Fit.
    logic.changedPopUpButtonSeletedItem(kEncListSampleRate, QStringLiteral("44100 Hz"));
    EXPECT_FALSE(IsAutomaticOfEncParam(&logic.encodeParam(), kEncAutoSampleRate));
    EXPECT_EQ(logic.encodeParam().audio.sampleRate, 44100);
    EXPECT_EQ(logic.pullDown(kEncListSampleRate).selected, QStringLiteral("44100 Hz"));
}

TEST_F(EncSettingWindowLogicTest, AnotherEncoderRebuildsItsListsAndProfileLevelFollowTheEncoder)
{
    Opened opened(kMp4_1080);
    Logic& logic = opened.logic;
    logic.changedPopUpButtonSeletedItem(kEncListVideoEncoders, QStringLiteral("H.265/HEVC"));
    EXPECT_EQ(logic.encodeParam().video.fourCC, StringToFourCC(QStringLiteral("HEVC")));
    EXPECT_EQ(logic.pullDown(kEncListVideoEncoders).selected, QStringLiteral("H.265/HEVC"));
    // The profile and level controls, shown for this format's original encoder, disappear once
    // HEVC is chosen.
    EXPECT_FALSE(logic.isProfileLevelShown());
    // An unknown name changes nothing.
    logic.changedPopUpButtonSeletedItem(kEncListVideoEncoders, QStringLiteral("No Such Encoder"));
    EXPECT_EQ(logic.encodeParam().video.fourCC, StringToFourCC(QStringLiteral("HEVC")));
}

TEST_F(EncSettingWindowLogicTest, TitleSuggestionIsOneAboveTheHighestInUse)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    // Establishes the starting point: no title of this pattern is in use yet, so numbering begins
    // at 0.
    EXPECT_EQ(Opened(kMp4_1080).logic.title(), QStringLiteral("MP4-custom0"));
    tagEncodeParamEx record = defaults(kMp4_1080);
    QList<int32_t> made;
    for (const char* title : {"MP4-custom0", "MP4-custom3"}) {
        EncFormatMgrError error;
        const auto custom =
            formats->addCustomFormatFromItem(format(kMp4_1080), QLatin1String(title), &record, {}, &error);
        ASSERT_TRUE(custom) << error.message.toStdString();
        // The IDs are kept both to reopen the last format made, "MP4-custom3", and to delete the
        // formats at the end.
        made << custom->iD();
    }
    // With 0 and 3 taken the suggestion is 4, not 1: gaps are not filled.
    EXPECT_EQ(Opened(kMp4_1080).logic.title(), QStringLiteral("MP4-custom4"));
    // A custom format shows its own title and is stored again with "Save".
    Opened custom(made.last());
    EXPECT_EQ(custom.logic.title(), QStringLiteral("MP4-custom3"));
    EXPECT_EQ(custom.logic.storeButtonTitle(), QStringLiteral("Save"));
    EXPECT_FALSE(custom.logic.isQualityGroupShown());
    EXPECT_EQ(custom.logic.contentHeight(), Logic::kContentHeightWithVideo);
    // Without this, the formats would stay in the shared catalogue and the tests that expect
    // "MP4-custom0" would depend on the order they run in.
    for (int32_t iD : made) {
        formats->deleteCustomFormatWithId(iD);
    }
}

TEST_F(EncSettingWindowLogicTest, QualitySegmentsPickTheEndsOfTheList)
{
    Opened opened(kMp4_1080);
    Logic& logic = opened.logic;
    // Segment 0 takes the highest rate, 20000 kbps, and segment 2 the lowest, 3000. The default
    // button then returns to the format's own 8000, whichever segment was chosen before.
    logic.clickBtnQuality(0);
    EXPECT_EQ(logic.encodeParam().video.bitRate, 20000 * 1000);
    logic.clickBtnQuality(2);
    EXPECT_EQ(logic.encodeParam().video.bitRate, 3000 * 1000);
    EXPECT_EQ(logic.selectedQuality(), 2);
    logic.clickBtnDefault();
    EXPECT_EQ(logic.encodeParam().video.bitRate, 8000 * 1000);
}

TEST_F(EncSettingWindowLogicTest, TheTitleBarIsMeasuredOnce)
{
    int measured = 0;
    const auto measure = [&measured] {
        ++measured;
        return 22;
    };
    const int first = Logic::wndHeightFromContentHeight(418, measure);
    // The height measured first is reused, possibly from a call made before this test. So the 22
    // is not expected outright: only the difference is compared, in which the title bar cancels
    // out.
    EXPECT_EQ(Logic::wndHeightFromContentHeight(275, measure) - 275, first - 418);
    // At most one, not exactly one: the count is 0 if the height was already known in this
    // process.
    EXPECT_LE(measured, 1);
}
