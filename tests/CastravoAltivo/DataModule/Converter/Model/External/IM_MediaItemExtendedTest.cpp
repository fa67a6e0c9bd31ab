/*
 * Checks the figures and rules that MediaItemExtended works out from a media item: output size, VR
 * mode, size estimates, compression bounds, output folder, stream figures and thumbnail. Most
 * tests build an item from a catalogue format, overwrite the few fields that matter and compare
 * the result with arithmetic done by hand. Those that need format defaults assert formats() first,
 * because the item builder skips the defaults silently when there is no catalogue. The folder test
 * also writes to the process-wide UserDefaults and has to clear its keys again.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "ConverterTestSupport.h"

#include "DataModule/Converter/ConverterConstants.h"

#include "Platform/UserDefaults.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Velmora/FormatItem.h"

#include "support/TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace ConverterTestSupport;

TEST(MediaItemExtended, OutputSizeIsTheRecordsElseTheSettledOne)
{
    IM_MediaItem item(QStringLiteral("/media/clip.mp4"));
    EXPECT_EQ(MediaItemExtended::dstResolutionSize(item), QSizeF(0, 0));
    item.mediaInfo()->dstWidth = 1280;
    item.mediaInfo()->dstHeight = 720;
    EXPECT_EQ(MediaItemExtended::dstResolutionSize(item), QSizeF(1280, 720));
    // Both sizes are now present, and the encode record's 640×360 must win over the 1280×720 of
    // the media information. The text form joins width and height with an asterisk.
    item.encodeParam()->video.width = 640;
    item.encodeParam()->video.height = 360;
    EXPECT_EQ(MediaItemExtended::dstResolution(item), QStringLiteral("640*360"));
}

TEST(MediaItemExtended, FileSizeIsZeroWhenTheFileCannotBeRead)
{
    const QString path = TestHome::path() + QStringLiteral("/sized.bin");
    TestHome::writeFile(path, QByteArray(1234, 'x'));
    EXPECT_EQ(MediaItemExtended::getFileSize(path), 1234u);
    EXPECT_EQ(MediaItemExtended::getFileSize(path + QStringLiteral(".missing")), 0u);
    EXPECT_EQ(MediaItemExtended::getFileSize(QString()), 0u);
}

TEST(MediaItemExtended, VRModeRoundTripAndTheHeadsetPair)
{
    ASSERT_TRUE(formats());
    struct Case {
        int32_t mode, degrees, stereo, playerMode;
        const char* title;
    };
    // A mode is twice the stereo value plus one when the picture is 360 degrees: stereo 2 with 360
    // gives 2 × 2 + 1 = 5. The player mode does not follow that sum: either stereo layout decides
    // it alone (1 gives 2, 2 gives 5), and the degrees count only for a flat picture. In titles
    // the degrees suffix comes before the layout suffix.
    const Case cases[] = {
        {0, 0, 0, 0, "clip"},          {1, 360, 0, 1, "clip_360"}, {2, 0, 1, 2, "clip_LR"},
        {3, 360, 1, 2, "clip_360_LR"}, {4, 0, 2, 5, "clip_TB"},    {5, 360, 2, 5, "clip_360_TB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new item for each mode, so that nothing set by the previous row can satisfy these
        // checks.
        auto vive = itemWithFormat(kHTCViveFormatId);
        vive->setDstTitle(QStringLiteral("clip"));
        MediaItemExtended::setVRMode(*vive, c.mode);
        EXPECT_EQ(MediaItemExtended::getVRMode(*vive), c.mode);
        EXPECT_EQ(vive->mediaInfo()->vrDegrees, c.degrees);
        EXPECT_EQ(vive->mediaInfo()->vrStereo, c.stereo);
        EXPECT_EQ(MediaItemExtended::playerModeForVRMode(c.mode), c.playerMode);
        EXPECT_EQ(vive->encodeParam()->video.h264.vrDegrees, c.degrees);
        EXPECT_EQ(vive->encodeParam()->video.h264.vrStereo, c.stereo);
        EXPECT_EQ(MediaItemExtended::dstVRTitle(*vive), QString::fromLatin1(c.title));

        // Another VR format: no pair in the stream, and MP4 names no VR files.
        auto quest = itemWithFormat(kOculusRiftFormatId);
        // Put in a stale value first, so the zeros expected below prove that setVRMode clears the
        // pair and not merely that it was never written.
        quest->encodeParam()->video.h264.vrDegrees = 360;
        MediaItemExtended::setVRMode(*quest, c.mode);
        EXPECT_EQ(quest->encodeParam()->video.h264.vrDegrees, 0);
        EXPECT_EQ(quest->encodeParam()->video.h264.vrStereo, 0);
        auto mp4 = itemWithFormat(kMP4FormatId);
        mp4->setDstTitle(QStringLiteral("clip"));
        MediaItemExtended::setVRMode(*mp4, c.mode);
        EXPECT_EQ(MediaItemExtended::dstVRTitle(*mp4), QStringLiteral("clip"));
    }
    IM_MediaItem odd(QStringLiteral("/media/odd.mp4"));
    // 360 degrees with stereo 7 matches no row of the table. The answer is then mode 0, not the
    // mode 1 that the degrees alone would suggest.
    odd.mediaInfo()->vrDegrees = 360;
    odd.mediaInfo()->vrStereo = 7;
    EXPECT_EQ(MediaItemExtended::getVRMode(odd), 0);
}

TEST(MediaItemExtended, CurrentFormatNameIsTheHardwareNameOfDeviceFormats)
{
    ASSERT_TRUE(formats());
    // Ids without a device name must give an empty string, whether the format is a plain container
    // such as MP4, an audio format such as WAV, or the id 9999.
    const std::pair<int32_t, const char*> cases[] = {
        {kMP4FormatId, ""},
        {306, "iphonexs-xsmax-xr"},
        {kAppleTV2FormatId, "appletv2"},
        {kHTCViveFormatId, "htcvive"},
        {kWAVFormatId, ""},
        {9999, ""},
    };
    for (const auto& [id, name] : cases) {
        // The item is a temporary that lives until the end of the full expression, so the
        // reference passed in stays valid during the call.
        EXPECT_EQ(MediaItemExtended::currentFormatName(*itemWithFormat(id)), QString::fromLatin1(name)) << id;
    }
    EXPECT_EQ(MediaItemExtended::formatExt(*itemWithFormat(kMP4FormatId)), QStringLiteral("MP4"));
}

// A 1280×720 25 fps record with 48 kHz stereo sound of no fixed rate, 10 s kept.
std::shared_ptr<IM_MediaItem> estimateItem(int32_t formatId)
{
    // The format's defaults go in first and the fixed values below replace them; the other order
    // would let the catalogue overwrite the figures the expected sizes are computed from.
    auto item = itemWithFormat(formatId);
    item->setLength(10);
    item->mediaInfo()->videoStreamCount = 1;
    tagEncodeParamEx& p = *item->encodeParam();
    p.video.width = 1280;
    p.video.height = 720;
    p.video.frameRate = 25;
    p.audio.sampleRate = 48000;
    p.audio.channels = 2;
    // Zero leaves the sound rate to the estimator. The DV cases then count 16-bit samples, 48000 ×
    // 2 × 16 = 1,536,000 bit/s, while the MP4 case in the next test counts 96,000 bit/s.
    p.audio.bitRate = 0;
    return item;
}

TEST(MediaItemExtended, EstimatesCountTheSoundOverTheKeptLength)
{
    ASSERT_TRUE(formats());
    // DV (an estimate rate of 64 Mbit/s at 1280×720, 25 fps): 640,000,000 picture bits plus
    // 48000 × 2 × 16 × 10 sound bits.
    struct Case {
        int32_t formatId;
        std::function<void(IM_MediaItem&)> edit;
        int64_t size;
    };
    // The second TrimSection argument is a length, not an end: (2, 5) keeps 5 s, so the picture is
    // 64,000,000 × 5 = 320,000,000 bits and the sound 1,536,000 × 5 = 7,680,000. A fixed sound
    // rate replaces the sample count, 128,000 × 10 = 1,280,000 bits. The audio formats have their
    // own rates: over 10 s, WAV comes to 160,000 bytes a second, FLAC to 120,000 and AIFF to
    // 262,500.
    const Case cases[] = {
        {kDVPALFormatId, [](IM_MediaItem&) {}, (640000000 + 15360000) / 8},
        {kDVPALFormatId, [](IM_MediaItem& i) { i.encodeParam()->audio.bitRate = 128000; }, (640000000 + 1280000) / 8},
        {kDVPALFormatId, [](IM_MediaItem& i) { i.encodeParam()->VideoDisable = 1; }, 15360000 / 8},
        {kDVPALFormatId, [](IM_MediaItem& i) { i.encodeParam()->AudioDisable = 1; }, 640000000 / 8},
        {kDVPALFormatId, [](IM_MediaItem& i) { i.setLength(0); }, 0},
        {kDVPALFormatId, [](IM_MediaItem& i) { i.addTrimSection(std::make_shared<TrimSection>(2, 5)); },
         (320000000 + 7680000) / 8},
        {kWAVFormatId, [](IM_MediaItem&) {}, 1600000},
        {kFLACFormatId, [](IM_MediaItem&) {}, 1200000},
        {kAIFFFormatId, [](IM_MediaItem&) {}, 2625000},
        {kWAVFormatId, [](IM_MediaItem& i) { i.setLength(0); }, 0},
    };
    for (const Case& c : cases) {
        auto item = estimateItem(c.formatId);
        // The edit must follow estimateItem, since it changes the length, rate or disable flags
        // set there.
        c.edit(*item);
        EXPECT_EQ(MediaItemExtended::estimatedSize(*item), c.size) << c.formatId << " " << c.size;
        // For DV the requested bit rate has no effect: asking for 12,345 bit/s gives the same size
        // as the plain estimate.
        if (c.formatId == kDVPALFormatId) {
            EXPECT_EQ(MediaItemExtended::estimatedFileSizeWithBitRate(*item, 12345), c.size);
        }
    }
}

TEST(MediaItemExtended, SizeAtABitRateAndTheRateForASize)
{
    ASSERT_TRUE(formats());
    auto item = estimateItem(kMP4FormatId);
    item->encodeParam()->audio.bitRate = 128000;
    // Picture and sound rates add up: 1,000,000 + 128,000 = 1,128,000 bit/s, or 141,000 bytes a
    // second, which makes 1,410,000 bytes over 10 s.
    EXPECT_EQ(MediaItemExtended::estimatedFileSizeWithBitRate(*item, 1000000), 10 * (1128000 / 8));
    // The reverse of the line above, but in other units: a rate goes in as bit/s and comes out as
    // kbit/s. 1,410,000 × 8 ÷ 10 = 1,128,000, less 128,000 of sound, leaves 1,000,000 bit/s,
    // returned as 1000.
    EXPECT_EQ(MediaItemExtended::estimatedBitRateWithFileSize(*item, 1410000), 1000);
    // A 40 GB target over 10 s is far beyond any rate: clamped, not wrapped round.
    EXPECT_EQ(MediaItemExtended::estimatedBitRateWithFileSize(*item, 40'000'000'000LL),
              (std::numeric_limits<int32_t>::max() - 128000) / 1000);
    item->encodeParam()->audio.bitRate = 0;
    EXPECT_EQ(MediaItemExtended::estimatedFileSizeWithBitRate(*item, 1000000), 10 * (1096000 / 8));
    // Disabled sound must drop the fallback rate as well, leaving 1,000,000 ÷ 8 × 10 = 1,250,000
    // bytes.
    item->encodeParam()->AudioDisable = 1;
    EXPECT_EQ(MediaItemExtended::estimatedFileSizeWithBitRate(*item, 1000000), 1250000);
    // With nothing kept both directions must answer 0; a rate is a size spread over the length, so
    // there is none to work out here.
    item->setLength(0);
    EXPECT_EQ(MediaItemExtended::estimatedFileSizeWithBitRate(*item, 1000000), 0);
    EXPECT_EQ(MediaItemExtended::estimatedBitRateWithFileSize(*item, 1410000), 0);
}

TEST(MediaItemExtended, CompressionBoundsTrimmedAndUntrimmed)
{
    ASSERT_TRUE(formats());
    // An ISO image is sized from its stream: 100 s × 8 Mbit/s ÷ 8 × 0.7 = 70,000,000 bytes.
    const auto program = sourceProgram(1280, 720, 25, 8000000, 128000);
    // Replaces the builder's 10 s before the item is made from the program.
    program->mediaLength = 100;
    auto item = std::make_shared<IM_MediaItem>(program, nullptr);
    item->setMediaPath(QStringLiteral("/discs/movie.iso"));
    item->setFormatId(kMP4FormatId);
    item->encodeParam()->audio.bitRate = 128000;
    // Fatal on mismatch, because the bounds below are all derived from this size.
    ASSERT_EQ(MediaItemExtended::getMediaSize(*item), 70000000);

    EXPECT_EQ(MediaItemExtended::maximumCompressionSize(*item), 70000000);
    // 30 % is 21,000,000 bytes, a rate of 1.55 Mbit/s: the estimate at 500 kbit/s is smaller.
    EXPECT_EQ(MediaItemExtended::minimumCompressionSize(*item), 100 * ((500000 + 128000) / 8));
    // Naming a height of 480 does not move the lower bound for this item.
    EXPECT_EQ(MediaItemExtended::minimumCompressionSizeWithVideoHeight(*item, 480),
              MediaItemExtended::minimumCompressionSize(*item));

    // Keeping 50 of the 100 s halves the upper bound to 35,000,000 bytes, and a trimmed item gets
    // 1000 bytes on top. The lower bound scales with the kept length too: 50 × 78,500 = 3,925,000.
    item->addTrimSection(std::make_shared<TrimSection>(0, 50));
    EXPECT_EQ(MediaItemExtended::maximumCompressionSize(*item), 35000000 + 1000);
    EXPECT_EQ(MediaItemExtended::minimumCompressionSize(*item), 50 * ((500000 + 128000) / 8));

    // When even the sound needs more than 30 %, the probe rate is just above the sound's.
    item->encodeParam()->audio.bitRate = 20000000;
    // The picture is probed at the sound's rate plus 100 bit/s. The division comes before the
    // multiplication and drops the fraction: 40,000,100 ÷ 8 gives 5,000,012, times 50 is
    // 250,000,600 bytes.
    EXPECT_EQ(MediaItemExtended::minimumCompressionSize(*item), 50 * ((20000100 + 20000000) / 8));

    // No source size: bounds of 0, no division.
    IM_MediaItem empty(QStringLiteral("/nothing/here.mp4"));
    EXPECT_EQ(MediaItemExtended::maximumCompressionSize(empty), 0);
    EXPECT_EQ(MediaItemExtended::minimumCompressionSize(empty), 0);
}

TEST(MediaItemExtended, OnlyVideoFormatsOtherThanTheFixedOnesCompress)
{
    ASSERT_TRUE(formats());
    const std::pair<int32_t, bool> cases[] = {
        {kMP4FormatId, true},  {kMXFFormatId, false},      {kDVPALFormatId, false}, {104, false} /* 3GP */,
        {kWAVFormatId, false}, {kAppleTV2FormatId, false}, {9999, false},
    };
    for (const auto& [id, expected] : cases) {
        auto item = itemWithFormat(id);
        // The item is unprobed, so the video flag is set by hand for every id. That leaves the
        // format as the one thing that decides, even for WAV.
        item->setHasVideo(true);
        EXPECT_EQ(MediaItemExtended::supportVideoCompress(*item), expected) << id;
    }
    // MP4 compresses in the table above, so a refusal here can come only from the missing picture.
    auto audioOnly = itemWithFormat(kMP4FormatId);
    audioOnly->setHasVideo(false);
    EXPECT_FALSE(MediaItemExtended::supportVideoCompress(*audioOnly));
}

