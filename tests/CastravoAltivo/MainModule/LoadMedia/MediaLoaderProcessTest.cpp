/*
 * Checks the decisions MediaLoaderCtr takes around a load: how failures are reported and labelled,
 * which codecs, disc regions and paths matter, and which items are kept. Most tests feed tables of
 * input to static functions and need no window. The last two create a sheet, and only the final
 * one runs it, with a file chooser that answers in place of the user. That test also changes a
 * stored setting and the chooser, both of which outlast the sheet.
 */
#include "LoadMediaTestSupport.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVFourCC.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds one entry of the failure list, with the name taken from the end of the path. The default
// error type 0 is the plain failure that gets listed by name.
QVariantMap failed(const QString& path, int errorType = 0)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("name"), QFileInfo(path).fileName()},
            {QStringLiteral("ErrorType"), errorType}};
}

// All items share one path, so the tests tell them apart by length.
std::shared_ptr<IM_MediaItem> itemOf(double seconds, bool video = true, int32_t mediaType = kMediaTypeFile)
{
    auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/media/clip.mp4"));
    item->setLength(seconds);
    item->setHasVideo(video);
    item->setMediaType(mediaType);
    return item;
}

} // namespace

TEST(MediaLoaderProcess, FailureListNamesTwentyAndSizesTheBox)
{
    QVariantList many;
    // Five more than the list shows, so the text must be cut after f19.avi while the heading still
    // counts all 25.
    for (int i = 0; i < 25; ++i) {
        many << failed(QStringLiteral("/m/f%1.avi").arg(i));
    }
    const auto report = MediaLoaderCtr::failureReport(many, {});
    QString names;
    for (int i = 0; i < 20; ++i) {
        names += QStringLiteral("f%1.avi\r\n").arg(i);
    }
    // Each name ends with its own line break, so the one before the dots leaves an empty line
    // between f19.avi and them.
    EXPECT_EQ(report.text, QStringLiteral("Loading completed. 25 files failed to load! The failed files are:\r\n") +
                               names + QStringLiteral("\r\n......\r\n"));
    EXPECT_EQ(report.height, 537);
    EXPECT_EQ(report.box, MediaLoaderCtr::FailureBox::List);

    const auto one = MediaLoaderCtr::failureReport({failed(QStringLiteral("/m/only.avi"))}, {});
    // A single failure gets singular wording, and no line break follows the name.
    EXPECT_EQ(one.text, QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\r\nonly.avi"));
    EXPECT_EQ(one.height, 197);

    // One file of type 2 is enough to choose the DRM box, even beside a plain failure of type 0.
    EXPECT_EQ(
        MediaLoaderCtr::failureReport({failed(QStringLiteral("/a.m4v"), 2), failed(QStringLiteral("/b"))}, {}).box,
        MediaLoaderCtr::FailureBox::DRM);
    // A failure of type 1 alone brings up no box.
    EXPECT_EQ(MediaLoaderCtr::failureReport({failed(QStringLiteral("/a.m4v"), 1)}, {}).box,
              MediaLoaderCtr::FailureBox::None);
}

TEST(MediaLoaderProcess, SizeBucketsAndUsageLabels)
{
    constexpr int64_t MiB = 1024 * 1024;
    // The ranges are open at both ends: a size exactly on a bound, such as 10 MiB or 4096 MiB,
    // gets "_0", just like an empty file or an unknown size of -1. 20 MiB lies between 10 and 50
    // and gives "_10-50M".
    const std::pair<int64_t, const char*> buckets[] = {
        {0, "_0"},          {5 * MiB, "_0-10M"},    {10 * MiB, "_0"},   {20 * MiB, "_10-50M"},
        {50 * MiB, "_0"},   {700 * MiB, "_500-1G"}, {1024 * MiB, "_0"}, {3000 * MiB, "_2-4G"},
        {4096 * MiB, "_0"}, {5000 * MiB, "_4G+"},   {-1, "_0"},
    };
    for (const auto& [bytes, suffix] : buckets) {
        EXPECT_EQ(MediaLoaderCtr::sizeSuffix(bytes), QLatin1String(suffix)) << bytes;
    }
    const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a")};
    // The label joins the prefix, a kind letter, the extension in lower case, the size bucket and
    // F. Here song.MP3 matches "mp3" in the audio list, so the letter is A, and 5 MiB falls in
    // 0-10M.
    EXPECT_EQ(
        MediaLoaderCtr::failedFileUsageLabel(QStringLiteral("Mac"), QStringLiteral("/m/song.MP3"), 5 * MiB, audio),
        QStringLiteral("Mac_A_mp3_0-10M_F"));
    EXPECT_EQ(
        MediaLoaderCtr::failedFileUsageLabel(QStringLiteral("Mac"), QStringLiteral("/m/clip.mkv"), 20 * MiB, audio),
        QStringLiteral("Mac_V_mkv_10-50M_F"));
    // Only a whole entry of the audio list makes an audio label.
    EXPECT_EQ(MediaLoaderCtr::failedFileUsageLabel(QStringLiteral("Mac"), QStringLiteral("/m/x.m"), 1, audio),
              QStringLiteral("Mac_V_m_0-10M_F"));
    // The IFO file gets the letter D and "DVD" in place of its extension; its size of 0 gives the
    // "_0" part.
    EXPECT_EQ(MediaLoaderCtr::failedFileUsageLabel(QStringLiteral("DVD"), QStringLiteral("/d/VTS_01_0.IFO"), 0, audio),
              QStringLiteral("DVD_D_DVD_0_F"));
    // With an empty prefix there is no label at all, though the file and size would do for one.
    EXPECT_TRUE(MediaLoaderCtr::failedFileUsageLabel(QString(), QStringLiteral("/m/a.mp3"), 1, audio).isEmpty());
}

TEST(MediaLoaderProcess, OnlyAStreamWithoutADecoderIsHeldAgainstAFile)
{
    // The chosen streams are asked of the media libraries, whatever the file's extension; a code
    // the codec table does not know is not held against the file.
    struct Case {
        const char* path;
        uint32_t video;
        uint32_t audio;
    };
    const Case cases[] = {
        {"/m/a.rmvb", QVFourCC("RV40"), QVFourCC("COOK")},
        {"/m/a.dv", QVFourCC("dv  "), QVFourCC("PCM ")},
        {"/m/a.mkv", QVFourCC("H264"), QVFourCC("AAC ")},
        {"/m/a.ram", 0, 0},
        {"/m/a.mkv", QVFourCC("zzzz"), 0},
    };
    for (const Case& c : cases) {
        auto program = std::make_shared<ProgramInfo>();
        VideoStreamInfo video;
        video.ID = 7;
        video.fourCC = c.video;
        program->videoStreamInfos.append(video);
        AudioStreamInfo audio;
        // The stream IDs 7 and 8 must match the ones selected on the item below, or the item would
        // not point at these streams.
        audio.ID = 8;
        audio.fourCC = c.audio;
        program->audioStreamInfos.append(audio);
        auto item = std::make_shared<IM_MediaItem>(program, nullptr);
        item->setMediaPath(QString::fromLatin1(c.path));
        item->setIDOfSelectedVideoStream(7);
        item->setIDOfSelectedAudioStream(8);
        // Each of the five cases expects no complaint, including the streams whose code is 0 and
        // the unknown code "zzzz". An empty string is the answer for nothing undecodable.
        EXPECT_EQ(MediaLoaderCtr::undecodableCodec(*item), QString()) << c.path;
        EXPECT_FALSE(MediaLoaderCtr::isRiskCode(*item)) << c.path;
    }
}

TEST(MediaLoaderProcess, RegionAnswersAndDiscPaths)
{
    struct Case {
        const char* output;
        bool parsed;
        bool mismatch;
    };
    // Masks that share no bit are not enough for a mismatch: 254 and 252 both lack bit 0, the only
    // bit of user mask 1, yet only 254 counts. Both numbers and the closing word must be there for
    // the output to parse.
    const Case cases[] = {
        {"disc:254 user:1 discRegion\n", true, true},
        {"disc:255 user:0 discRegion", true, false},
        {"disc:252 user:1 discRegion", true, false},
        {"disc:0 user:255 discRegion", true, false},
        {"disc:254 user:1", false, false},
        {"discRegion", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const auto masks = MediaLoaderCtr::regionMasks(QString::fromLatin1(c.output));
        EXPECT_EQ(masks.has_value(), c.parsed) << c.output;
        // The masks are read only if parsing succeeded, so unreadable output counts as no
        // mismatch.
        EXPECT_EQ(masks && MediaLoaderCtr::regionsMismatch(masks->first, masks->second), c.mismatch) << c.output;
    }
    EXPECT_TRUE(
        MediaLoaderCtr::isPathOnVolume(QStringLiteral("/media/DISC/VIDEO_TS/a.IFO"), QStringLiteral("/media/DISC")));
    // DISC2 begins with the same text as the volume, so a bare prefix test would wrongly accept
    // it; the next case has the volume's path in the middle instead of at the start.
    EXPECT_FALSE(MediaLoaderCtr::isPathOnVolume(QStringLiteral("/media/DISC2/a.IFO"), QStringLiteral("/media/DISC")));
    EXPECT_FALSE(MediaLoaderCtr::isPathOnVolume(QStringLiteral("/home/x/media/DISC/a"), QStringLiteral("/media/DISC")));
}

TEST(MediaLoaderProcess, PathQuestionSkipsStoreFiles)
{
    MediaLoaderCtr sheet;
    const std::pair<const char*, bool> cases[] = {{"/m/a.m4p", false}, {"/m/a.M4P", false}, {"/m/b.aa", false},
                                                  {"/m/c.aax", false}, {"/m/d.m4a", true},  {"/m/e.mp4", true}};
    for (const auto& [path, opened] : cases) {
        // An empty path is the refusal. The extension is compared without regard to case, so .M4P
        // is refused like .m4p.
        EXPECT_EQ(sheet.loadPathForFile(QString::fromLatin1(path)).isEmpty(), !opened) << path;
    }
}

TEST(MediaLoaderProcess, TitleAndItemFilter)
{
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    // Lengths of plain files: 0.1 s is dropped, 0.2 s and an unknown 0 are kept.
    const auto kept =
        sheet.itemsShouldLoad({itemOf(0.1), itemOf(0.2), itemOf(0), itemOf(2.0, true, kMediaTypeDVDTitle)}, false);
    // Four items go in and two stay: the DVD title is long enough at 2 s but is dropped for its
    // media type when the second argument is false.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_DOUBLE_EQ(kept[0]->length(), 0.2);
    EXPECT_DOUBLE_EQ(kept[1]->length(), 0);

    // A type 8 disc whose longest title lasts 2.5 s keeps nothing, whatever the setting.
    MediaLoaderCtr::setFileChooser([](QWidget*, const MediaLoaderCtr::OpenPanelOptions&) {
        return std::optional<QStringList>(QStringList{TestHome::path() + QStringLiteral("/none.iso")});
    });
    for (int exportContent : {0, 1}) {
        UserDefaults::standard().setInteger(exportContent, KUDKeyConvertExportContent);
        // The run is what gives the sheet its import type 8, which the filtering below depends on.
        sheet.runSheetForWindow(nullptr, 8);
        ASSERT_TRUE(delegate.waitForEnd(2000));
        // Cleared so that the end counted in this round is not taken for one in the next.
        delegate.ends = 0;
        EXPECT_EQ(sheet.importType(), 8);
        EXPECT_TRUE(sheet.itemsShouldLoad({itemOf(1.0, true, 1), itemOf(2.5, true, 1)}, true).isEmpty());
        const auto main =
            sheet.itemsShouldLoad({itemOf(3.5, true, 1), itemOf(4.0, true, 1), itemOf(4.0, true, 1)}, true);
        // With titles of 3.5, 4.0 and 4.0 s, only one of the longest is kept; a tie does not bring
        // in both.
        ASSERT_EQ(main.size(), 1);
        EXPECT_DOUBLE_EQ(main[0]->length(), 4.0);
    }
    UserDefaults::standard().setInteger(1, KUDKeyConvertExportContent);
    // The chooser is static and would otherwise go on answering for sheets in later tests.
    MediaLoaderCtr::setFileChooser({});
}
