/*
 * Tests the steps that adjust an encoding record before a conversion: the automatic-value bits,
 * the fitting of values to what an encoder accepts, and the decision whether a stream can be
 * copied without encoding. Both checkers work on the record in place and return a 16-bit answer
 * whose low byte stands for video and high byte for audio, so 0x101 means yes for both. The
 * lossless tests build a made-up H.264 source, derive a record from a catalogue format and that
 * source, and compare the answer as well as the fields the checker rewrote.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_CheckEncodeParam.h"
#include "Velmora/IM_ReadLossParams.h"
#include "Velmora/VelmoraEncoders.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"

#include <gtest/gtest.h>

using namespace VelmoraTestSupport;

namespace {

// Builds a source from probe data alone, without any media file: H.264 at 2.5 Mbit/s and one 48
// kHz sound track. Codes shorter than four letters need their trailing blank, as in "AAC ".
std::shared_ptr<IM_MediaItem> sourceItem(int width, int height, double fps, int channels,
                                         const char* audioFourCC = "AAC ")
{
    auto program = std::make_shared<ProgramInfo>();
    program->mediaLength = 10;
    VideoStreamInfo video;
    video.fourCC = QVFourCC("H264");
    video.bitRate = 2500000;
    video.videoSrcInfo = {width, height, fps};
    program->videoStreamInfos.append(video);
    AudioStreamInfo audio;
    audio.ID = 1;
    audio.fourCC = StringToFourCC(QString::fromLatin1(audioFourCC));
    audio.bitRate = 128000;
    audio.audioInfo = {48000, channels};
    program->audioStreamInfos.append(audio);
    return std::make_shared<IM_MediaItem>(program, nullptr);
}

// The record of `format` with its automatic values taken from the source, as the queue hands it over.
tagEncodeParamEx workingRecord(const FormatItem& format, const IM_MediaItem& source, int channels)
{
    tagEncodeParamEx param;
    // The defaults have to be loaded first, because the assignments that follow replace some of
    // them with the source's values.
    format.getDefaultSettings(&param);
    param.video.width = source.width();
    param.video.height = source.height();
    param.video.frameRate = source.videoInfo().fps;
    param.audio.sampleRate = 48000;
    param.audio.channels = channels;
    return param;
}

} // namespace

TEST(EncodeParamChecks, AutomaticBits)
{
    // 126 has the bits 2 to 64 set and 112 those for 16, 32 and 64, so the second mask lacks the
    // size bit.
    EXPECT_TRUE(IsAutomaticOfMask(126, kEncAutoVbr));
    EXPECT_FALSE(IsAutomaticOfMask(112, kEncAutoSize));
    tagEncodeParamEx param;
    SetAutomaticOfEncParam(&param, kEncAutoAbr, true);
    SetAutomaticOfEncParam(&param, kEncAutoSize, true);
    // Clearing one bit must leave the one set before it alone.
    SetAutomaticOfEncParam(&param, kEncAutoSize, false);
    EXPECT_EQ(param.EncAutoFlag, kEncAutoAbr);
    EXPECT_TRUE(IsAutomaticOfEncParam(&param, kEncAutoAbr));
    // A missing record counts as having nothing automatic.
    EXPECT_FALSE(IsAutomaticOfEncParam(nullptr, kEncAutoAbr));
}

TEST(EncodeParamChecks, CheckFitsTheRecordIntoTheEncodersLimits)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);
    const IM_CheckEncodeParam check(catalogue);

    tagEncodeParamEx param;
    catalogue->itemForID(49)->getDefaultSettings(&param);
    param.video.width = 1281;
    param.video.height = 721;
    param.video.h264.level = 33;
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x101);
    // Odd sizes go up to the next even number: 1281x721 becomes 1282x722.
    EXPECT_EQ(param.video.width, 1282);
    EXPECT_EQ(param.video.height, 722);
    // H.264 goes from level 3.2 straight to 4, so 33 matches no level and is reset to 0.
    EXPECT_EQ(param.video.h264.level, 0);

    catalogue->itemForID(104)->getDefaultSettings(&param); // H.263 takes five sizes only
    param.video.width = 640;
    param.video.height = 360;
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x101);
    // 640x360 lies between the H.263 sizes 352x288 and 704x576, and the smaller one is taken.
    EXPECT_EQ(param.video.width, 352);
    EXPECT_EQ(param.video.height, 288);

    catalogue->itemForID(95)->getDefaultSettings(&param); // MPEG-2 with AC-3 in MPG
    param.video.frameRate = 27;
    param.audio.fourCC = QVFourCC("AC3 ");
    param.audio.sampleRate = 22050;
    param.audio.channels = 4;
    param.audio.bitRate = 1000000;
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x101);
    // Each value moves to one the encoder takes. 27 is closer to 25 than to 29.97, 22050 goes up
    // to 32000 as the lowest AC-3 sample rate, four channels drop to two, and 1000000 is cut to
    // the AC-3 maximum of 640000.
    EXPECT_DOUBLE_EQ(param.video.frameRate, 25);
    EXPECT_EQ(param.audio.sampleRate, 32000);
    EXPECT_EQ(param.audio.channels, 2);
    EXPECT_EQ(param.audio.bitRate, 640000);

    // An unknown rate (0) is left for the encoder to pick.
    catalogue->itemForID(47)->getDefaultSettings(&param);
    param.video.bitRate = 0;
    param.audio.bitRate = 0;
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x101);
    EXPECT_EQ(param.video.bitRate, 0);
    EXPECT_EQ(param.audio.bitRate, 0);

    // A part whose encoder is unknown or missing is invalid; a part turned off is not checked.
    param.video.fourCC = QVFourCC("ZZZZ");
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x100);
    // The unknown encoder is still in the record here; switching the video off is what makes its
    // half of the answer good again.
    param.VideoDisable = -1;
    EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x101);
    // Whether this AMR encoder exists depends on the FFmpeg build, so the missing-encoder case is
    // tested only where it really is missing. The video half stays valid, hence 0x001.
    if (!VelmoraEncoders::exists("libopencore_amrnb")) {
        catalogue->itemForID(104)->getDefaultSettings(&param);
        param.audio.fourCC = QVFourCC("AMRN");
        EXPECT_EQ(check.checkInputParamforUserInputParamEX(&param), 0x001);
    }
}

TEST(EncodeParamChecks, LosslessCopyRules)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);
    // Holds on to the catalogue and is reused for all cases; what changes from case to case lies
    // in the record and the source.
    const IM_ReadLossParams lossless(catalogue);
    const auto source = sourceItem(1280, 720, 25, 2);

    struct Case {
        const char* name;
        int formatId;
        const char* hardware;
        const char* audio; // record audio FourCC, or null for the format's
        double fps;        // record frame rate, 0 for the source's
        uint16_t expected;
    };
    // Every row starts from the same 1280x720 AAC source at 25 frames. An empty device name means
    // that no device limits apply.
    const Case cases[] = {
        {"MP4 takes both streams", 47, "", nullptr, 0, 0x101},
        {"MP4 with AC-3 never copies the video", 47, "", "AC3 ", 0, 0x100},
        {"WMV takes neither", 76, "", nullptr, 0, 0x000},
        {"a new frame rate re-encodes", 47, "", nullptr, 30, 0x100},
        {"a device smaller than the picture", 316, "iphone3gs", nullptr, 0, 0x100},
        {"a device that plays it", 301, "iphone15series", nullptr, 0, 0x101},
    };
    for (const Case& c : cases) {
        const auto format = catalogue->itemForID(c.formatId);
        ASSERT_TRUE(format) << c.name;
        tagEncodeParamEx param = workingRecord(*format, *source, 2);
        if (c.audio) {
            param.audio.fourCC = StringToFourCC(QString::fromLatin1(c.audio));
        }
        // Zero leaves the 25 frames that workingRecord() took from the source, so the row with 30
        // is the one that asks for a new rate.
        if (c.fps > 0) {
            param.video.frameRate = c.fps;
        }
        const uint16_t answer = lossless.checkLossLessOutPutParams(
            &param, format->getAudioEncList(), format->getVideoEncList(), c.hardware, source.get(), true);
        EXPECT_EQ(answer, c.expected) << c.name;
        // The low byte is set when the video can be copied, and the record must then carry the
        // source's bit rate instead of the format's.
        if (answer & 0xff) {
            EXPECT_EQ(param.video.bitRate, 2500000) << c.name << ": the source's rate is kept";
        }
    }

    // An AC-3 source into MP4: the sound is copied as AC-3, so the video is not.
    {
        const auto ac3Source = sourceItem(1280, 720, 25, 6, "AC3 ");
        const auto mp4 = catalogue->itemForID(47);
        tagEncodeParamEx param = workingRecord(*mp4, *ac3Source, 6);
        EXPECT_EQ(lossless.checkLossLessOutPutParams(&param, mp4->getAudioEncList(), mp4->getVideoEncList(), "",
                                                     ac3Source.get(), true),
                  0x100);
        // The record now names the sound that will really be in the file, not the format's
        // default.
        EXPECT_EQ(FourCCToString(param.audio.fourCC), "AC3 ");
    }

    // The source's H.264 level is unknown: devices below level 4.0 get the video encoded again.
    const auto film = sourceItem(1280, 720, 24, 2);
    // Same film, two devices: format 520 may copy only the sound, while 523 takes both streams.
    for (const auto& [formatId, expected] : {std::pair{520, 0x100}, std::pair{523, 0x101}}) {
        const auto device = catalogue->itemForID(formatId);
        tagEncodeParamEx param = workingRecord(*device, *film, 2);
        EXPECT_EQ(lossless.checkLossLessOutPutParams(&param, device->getAudioEncList(), device->getVideoEncList(),
                                                     device->deviceId(), film.get(), true),
                  expected)
            << "format " << formatId << " at level " << device->level();
    }

    // The first Apple TVs with 5.1 sound: nothing is copied and the sound becomes E-AC-3.
    const auto surround = sourceItem(1280, 720, 24, 6);
    const auto appleTV = catalogue->itemForID(520);
    tagEncodeParamEx param = workingRecord(*appleTV, *surround, 6);
    EXPECT_EQ(lossless.checkLossLessOutPutParams(&param, appleTV->getAudioEncList(), appleTV->getVideoEncList(),
                                                 appleTV->deviceId(), surround.get(), true),
              0);
    // Six channels are kept, but in a new codec, so the answer of 0 comes with a record that is
    // already changed for the encoder.
    EXPECT_EQ(FourCCToString(param.audio.fourCC), "EAAC");
    EXPECT_EQ(param.audio.channels, 6);
    // The newer ones take the AAC as it is.
    const auto appleTVHD = catalogue->itemForID(523);
    param = workingRecord(*appleTVHD, *surround, 6);
    // Only the sound is under test here, so the video's half of the answer is masked out.
    EXPECT_EQ(lossless.checkLossLessOutPutParams(&param, appleTVHD->getAudioEncList(), appleTVHD->getVideoEncList(),
                                                 appleTVHD->deviceId(), surround.get(), true) &
                  0x100,
              0x100);
}

TEST(EncodeParamChecks, PcmSoundIsEncodedAgain)
{
    // Every PCM layout probes as "PCM ": AIFF's big-endian samples cannot be copied into WAV, nor WAV's
    // little-endian ones into AU.
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);
    const IM_ReadLossParams lossless(catalogue);
    for (const char* fourCC : {"PCM ", "PC24"}) {
        const auto source = sourceItem(1280, 720, 25, 2, fourCC);
        // 212 is WAV and 214 is AIFF. Even a target that might match the source has to encode,
        // because the probed code does not tell the byte order.
        for (int formatId : {212, 214, 235, 700}) {
            const auto format = catalogue->itemForID(formatId);
            ASSERT_TRUE(format) << formatId;
            tagEncodeParamEx param = workingRecord(*format, *source, 2);
            const uint16_t answer = lossless.checkLossLessOutPutParams(
                &param, format->getAudioEncList(), format->getVideoEncList(), "", source.get(), true);
            // The other byte is not looked at; what happens to the picture plays no part here.
            EXPECT_EQ(answer & 0x100, 0) << fourCC << " into format " << formatId;
        }
    }
}