TEST(MediaItemExtended, OutputFolderRules)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString converted = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) +
                              QStringLiteral("/Ostrelle Castravo/Converted");
    // Settings are shared by the whole process. Both keys are removed so that the first two checks
    // see the built-in folder and not a value left behind earlier.
    defaults.removeObject(kConvertSameAsSourceKey);
    defaults.removeObject(kConvertedPathKey);
    EXPECT_EQ(MediaItemExtended::outputFolderForSource(QStringLiteral("/movies/a.mkv")), converted);
    EXPECT_EQ(MediaItemExtended::defaultConvertedFolder(), converted);
    defaults.setObject(QStringLiteral("/out"), kConvertedPathKey);
    EXPECT_EQ(MediaItemExtended::outputFolderForSource(QStringLiteral("/movies/a.mkv")), QStringLiteral("/out"));

    defaults.setObject(QStringLiteral("YES"), kConvertSameAsSourceKey);
    // Saving beside the source gives way to the configured folder when the source sits directly in
    // the root or is empty. A .VOB under /tmp/VOBRepair maps back to the folder named by the rest
    // of its path, while the .mp4 in the same place keeps its actual folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/movies/a.mkv", "/movies"},
        {"/a.mkv", "/out"},
        {"", "/out"},
        {"/tmp/VOBRepair/Users/u/DVD/VIDEO_TS/VTS_01_1.VOB", "/Users/u/DVD/VIDEO_TS"},
        {"/tmp/VOBRepair/Users/u/DVD/VIDEO_TS/VTS_01_1.mp4", "/tmp/VOBRepair/Users/u/DVD/VIDEO_TS"},
    };
    for (const auto& [source, folder] : cases) {
        EXPECT_EQ(MediaItemExtended::outputFolderForSource(QString::fromUtf8(source)), QString::fromUtf8(folder))
            << source;
    }
    // The same mapping must reach the full path: the folder comes from the source, the file name
    // from the item's output name.
    IM_MediaItem repaired(QStringLiteral("/tmp/VOBRepair/Users/u/DVD/VIDEO_TS/VTS_01_1.VOB"));
    repaired.setDstName(QStringLiteral("VTS_01_1.mp4"));
    EXPECT_EQ(MediaItemExtended::outputFilePath(repaired), QStringLiteral("/Users/u/DVD/VIDEO_TS/VTS_01_1.mp4"));
    // EXPECT failures do not end a test, so this clean-up still runs after one and later tests
    // find both keys unset.
    defaults.removeObject(kConvertSameAsSourceKey);
    defaults.removeObject(kConvertedPathKey);
}

