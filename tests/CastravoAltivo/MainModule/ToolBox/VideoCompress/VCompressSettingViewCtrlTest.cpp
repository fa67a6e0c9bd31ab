/*
 * Tests the size settings of the compressor, first as the view inside the tool and then inside the
 * modal output size dialog. File size is the central value: the step buttons, the typed field, the
 * slider and the reset all change it, and the rate dictionary and the labels are expected to
 * follow. Static conversion and stepping functions are checked on their own with tables, the rest
 * through a loaded view. Expected rates come from the same MediaItemExtended estimate, so the
 * tests hold no fixed rate figures.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"

#include "ConverterTestSupport.h"
#include "VideoCompressTestSupport.h"

#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrlDelegate.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWndCtrl.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"

#include "support/ModalWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

using VideoCompressTestSupport::discImageItem;

namespace {

using Unit = VCompressSettingViewCtrl::FileSizeUnit;

struct DelegateSpy : VCompressSettingViewCtrlDelegate {
    void formatDidChange(VCompressSettingViewCtrl*) override { ++formatChanges; }
    int formatChanges = 0;
};

// A loaded tool-style view over a 100-second disc image of 7,000,000,000 bytes (800 Mbit/s).
struct LoadedView {
    // The delegate is attached before the item is set, so a format change made while loading is
    // counted as well. Passing another source replaces the default disc image.
    LoadedView(std::shared_ptr<IM_MediaItem> source = discImageItem(100, 800000000))
        : item(std::move(source)), view(VCompressSettingViewCtrl::StyleCompressorTool)
    {
        EXPECT_TRUE(ConverterTestSupport::formats());
        view.setDelegate(&spy);
        view.setMediaItem(item);
        view.view();
    }
    // The plain estimate for a size, which can be negative when the sound takes more than the size
    // allows; it is not raised to the encoder's floor.
    int32_t rateFor(int64_t size) const { return MediaItemExtended::estimatedBitRateWithFileSize(*item, size); }
    std::shared_ptr<CMMenuItem> resolutionEntry(const QString& title) const
    {
        return view.resolutionPullDown()->cmmenu()->itemWithTitle(title);
    }

    // Members are destroyed in reverse order, so the view goes first, while its delegate and item
    // still exist.
    std::shared_ptr<IM_MediaItem> item;
    DelegateSpy spy;
    VCompressSettingViewCtrl view;
};

} // namespace

TEST(VCompressSettingView, SizesShowInTheirUnit)
{
    struct Case {
        int64_t bytes;
        const char* shown;
        Unit unit;
    };
    // Units are decimal: 2500000000 bytes are 2.5 GB. 999999999 is one byte short of a GB, so it
    // stays in MB and 999.999999 prints as "1000.0". Zero and negative sizes both show as 0.0 MB.
    const Case cases[] = {
        {2500000000, "2.5", Unit::UnitGB}, {999999999, "1000.0", Unit::UnitMB}, // the unit is chosen before rounding
        {0, "0.0", Unit::UnitMB},          {-5, "0.0", Unit::UnitMB},           {1500, "1.5", Unit::UnitKB},
    };
    for (const Case& c : cases) {
        Unit unit = Unit::UnitKB;
        const double value = VCompressSettingViewCtrl::convertSizeToDouble(c.bytes, &unit);
        EXPECT_EQ(QString::asprintf("%.1f", value), QString::fromLatin1(c.shown)) << c.bytes;
        EXPECT_EQ(unit, c.unit) << c.bytes;
    }
    EXPECT_EQ(VCompressSettingViewCtrl::convertSizeFromDouble(0.5, Unit::UnitGB), 500000000);
    // The fraction of a byte is cut off, not rounded: 1.9999 KB is 1999.9 bytes and gives 1999. A
    // unit number that does not exist, such as 7, gives 0.
    EXPECT_EQ(VCompressSettingViewCtrl::convertSizeFromDouble(1.9999, Unit::UnitKB), 1999);
    EXPECT_EQ(VCompressSettingViewCtrl::convertSizeFromDouble(3, 7), 0);
    for (int32_t unit : {0, 1, 2}) {
        EXPECT_EQ(VCompressSettingViewCtrl::unitFromString(VCompressSettingViewCtrl::unitToString(unit)), unit);
    }
    // Text that is not a known unit reads as MB.
    EXPECT_EQ(VCompressSettingViewCtrl::unitFromString(QStringLiteral("bytes")), Unit::UnitMB);
}

TEST(VCompressSettingView, StepButtonsKeepToTheirUnitsAndBounds)
{
    struct Case {
        int64_t from;
        bool increase;
        int64_t to;
    };
    constexpr int64_t largest = 10000000000;
    // A step is 0.1 in GB and in KB: 5.0 GB goes to 4.9 GB and 1500 bytes to 1400. A step that
    // would leave the unit downwards lands on 999 of the next smaller one, so 1.05 GB goes to 999
    // MB and not to 950 MB. Upwards, 999 MB moves on to 1 GB.
    const Case cases[] = {
        {1050000000, false, 999000000}, // shown 999.0 MB
        {1500000, false, 999000},
        {1500, false, 1400},
        {5000000000, false, 4900000000},
        {999000000, true, 1000000000}, // shown 1.0 GB
        {largest, true, largest},      // nothing beyond the largest size
        {100, false, 10},              // not below the smallest size
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VCompressSettingViewCtrl::steppedFileSize(c.from, c.increase, 10, largest), c.to) << c.from;
    }

    // Through the buttons: a step that changes nothing leaves the dictionary alone.
    LoadedView loaded;
    ASSERT_EQ(loaded.view.fileSize(), loaded.view.largestSize());
    loaded.view.clickChangeFileSize(loaded.view.btnIncFileSize());
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.largestSize());
    // From the largest size, shown as 7.0 GB, one step down gives 6.9 GB, and the stored rate, the
    // field and the unit label all move with it.
    loaded.view.clickChangeFileSize(loaded.view.btnDecFileSize());
    EXPECT_EQ(loaded.view.fileSize(), 6900000000);
    EXPECT_EQ(loaded.view.compressParam().value(kVCompressBitRateKey).toInt(), loaded.rateFor(6900000000));
    EXPECT_EQ(loaded.view.sizeField()->text(), QStringLiteral("6.9"));
    EXPECT_EQ(loaded.view.unitLabel()->text(), QStringLiteral("GB"));
}

TEST(VCompressSettingView, TypedSizeIsClampedAndShownClamped)
{
    LoadedView loaded;
    // The number in the field is read in the unit the label shows, so the label is set first: 0.5
    // with GB means 500000000 bytes.
    loaded.view.unitLabel()->setText(QStringLiteral("GB"));
    loaded.view.sizeField()->setText(QStringLiteral("0.5"));
    loaded.view.sizeFieldDidEndEditing();
    EXPECT_EQ(loaded.view.fileSize(), 500000000);
    EXPECT_EQ(loaded.view.compressParam().value(kVCompressBitRateKey).toInt(), loaded.rateFor(500000000));

    // 900 GB is over the largest size. Both the stored size and the text are pulled back, so the
    // field does not keep a number that is not in use.
    loaded.view.sizeField()->setText(QStringLiteral("900"));
    loaded.view.sizeFieldDidEndEditing();
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.largestSize());
    EXPECT_EQ(loaded.view.sizeField()->text(), QStringLiteral("7.0"));

    loaded.view.sizeField()->setText(QStringLiteral("0"));
    loaded.view.sizeFieldDidEndEditing();
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.smallestSize());
}

TEST(VCompressSettingView, SliderEndsAndQualityWords)
{
    LoadedView loaded;
    // Position 0 stands for the smallest allowed size, not for an empty file.
    loaded.view.slidChangeFileSize(0);
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.smallestSize());
    EXPECT_EQ(loaded.view.qualityLabel()->text(), QStringLiteral("Low Quality"));
    EXPECT_NE(loaded.view.percentLabel()->text(), QStringLiteral("0%"));
    // The label gives the change against the largest size as a negative percentage, which is why
    // the right end of the slider reads 0%.
    EXPECT_TRUE(loaded.view.percentLabel()->text().startsWith(QLatin1Char('-')));

    loaded.view.slidChangeFileSize(50);
    EXPECT_EQ(loaded.view.qualityLabel()->text(), QStringLiteral("Medium Quality"));

    loaded.view.slidChangeFileSize(100);
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.largestSize());
    EXPECT_EQ(loaded.view.qualityLabel()->text(), QStringLiteral("High Quality"));
    EXPECT_EQ(loaded.view.percentLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(loaded.view.bitRateLabel()->text(),
              QStringLiteral("%1kbps").arg(loaded.rateFor(loaded.view.largestSize())));
}

TEST(VCompressSettingView, ResetGoesBackToTheLargestSize)
{
    LoadedView loaded;
    // Moves away from the starting position first, otherwise the reset would have nothing to undo.
    loaded.view.slidChangeFileSize(20);
    loaded.view.resetAll();
    EXPECT_EQ(loaded.view.fileSize(), MediaItemExtended::maximumCompressionSize(*loaded.item));
    EXPECT_EQ(loaded.view.compressPercent(), 0);
    EXPECT_EQ(loaded.view.percentLabel()->text(), QStringLiteral("0%"));
    EXPECT_EQ(loaded.view.compressParam().value(kVCompressBitRateKey).toInt(),
              loaded.rateFor(loaded.view.largestSize()));
    EXPECT_EQ(loaded.view.slider()->value(), 100);
}

TEST(VCompressSettingView, FormatFollowsTheSourceExtensionCaseSensitively)
{
    struct Case {
        const char* path;
        const char* selected;
        int told;
    };
    // The item starts as MP4. A matching lower-case extension switches the menu to MKV and tells
    // the delegate once; ".MKV" and the unknown ".x" leave MP4 selected and send no message.
    const Case cases[] = {
        {"/media/clip.mkv", "MKV", 1},
        {"/media/clip.MKV", "MP4", 0},
        {"/media/clip.x", "MP4", 0},
    };
    for (const Case& c : cases) {
        auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
        // The path has to be in place before the view is built, because the format is picked while
        // the item loads.
        item->setMediaPath(QString::fromLatin1(c.path));
        LoadedView loaded(item);
        EXPECT_EQ(loaded.view.formatPullDown()->titleOfSelectedItem(), QString::fromLatin1(c.selected)) << c.path;
        EXPECT_EQ(loaded.spy.formatChanges, c.told) << c.path;
    }
}

TEST(VCompressSettingView, ResolutionEntriesSetOrClearTheSize)
{
    LoadedView loaded;
    const auto hd = loaded.resolutionEntry(QStringLiteral("1280*720"));
    const auto smart = loaded.resolutionEntry(QStringLiteral("Smart Fit"));
    ASSERT_TRUE(hd && smart);
    // Runs the menu entry's own action, as a choice by the user would.
    loaded.view.resolutionPullDown()->cmmenu()->performActionForItem(hd);
    QVariantMap param = loaded.view.compressParam();
    EXPECT_EQ(param.value(kVCompressWidthKey).toInt(), 1280);
    EXPECT_EQ(param.value(kVCompressHeightKey).toInt(), 720);

    // Smart Fit takes the two keys out instead of storing zeros. A dictionary without them is what
    // leaves the size automatic when the compressor applies it.
    loaded.view.resolutionPullDown()->cmmenu()->performActionForItem(smart);
    param = loaded.view.compressParam();
    EXPECT_FALSE(param.contains(kVCompressWidthKey));
    EXPECT_FALSE(param.contains(kVCompressHeightKey));
}

TEST(VCompressSettingView, EqualOrCrossedBoundsStandAtTheLargestSize)
{
    // The sound alone needs more than the source holds: the smallest size would pass the largest.
    LoadedView loaded(discImageItem(100, 8000000, 20000000));
    // Confirms that this source really has crossed bounds, since the checks below would otherwise
    // say nothing about that case.
    ASSERT_GT(MediaItemExtended::minimumCompressionSizeWithVideoHeight(*loaded.item, 0),
              MediaItemExtended::maximumCompressionSize(*loaded.item));
    EXPECT_EQ(loaded.view.smallestSize(), loaded.view.largestSize());
    EXPECT_EQ(loaded.view.slider()->value(), 100);
    // With a single possible size there is nothing to slide. Calling the slider's handler directly
    // must still not move the size.
    EXPECT_FALSE(loaded.view.slider()->isEnabled());
    loaded.view.slidChangeFileSize(0);
    EXPECT_EQ(loaded.view.fileSize(), loaded.view.largestSize());
    // The rate the sound leaves is negative; what is stored is the encoder's floor.
    EXPECT_LT(loaded.rateFor(loaded.view.fileSize()), 0);
    EXPECT_EQ(loaded.view.compressParam().value(kVCompressBitRateKey).toInt(),
              MediaItemExtended::kMinimumCompressBitRateKbps);
}

TEST(VCompressOutputSizeDialog, OpensResetAndAnswersByButton)
{
    ASSERT_TRUE(ConverterTestSupport::formats());
    const auto item = discImageItem(100, 800000000);
    {
        VCompressWndCtrl dialog;
        dialog.setCompressParam({});
        // The answer is arranged before runModalWithMediaItem, which does not return until a
        // button closes the dialog. Cancel gives 0 and OK gives 1.
        ModalWait::whenShown<VCompressWndCtrl>([](VCompressWndCtrl& shown) { shown.clickBtnCancel(); });
        EXPECT_EQ(dialog.runModalWithMediaItem(item), 0);
        VCompressSettingViewCtrl* settings = dialog.settingViewCtrl();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Your preferred output size"));
        EXPECT_EQ(settings->fileSize(), settings->largestSize());
        EXPECT_EQ(settings->compressParam().value(kVCompressBitRateKey).toInt(),
                  MediaItemExtended::estimatedBitRateWithFileSize(*item, settings->largestSize()));
        // The dialog shares the settings view with the tool but hides the format menu and the
        // percentage.
        EXPECT_TRUE(settings->formatPullDown()->isHidden());
        EXPECT_TRUE(settings->percentLabel()->isHidden());
    }
    {
        // A row's dictionary comes back in the controls; a size typed and confirmed only by OK counts.
        VCompressWndCtrl dialog;
        // The rate of 2000 is there to be replaced by the one for the typed size, while the
        // resolution must survive unchanged.
        dialog.setCompressParam({{kVCompressBitRateKey, 2000}, {kVCompressWidthKey, 1280}, {kVCompressHeightKey, 720}});
        ModalWait::whenShown<VCompressWndCtrl>([](VCompressWndCtrl& shown) {
            VCompressSettingViewCtrl* settings = shown.settingViewCtrl();
            EXPECT_EQ(settings->resolutionPullDown()->titleOfSelectedItem(), QStringLiteral("1280*720"));
            settings->unitLabel()->setText(QStringLiteral("MB"));
            settings->sizeField()->setText(QStringLiteral("500"));
            // setText clears a line edit's modified flag, so it is set by hand to make the text
            // count as typed. No end of editing is signalled; OK has to take the value over.
            settings->sizeField()->setModified(true);
            shown.clickBtnOk();
        });
        EXPECT_EQ(dialog.runModalWithMediaItem(item), 1);
        const QVariantMap param = dialog.compressParam();
        // 500 typed in MB is 500000000 bytes.
        EXPECT_EQ(param.value(kVCompressBitRateKey).toInt(),
                  MediaItemExtended::estimatedBitRateWithFileSize(*item, 500000000));
        EXPECT_EQ(param.value(kVCompressWidthKey).toInt(), 1280);
    }
}
