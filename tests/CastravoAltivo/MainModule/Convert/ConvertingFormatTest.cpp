/*
 * Drives ConvertingViewCtrl through the calls that choose an output format and checks what reaches
 * the rows, their encode parameters and the stored default. A pick arrives through
 * formatSelectorDidSelectItem and goes to the row being edited if there is one, otherwise to the
 * list's idle rows. The default format lives in UserDefaults, which outlives a fixture, so tests
 * that depend on it clear or set the key before building their list. The remaining tests cover the
 * removal of a custom format, compression targets and the text of format labels.
 */
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"
#include "support/MediaFixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;
using namespace ConverterTestSupport;

namespace {

QList<int32_t> formatsOf(const ConvertingViewCtrl& list)
{
    QList<int32_t> formats;
    for (const auto& row : list.rows()) {
        formats << row->mediaItem()->formatId();
    }
    return formats;
}

// Reads the setting itself rather than defaultFormatID(), so a test can tell that a choice was
// written to the settings and not just held by the list.
int32_t storedDefault()
{
    return int32_t(UserDefaults::standard().integerForKey(ConvertingViewCtrl::defaultFormatIDKey()));
}

} // namespace

TEST(ConvertingFormat, ChoiceForOneRowBecomesTheDefaultOnlyWhenAllRowsHaveIt)
{
    // With three rows, a pick for row 0 leaves two rows on MP4, so the default stays MP4. If those
    // two already have MKV, the same pick makes the list uniform and the default follows.
    const struct {
        int rows;
        bool othersAlreadyMKV;
        int32_t expectedDefault;
    } cases[] = {{1, false, kMKVFormatId}, {3, false, kMP4FormatId}, {3, true, kMKVFormatId}};
    for (const auto& c : cases) {
        // The first case ends with MKV as the default while the second expects MP4, so the key has
        // to go before the list is built.
        UserDefaults::standard().removeObject(ConvertingViewCtrl::defaultFormatIDKey());
        ListFixture fixture;
        QStringList titles;
        for (int i = 0; i < c.rows; ++i) {
            titles << QStringLiteral("clip%1").arg(i);
        }
        fixture.addTitles(titles);
        if (c.othersAlreadyMKV) {
            for (int i = 1; i < c.rows; ++i) {
                fixture.list->setConverterFormat(*fixture.list->rowAt(i), kMKVFormatId);
            }
        }
        auto row = fixture.list->rowAt(0);
        // Gives the row a compression target so that the empty compressParam() below proves that
        // picking a format discards it.
        row->setCompressParam({{kVCompressBitRateKey, 800}});
        fixture.list->changeConverterFormatWithFormat(row.get());
        EXPECT_EQ(fixture.list->rowBeingEdited(), row.get());
        // The pick must come while the row is still being edited, or it would count as a choice
        // for the whole list. formatSelectorWillDismiss ends the edit, after which
        // rowBeingEdited() is null.
        fixture.list->formatSelectorDidSelectItem(kMKVFormatId);
        FormatSelector::sharedFormatSelector().dismiss();
        fixture.list->formatSelectorWillDismiss();
        EXPECT_EQ(row->mediaItem()->formatId(), kMKVFormatId);
        EXPECT_EQ(QFileInfo(row->mediaItem()->dstName()).suffix(), QStringLiteral("mkv"));
        EXPECT_TRUE(row->compressParam().isEmpty());
        EXPECT_EQ(fixture.list->defaultFormatID(), c.expectedDefault) << c.rows;
        EXPECT_EQ(fixture.list->rowBeingEdited(), nullptr);
    }
}

TEST(ConvertingFormat, ChoiceForTheListLeavesBusyRowsAlone)
{
    ListFixture fixture;
    NotificationCount changed(kConvertAllFormatChangedNotification);
    fixture.addTitles({"ready", "waiting", "converting", "paused", "failed"});
    const int32_t statuses[] = {ConverterStatusReady, ConverterStatusWaiting, ConverterStatusConverting,
                                ConverterStatusPaused, ConverterStatusFailed};
    for (int i = 0; i < 5; ++i) {
        fixture.list->rowAt(i)->setConverterStatus(statuses[i]);
    }
    // No row is being edited, so this is a choice for the list. The ready and failed rows take
    // MKV; the waiting, converting and paused ones keep the MP4 they were added with.
    fixture.list->formatSelectorDidSelectItem(kMKVFormatId);
    EXPECT_EQ(formatsOf(*fixture.list),
              (QList<int32_t>{kMKVFormatId, kMP4FormatId, kMP4FormatId, kMP4FormatId, kMKVFormatId}));
    EXPECT_EQ(storedDefault(), kMKVFormatId);
    EXPECT_EQ(changed.count(), 1);
    // New rows get the new default.
    fixture.addTitles({"new"});
    EXPECT_EQ(fixture.list->rowAt(5)->mediaItem()->formatId(), kMKVFormatId);
    // An unknown format changes nothing.
    fixture.list->formatSelectorDidSelectItem(987654);
    EXPECT_EQ(fixture.list->defaultFormatID(), kMKVFormatId);
}

