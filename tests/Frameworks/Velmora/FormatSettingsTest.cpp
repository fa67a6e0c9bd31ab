/*
 * Checks how a format fills an encoding record and how its lists of choices react when that record
 * changes. The tests load the shipped catalogue, take a format by number, write its defaults into
 * a record, change some fields and ask for the lists again. The list query works both ways: it
 * returns the choices and also corrects the record passed to it, so the tests look at both after
 * the call. The last test edits a copy of the catalogue's JSON to make encoders unavailable and
 * looks at what the formats then report.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/QVFourCC.h"

#include <gtest/gtest.h>

using namespace VelmoraTestSupport;

namespace {

// Starts from a fresh record, so nothing from an earlier case leaks into the next one.
tagEncodeParamEx defaultsOf(const FormatItem& item)
{
    tagEncodeParamEx param;
    item.getDefaultSettings(&param);
    return param;
}

// Joins code and display name into one text, such as "H264=H.264", so that a single list
// comparison covers the codes, the names and their order.
QStringList codes(const QList<QPair<uint32_t, QString>>& encoders)
{
    QStringList out;
    for (const auto& [fourCC, name] : encoders) {
        out.append(FourCCToString(fourCC) + "=" + name);
    }
    return out;
}

} // namespace

TEST(FormatSettings, DefaultRecordsWriteOnlyTheCatalogueFields)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);

    // One row of expected defaults. The codes are compared as text, so padding blanks count: "AAC
    // " has four characters, and the empty text stands for a format without a video codec.
    struct Expect {
        int id;
        const char* video;
        int width, height;
        double fps;
        int videoBps, profile, level;
        const char* audio;
        int sampleRate, channels, audioBps;
        const char* container;
        int videoDisable;
        uint32_t autoFlag;
    };
    const Expect cases[] = {
        {47, "H264", 1920, 1080, 30, 0, 0, 0, "AAC ", 48000, 2, 160000, "MMP4", 0, 126},        // same as source
        {49, "H264", 1920, 1080, 30, 8000000, 100, 41, "AAC ", 48000, 2, 160000, "MMP4", 0, 4}, // fixed values
        {201, "", 0, 0, 0, 0, 0, 0, "MP3 ", 44100, 2, 320000, "MMP3", -1, 0},                   // audio
        {520, "H264", 1280, 720, 24, 5000000, 77, 31, "AAC ", 48000, 2, 128000, "MM4V", 0, 4},  // device
    };
    // The flag values are compared whole. 126 has six bits set (2+4+8+16+32+64), while the fixed
    // and device formats set just the 4 and the audio format sets none.
    for (const Expect& e : cases) {
        const auto item = catalogue->itemForID(e.id);
        ASSERT_TRUE(item) << e.id;
        tagEncodeParamEx param;
        // Fields the item owns survive a format change.
        param.video.editField8 = 1;
        // These values differ from a new record's, so the checks below can tell a field left alone
        // from one that was rewritten.
        param.video.editField12 = 7;
        param.video.compressionTarget = 1;
        param.metaData.title = "kept";
        // This field and bUse2Dto3D are the opposite case: they are set here so that the call can
        // be seen to put them back to 0.
        param.video.h264.vrDegrees = 360;
        param.bUse2Dto3D = 1;
        item->getDefaultSettings(&param);
        EXPECT_EQ(FourCCToString(param.video.fourCC), e.video) << e.id;
        EXPECT_EQ(param.video.width, e.width) << e.id;
        EXPECT_EQ(param.video.height, e.height) << e.id;
        EXPECT_DOUBLE_EQ(param.video.frameRate, e.fps) << e.id;
        EXPECT_EQ(param.video.bitRate, e.videoBps) << e.id;
        EXPECT_EQ(param.video.h264.profile, e.profile) << e.id;
        EXPECT_EQ(param.video.h264.level, e.level) << e.id;
        EXPECT_EQ(param.video.h264.vrDegrees, 0) << e.id;
        EXPECT_EQ(FourCCToString(param.audio.fourCC), e.audio) << e.id;
        EXPECT_EQ(param.audio.sampleRate, e.sampleRate) << e.id;
        EXPECT_EQ(param.audio.channels, e.channels) << e.id;
        EXPECT_EQ(param.audio.bitRate, e.audioBps) << e.id;
        EXPECT_EQ(FourCCToString(param.containerFourCC), e.container) << e.id;
        EXPECT_EQ(param.VideoDisable, e.videoDisable) << e.id;
        EXPECT_EQ(param.AudioDisable, 0) << e.id;
        EXPECT_EQ(param.bUse2Dto3D, 0) << e.id;
        EXPECT_EQ(param.EncAutoFlag, e.autoFlag) << e.id;
        EXPECT_EQ(param.video.editField8, 1) << e.id;
        EXPECT_EQ(param.video.editField12, 7) << e.id;
        EXPECT_EQ(param.video.compressionTarget, 1) << e.id;
        EXPECT_EQ(param.metaData.title, "kept") << e.id;
    }
    const auto audio = catalogue->itemForID(201);
    EXPECT_TRUE(audio->dic().value("DisableVideo").toBool());
    EXPECT_EQ(audio->defaultAudioEncoders(), "MP3");
    EXPECT_EQ(catalogue->itemForID(47)->dic().value("sameAsSource").toInt(), 1);
    // The dictionary holds the raw code "H264", while the accessor of the same name returns the
    // display name "H.264".
    EXPECT_EQ(catalogue->itemForID(47)->dic().value("defaultVideoEncoders").toString(), "H264");
    EXPECT_EQ(catalogue->itemForID(47)->defaultVideoEncoders(), "H.264");
    EXPECT_EQ(catalogue->itemForID(520)->deviceId(), "appletv");
}

TEST(FormatSettings, ListsFollowTheFormatTheEncoderAndTheContainer)
{
    const auto catalogue = shippedCatalogueLoaded();
    ASSERT_TRUE(catalogue);

    // Same as source: every list offers Smart Fit first.
    const auto mp4 = catalogue->itemForID(47);
    tagEncodeParamEx param = defaultsOf(*mp4);
    FormatSettingsLists lists = mp4->getSettingsListsWithEncoderParam(&param);
    // The loop goes over pointers to the lists, so they are not copied, and first() is reached
    // only after the list is known to have an entry.
    for (const QStringList* list : {&lists.resolution, &lists.frameRate, &lists.videoBitrate, &lists.audioBitrate,
                                    &lists.sampleRate, &lists.channel}) {
        ASSERT_FALSE(list->isEmpty());
        EXPECT_EQ(list->first(), "Smart Fit");
    }
    EXPECT_EQ(codes(lists.videoEncoders), (QStringList{"H264=H.264", "HEVC=H.265/HEVC", "MP4V=MPEG-4", "AV01=AV1"}));
    EXPECT_FALSE(lists.resolution.contains("3840*2160")) << "not an open 4K format";
    EXPECT_TRUE(lists.customResolution && lists.customFrameRate && lists.customVideoBitrate);
    EXPECT_EQ(lists.channel, (QStringList{"Smart Fit", "1", "2", "6"}));

    // The bit-rate ladder follows the record's shorter side, ascending.
    const auto hd = catalogue->itemForID(49);
    param = defaultsOf(*hd);
    lists = hd->getSettingsListsWithEncoderParam(&param);
    EXPECT_TRUE(lists.videoBitrate.contains("8000"));
    EXPECT_EQ(lists.videoBitrate.last(), "20000");
    // The same record is shrunk to 640x360, so its shorter side drops from 1080 to 360. The top of
    // the ladder falls from 20000 to 1500 although the format is unchanged.
    param.video.width = 640;
    param.video.height = 360;
    hd->setChangeItemType(1);
    lists = hd->getSettingsListsWithEncoderParam(&param);
    EXPECT_EQ(lists.videoBitrate, (QStringList{"Smart Fit", "400", "600", "800", "1000", "1200", "1500"}));

    // A fixed-size encoder: only its sizes, no Custom, and the record snaps to the nearest one.
    const auto gp = catalogue->itemForID(106);
    param = defaultsOf(*gp);
    // The record is switched to H.263 while it still holds the size for the format's default
    // encoder, and the automatic size flag is set so that its removal can be seen.
    param.video.fourCC = QVFourCC("H263");
    param.EncAutoFlag |= kEncAutoSize;
    gp->setChangeItemType(0);
    lists = gp->getSettingsListsWithEncoderParam(&param);
    EXPECT_EQ(lists.resolution, (QStringList{"128*96", "176*144", "352*288", "704*576"}));
    EXPECT_FALSE(lists.customResolution);
    EXPECT_EQ(param.video.width, 352);
    EXPECT_EQ(param.video.height, 288);
    EXPECT_EQ(param.EncAutoFlag & kEncAutoSize, 0u) << "H.263 cannot follow the source's size";

    // MP3 in MKV: at most two channels; the record follows.
    const auto mkv = catalogue->itemForID(67);
    param = defaultsOf(*mkv);
    param.audio.fourCC = QVFourCC("MP3 ");
    // Six channels and 170000 bits per second are both values that this pairing does not accept.
    // The query must bring them to 2 and 160000 in the record itself, and not just leave them out
    // of the lists.
    param.audio.channels = 6;
    param.audio.bitRate = 170000;
    mkv->setChangeItemType(4);
    lists = mkv->getSettingsListsWithEncoderParam(&param);
    EXPECT_EQ(lists.channel, (QStringList{"Smart Fit", "1", "2"}));
    EXPECT_EQ(param.audio.channels, 2);
    EXPECT_EQ(param.audio.bitRate, 160000);
    EXPECT_EQ(param.audio.sampleRate, 48000);

    // MP3 in FLV: the container has no 48 kHz; 44100 is taken.
    const auto flv = catalogue->itemForID(84);
    param = defaultsOf(*flv);
    // Without the automatic flag the record has to name a real rate, so the query must replace one
    // that the list lacks.
    param.EncAutoFlag &= ~kEncAutoSampleRate;
    param.audio.fourCC = QVFourCC("MP3 ");
    flv->setChangeItemType(4);
    lists = flv->getSettingsListsWithEncoderParam(&param);
    EXPECT_EQ(lists.sampleRate, (QStringList{"Smart Fit", "11025", "22050", "44100"}));
    EXPECT_EQ(param.audio.sampleRate, 44100);

    // A new audio encoder keeps an automatic bit rate where the list offers Smart Fit.
    struct SmartFitCase {
        int formatId;
        const char* audio;
    };
    for (const SmartFitCase& c : {SmartFitCase{47, "EAAC"}, SmartFitCase{230, "AAC "}}) {
        const auto format = catalogue->itemForID(c.formatId);
        param = defaultsOf(*format);
        ASSERT_TRUE(param.EncAutoFlag & kEncAutoAbr) << c.formatId;
        // Remembered before the encoder changes, since the query may write to the record.
        const int32_t bitRate = param.audio.bitRate;
        param.audio.fourCC = StringToFourCC(QString::fromLatin1(c.audio));
        format->setChangeItemType(4);
        lists = format->getSettingsListsWithEncoderParam(&param);
        // The chosen encoder must survive the query; otherwise the unchanged bit rate below could
        // simply belong to the old one.
        EXPECT_EQ(FourCCToString(param.audio.fourCC), c.audio) << c.formatId;
        EXPECT_EQ(lists.audioBitrate.first(), "Smart Fit") << c.formatId;
        EXPECT_TRUE(param.EncAutoFlag & kEncAutoAbr) << c.formatId << " to " << c.audio;
        EXPECT_EQ(param.audio.bitRate, bitRate) << c.formatId << " to " << c.audio;
    }

    // Profiles that fix the rate, and encoders that need exact rates.
    const auto prores = catalogue->itemForID(702);
    param = defaultsOf(*prores);
    lists = prores->getSettingsListsWithEncoderParam(&param);
    // Smart Fit as the sole entry, with no custom value allowed, leaves the user no rate to
    // choose.
    EXPECT_EQ(lists.videoBitrate, QStringList{"Smart Fit"});
    EXPECT_FALSE(lists.customVideoBitrate);
    const auto ac3 = catalogue->itemForID(228);
    param = defaultsOf(*ac3);
    lists = ac3->getSettingsListsWithEncoderParam(&param);
    EXPECT_FALSE(lists.customAudioBitrate);
    EXPECT_EQ(lists.channel, QStringList{"6"}); // a one-entry list forces the count

    // Device presets stop at their own size and frame rate.
    const auto appleTV = catalogue->itemForID(520);
    param = defaultsOf(*appleTV);
    lists = appleTV->getSettingsListsWithEncoderParam(&param);
    // The lists ascend, so the last entry is the upper limit: 1280*720 and 24 are the preset's own
    // defaults.
    EXPECT_EQ(lists.resolution.last(), "1280*720");
    EXPECT_EQ(lists.frameRate.last(), "24");
    EXPECT_EQ(lists.channel, (QStringList{"Smart Fit", "1", "2", "6"}));
}

// Separates two questions: whether a format is offered at all, which itemForID answers, and which
// encoder it lacks, which checkCodec answers with a code, or 0 when none is missing.
TEST(FormatSettings, CheckCodecReportsMissingEditingEncoders)
{
    const auto shipped = shippedCatalogueLoaded();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->itemForID(702)->checkCodec(), 0) << "prores_ks is present";
    EXPECT_EQ(shipped->itemForID(711)->checkCodec(), 0) << "dnxhd is present";
    EXPECT_TRUE(shipped->itemForID(702)->isQuickTimeFormat());
    EXPECT_FALSE(shipped->itemForID(702)->isShowQuickTimeOptions());

    QJsonObject root = shippedCatalogue();
    QJsonObject codecs = root["codecs"].toObject();
    for (const char* code : {"APCO", "DXLB"}) {
        // Qt's JSON objects are values, so toObject() returns a copy. Each edited level has to be
        // written back into its parent, codec into codecs and codecs into root, or the change is
        // lost.
        QJsonObject codec = codecs[code].toObject();
        codec["ffmpeg"] = QJsonArray{"no_such_encoder"};
        codecs[code] = codec;
    }
    root["codecs"] = codecs;
    // This format gets two encoders, APCS and "AIC ". It is still offered below, yet checkCodec
    // names the missing one.
    ASSERT_TRUE(editFormat(root, 701, [](QJsonObject& f) { f["venc"] = QJsonArray{"APCS", "AIC "}; }));
    QString error;
    // The edited tree is written out and loaded as a catalogue of its own, so the shipped one used
    // above stays unchanged.
    const auto catalogue = FormatCatalogue::loadData(QJsonDocument(root).toJson(), &error);
    ASSERT_TRUE(catalogue) << qPrintable(error);
    // anyItemForID also finds formats that are not offered, which is the way to ask one of them
    // for its reason.
    EXPECT_EQ(catalogue->anyItemForID(700)->checkCodec(), kFormatCodecProResMissing);
    EXPECT_FALSE(catalogue->itemForID(700)) << "its default encoder is missing";
    EXPECT_EQ(catalogue->itemForID(701)->checkCodec(), kFormatCodecAICMissing);
    EXPECT_EQ(catalogue->anyItemForID(710)->checkCodec(), kFormatCodecDNxHDMissing);
}