TEST(MediaItemExtended, StreamFiguresAndTheVRResolution)
{
    const auto program = sourceProgram(1920, 1080, 25, 2500000, 128000);
    IM_MediaItem item(program, nullptr);
    // The selection is by stream id and has to match the id 1 that sourceProgram gives its sound.
    item.setIDOfSelectedAudioStream(1);

    const QVariantMap info = MediaItemExtended::sourceMediaStreamInfo(item);
    EXPECT_EQ(info.value(kVideoStreamBitrateKey).toDouble(), 2500000.0);
    EXPECT_EQ(info.value(kVideoEncoderDescriptionKey).toString(), QStringLiteral("H264"));
    EXPECT_EQ(info.value(kAudioStreamBitrateKey).toDouble(), 128000.0);
    EXPECT_EQ(info.value(kAudioEncoderDescriptionKey).toString(), QStringLiteral("AAC "));
    // No stream has id 9, so the sound's bit rate must be absent from the map rather than present
    // as zero.
    item.setIDOfSelectedAudioStream(9);
    EXPECT_FALSE(MediaItemExtended::sourceMediaStreamInfo(item).contains(kAudioStreamBitrateKey));
    EXPECT_EQ(MediaItemExtended::srcResolution(item), QStringLiteral("1920*1080"));

    // The adjustment restores the source's shape by enlarging the side that falls short. 3840 is
    // twice the source width, so the height becomes 2 × 1080 = 2160. In the second case 1080
    // already equals the source height, so the width of 100 grows to 1920.
    item.encodeParam()->video.width = 3840;
    item.encodeParam()->video.height = 1000;
    MediaItemExtended::specialAdjustVRResolution(item);
    EXPECT_EQ(MediaItemExtended::dstResolution(item), QStringLiteral("3840*2160"));
    item.encodeParam()->video.width = 100;
    item.encodeParam()->video.height = 1080;
    MediaItemExtended::specialAdjustVRResolution(item);
    EXPECT_EQ(MediaItemExtended::dstResolution(item), QStringLiteral("1920*1080"));

    // An unprobed item has no source size to take a shape from, so the record must stay as it is.
    IM_MediaItem unknown(QStringLiteral("/media/unknown.mp4"));
    unknown.encodeParam()->video.width = 640;
    unknown.encodeParam()->video.height = 480;
    MediaItemExtended::specialAdjustVRResolution(unknown);
    EXPECT_EQ(MediaItemExtended::dstResolution(unknown), QStringLiteral("640*480"));
}