TEST(ConvertingFormat, SameFormatKeepsAUsersDisabledAudioAndTheItemsFields)
{
    // Applying MP4 to an MP4 row keeps AudioDisable at 1, while changing to MKV resets it to 0.
    // The edit field and the VR mode survive in both cases.
    const struct {
        int32_t again;
        int32_t audioDisable;
    } cases[] = {{kMP4FormatId, 1}, {kMKVFormatId, 0}};
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"clip"});
        auto row = fixture.list->rowAt(0);
        auto item = row->mediaItem();
        item->encodeParam()->AudioDisable = 1;
        item->encodeParam()->video.editField12 = 7;
        MediaItemExtended::setVRMode(*item, 3);
        fixture.list->changeItemCtrlEncParam(*row, c.again, true);
        EXPECT_EQ(item->encodeParam()->AudioDisable, c.audioDisable) << c.again;
        EXPECT_EQ(item->encodeParam()->video.editField12, 7);
        EXPECT_EQ(MediaItemExtended::getVRMode(*item), 3);
        EXPECT_EQ(item->encodeParam()->video.compressionTarget, 0);
    }
}

TEST(ConvertingFormat, RemovedCustomFormatMovesItsRowsAndTheDefault)
{
    // Any id stands for the removed custom format: the list only follows the two ids.
    UserDefaults::standard().setInteger(kMKVFormatId, ConvertingViewCtrl::defaultFormatIDKey());
    ListFixture fixture;
    fixture.addTitles({"a", "b"});
    // Row 1 leaves the format about to be removed, so it must stay on MOV while row 0 moves to the
    // replacement.
    fixture.list->setConverterFormat(*fixture.list->rowAt(1), kMOVFormatId);
    NotificationCenter::defaultCenter().postNotification(
        CustomFormatItemDidRemoveNotification, {},
        {{KeyRemovedFormatItemID, kMKVFormatId}, {KeyDefaultFormatItemID, kMP4FormatId}});
    EXPECT_EQ(formatsOf(*fixture.list), (QList<int32_t>{kMP4FormatId, kMOVFormatId}));
    EXPECT_EQ(fixture.list->defaultFormatID(), kMP4FormatId);
    EXPECT_EQ(storedDefault(), kMP4FormatId);
    EXPECT_EQ(QFileInfo(fixture.list->rowAt(0)->mediaItem()->dstName()).suffix(), QStringLiteral("mp4"));
}

TEST(ConvertingFormat, CompressorTarget)
{
    // The dictionary's bit rate is in thousands: 800 becomes 800000, and an empty dictionary gives
    // 1500000. A width and height also switch automatic sizing off. A width of 0 here means that
    // the width is not checked.
    const struct {
        QVariantMap dic;
        int32_t bitRate;
        bool autoSize;
        int32_t width;
    } cases[] = {
        {{}, 1500000, true, 0},
        {{{kVCompressBitRateKey, 800}}, 800000, true, 0},
        {{{kVCompressBitRateKey, 600}, {kVCompressWidthKey, 320}, {kVCompressHeightKey, 180}}, 600000, false, 320},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.list->addMediaFiles({probedWithFormat(MediaFixtures::videoWithAudio({320, 240}), kMP4FormatId)});
        auto row = fixture.list->rowAt(0);
        auto item = row->mediaItem();
        // Marks the video as a stream copy first, so the 0 expected below shows that setting a
        // target turns the row into a real encode.
        item->mediaInfo()->bVideoCopied = 1;
        fixture.list->setCompressionInfo(*row, c.dic);
        EXPECT_EQ(item->encodeParam()->video.bitRate, c.bitRate);
        EXPECT_EQ(IsAutomaticOfEncParam(item->encodeParam(), kEncAutoSize), c.autoSize);
        if (c.width > 0) {
            EXPECT_EQ(item->encodeParam()->video.width, c.width);
        }
        EXPECT_EQ(item->mediaInfo()->bVideoCopied, 0);
        EXPECT_FALSE(row->isSmartCovert());
        EXPECT_EQ(row->compressParam(), c.dic);
        EXPECT_EQ(item->encodeParam()->video.compressionTarget, 1);
    }
}

TEST(ConvertingFormat, ChooseFormatLabels)
{
    EncFormatMgr* catalogue = formats();
    const auto mp4 = catalogue->formatItemForID(kMP4FormatId);
    ASSERT_TRUE(mp4 && mp4->category() && mp4->category()->category());
    tagEncodeParamEx defaults{};
    mp4->getDefaultSettings(&defaults);
    ASSERT_TRUE(IsAutomaticOfEncParam(&defaults, kEncAutoSize));
    EXPECT_EQ(ConvertingViewCtrl::chooseFormatLabel(QStringLiteral("All"), kMP4FormatId),
              QStringLiteral("All_%1_%2_Original").arg(mp4->category()->category()->title(), mp4->category()->title()));
    // An audio format names its bit rate.
    std::shared_ptr<FormatItem> audio;
    for (const auto& top : catalogue->formatCategorys()) {
        if (top->cID() != 8) {
            continue;
        }
        for (const auto& sub : top->children()) {
            // Finds a format by trying ids 0 to 999 and comparing category pointers. The test on
            // audio stops the search at the first match, also for the categories still to come.
            for (int id = 0; id < 1000 && !audio; ++id) {
                const auto format = catalogue->formatItemForID(id);
                if (format && format->category() == sub.get()) {
                    audio = format;
                }
            }
        }
    }
    ASSERT_TRUE(audio);
    tagEncodeParamEx audioDefaults{};
    audio->getDefaultSettings(&audioDefaults);
    EXPECT_TRUE(ConvertingViewCtrl::chooseFormatLabel(QStringLiteral("Single"), audio->iD())
                    .endsWith(QStringLiteral("_%1").arg(audioDefaults.audio.bitRate)));
}
