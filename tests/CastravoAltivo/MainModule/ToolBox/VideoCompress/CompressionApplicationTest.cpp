/*
 * Checks what the compressor writes into an item's encode parameters and media info, without
 * running an encode. A real clip is made and probed, MP4 is applied, and then the tool's
 * setConverterFormat or adjustMediaItem changes the record the tests inspect. The first decides
 * format, stream copying and output name; the second puts a settings dictionary on top. The
 * fixture holds one clip path and one tool per test, while items are loaded afresh because those
 * calls alter them in place.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

#include "ConverterTestSupport.h"

#include "Basterra/BasterraHelpers.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatItem.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

using namespace ConverterTestSupport;

namespace {

QString clip(const QStringList& arguments, const QString& extension = QStringLiteral("mp4"))
{
    MediaFixtures::Request request;
    request.extension = extension;
    request.outputArguments = arguments;
    return MediaFixtures::make(request);
}

QString h264Aac()
{
    return clip({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac")});
}

// The item as the compressor holds it after a load: the probed file with MP4 applied.
std::shared_ptr<IM_MediaItem> loaded(VCompressToolWndCtrl& tool, const QString& path, int32_t formatId = kMP4FormatId)
{
    // The probe applies MP4 whatever formatId says; the wanted format then goes through the tool,
    // so its own format change is what gets tested. A failed probe gives null, which callers must
    // check.
    auto item = probedWithFormat(path, kMP4FormatId);
    if (item) {
        tool.setConverterFormat(*item, formatId);
    }
    return item;
}

// The shipped catalogue, an H.264 and AAC clip, and the compressor that applies to it.
class CompressionApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue has to be there before a format can be looked up. A fatal failure here
        // keeps the test body from running with an empty path.
        ASSERT_TRUE(formats());
        path = h264Aac();
        ASSERT_FALSE(path.isEmpty());
    }
    QString path;
    VCompressToolWndCtrl tool;
};

} // namespace

TEST_F(CompressionApplication, TargetRateAndSizeGoIntoTheRecord)
{
    struct Case {
        const char* name;
        QVariantMap dic;
        int32_t bitRate;
        bool automaticSize;
        int32_t width;
    };
    // Rates are given in kbit/s and stored in bit/s, so 800 becomes 800000. An empty dictionary
    // ends at 1500000 and -35 is raised to 64000. The size stays automatic until a width and
    // height are given; a width of 0 in this table means the width is not compared.
    const Case cases[] = {
        {"no rate", {}, 1500000, true, 0},
        {"800 kbit/s", {{kVCompressBitRateKey, 800}}, 800000, true, 0},
        {"below the floor", {{kVCompressBitRateKey, -35}}, 64000, true, 0},
        {"a size",
         {{kVCompressBitRateKey, 600}, {kVCompressWidthKey, 320}, {kVCompressHeightKey, 180}},
         600000,
         false,
         320},
    };
    for (const Case& c : cases) {
        auto item = loaded(tool, path);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->mediaInfo()->bVideoCopied, 1) << "an unedited H.264 source is copied before compression";
        // This flag and the copy flag asserted above start at 1, so finding them at 0 later proves
        // that adjustMediaItem cleared them.
        item->mediaInfo()->bEstimateFromSource = 1;
        tool.adjustMediaItem(*item, c.dic);
        const tagEncodeParamEx& param = *item->encodeParam();
        EXPECT_EQ(param.video.bitRate, c.bitRate) << c.name;
        EXPECT_EQ(IsAutomaticOfEncParam(&param, kEncAutoSize), c.automaticSize) << c.name;
        if (c.width > 0) {
            EXPECT_EQ(param.video.width, c.width) << c.name;
        }
        // Always encoded again, in compression mode.
        EXPECT_EQ(item->mediaInfo()->bVideoCopied, 0) << c.name;
        EXPECT_EQ(item->mediaInfo()->bAudioCopied, 0) << c.name;
        EXPECT_EQ(item->mediaInfo()->bEstimateFromSource, 0) << c.name;
        EXPECT_EQ(param.video.compressionTarget, 1) << c.name;
    }
}

TEST_F(CompressionApplication, LargePicturesAndFastRatesSkipTheParameterCheck)
{
    // The check evens an odd size (upwards); beyond 1920 × 1088 or 60 fps it is not asked.
    struct Case {
        const char* name;
        int32_t width, height;
        double frameRate;
        int32_t expectedWidth;
    };
    // The odd width is the marker: 641 turning into 642 shows that the check ran, while 3841, or
    // 641 at 120 fps, coming back unchanged shows that it did not.
    const Case cases[] = {
        {"checked", 641, 361, 25.0, 642},
        {"4K", 3841, 2161, 25.0, 3841},
        {"120 fps", 641, 361, 120.0, 641},
    };
    for (const Case& c : cases) {
        auto item = loaded(tool, path);
        ASSERT_TRUE(item);
        // The automatic frame rate is switched off first so that the explicit rate set on the next
        // line is the one in force.
        MediaItemExtended::setEncParam(*item, kEncAutoFrameRate, false);
        item->encodeParam()->video.frameRate = c.frameRate;
        tool.adjustMediaItem(
            *item, {{kVCompressBitRateKey, 500}, {kVCompressWidthKey, c.width}, {kVCompressHeightKey, c.height}});
        EXPECT_EQ(item->encodeParam()->video.width, c.expectedWidth) << c.name;
        // The bit rate is stored in all three cases, so skipping the check does not skip the rest
        // of the adjustment.
        EXPECT_EQ(item->encodeParam()->video.bitRate, 500000) << c.name;
    }
}

TEST_F(CompressionApplication, FormatApplicationDecidesTheStreamCopy)
{

    // The working frame rate snaps only strictly inside the bounds.
    EXPECT_DOUBLE_EQ(MediaItemExtended::losslessFrameRate(29.975), 29.97002997002997);
    EXPECT_DOUBLE_EQ(MediaItemExtended::losslessFrameRate(29.98), 29.98);

    const QString& aac = path;
    const QString ac3 =
        clip({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("ac3")});
    // Six channels make this the 5.1 source for the Apple TV case below.
    const QString surround = clip({QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                                   QStringLiteral("aac"), QStringLiteral("-ac"), QStringLiteral("6")});
    ASSERT_FALSE(aac.isEmpty() || ac3.isEmpty() || surround.isEmpty());

    auto plain = loaded(tool, aac);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(tool.isMediaItemLossless(*plain, true));
    EXPECT_EQ(plain->mediaInfo()->bVideoCopied, 1);

    // MP4 with AC-3 sound never copies the picture.
    auto withAc3 = loaded(tool, ac3);
    ASSERT_TRUE(withAc3);
    EXPECT_EQ(withAc3->mediaInfo()->bVideoCopied, 0);

    // The first Apple TVs take no 5.1 AAC: nothing is copied and the sound becomes E-AC-3.
    auto tv = loaded(tool, surround, kAppleTV2FormatId);
    ASSERT_TRUE(tv);
    EXPECT_EQ(tv->mediaInfo()->bVideoCopied, 0);
    EXPECT_EQ(tv->mediaInfo()->bAudioCopied, 0);
    EXPECT_EQ(FourCCToString(tv->encodeParam()->audio.fourCC), QStringLiteral("EAAC"));
    // The same target with the fixture's own sound does not end as E-AC-3, so it is the six
    // channels that force the change above.
    auto stereoTv = loaded(tool, aac, kAppleTV2FormatId);
    ASSERT_TRUE(stereoTv);
    EXPECT_NE(FourCCToString(stereoTv->encodeParam()->audio.fourCC), QStringLiteral("EAAC"));

    // A format change alone puts the record in compression mode, with the format's extension.
    auto mkv = loaded(tool, aac, kMKVFormatId);
    ASSERT_TRUE(mkv);
    EXPECT_EQ(mkv->formatId(), kMKVFormatId);
    EXPECT_EQ(mkv->encodeParam()->video.compressionTarget, 1);
    EXPECT_TRUE(mkv->dstName().endsWith(QLatin1String(".mkv")));
}

TEST_F(CompressionApplication, AnUnknownFormatFallsBackToTheDefaultFormat)
{
    auto item = loaded(tool, path, kMKVFormatId);
    ASSERT_TRUE(item);
    // Switches an item that already has a valid format to an ID the catalogue cannot resolve.
    tool.setConverterFormat(*item, 987654);
    const auto fallback = formats()->defaultFormatItem();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(item->formatId(), fallback->iD());
    // Non-zero codec and container codes show that the fallback's parameters were applied too, not
    // just its ID.
    EXPECT_NE(item->encodeParam()->video.fourCC, 0u);
    EXPECT_NE(item->encodeParam()->containerFourCC, 0u);
    EXPECT_TRUE(item->dstName().endsWith(fallback->formatExt()));
    EXPECT_EQ(item->encodeParam()->video.compressionTarget, 1);
}