TEST(MediaItemExtended, AudioItemsShowTheCachedDesktopThumbnail)
{
    const QString path = TestHome::path() + QStringLiteral("/music/song.mp3");
    TestHome::writeFile(path, QByteArray(100, 'x'));
    IM_MediaItem item(path);
    item.setHasVideo(false);

    QImage cached(128, 128, QImage::Format_RGB32);
    cached.fill(Qt::red);
    // Desktop thumbnails are filed under the MD5 of the file's URI, in hexadecimal. The
    // percent-encoded form has to be hashed, since a different spelling of the same path would
    // give another name and the lookup would miss.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    // XDG_CACHE_HOME must be set for the test run; if it were not, the string would be empty and
    // the folder would start at the root.
    const QString folder = qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/thumbnails/normal");
    QDir().mkpath(folder);
    ASSERT_TRUE(cached.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));

    const QImage shown = MediaItemExtended::getImageWithMediaItemAndSize(item, QSize(64, 64));
    // Stops here on a null image, which has no pixels for the colour check to read.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(64, 64));
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));

    // With a picture going out, the item's own snapshot.
    QImage snapshot(8, 8, QImage::Format_RGB32);
    snapshot.fill(Qt::blue);
    item.setImage(snapshot);
    item.setHasVideo(true);
    // The snapshot comes back at its own 8×8, not scaled to the 64×64 asked for, unlike the cached
    // thumbnail above.
    EXPECT_EQ(MediaItemExtended::getImageWithMediaItemAndSize(item, QSize(64, 64)), snapshot);
}
