/*
 * Checks the ffmpeg filter descriptions that QVEditGraph builds from an item's edits. Simple cases
 * are compared as exact text; the case with many edits is checked for the order of its steps and
 * then run through ffmpeg, which shows that the escaped text really parses. Another test measures
 * the generated sound sample by sample. The options hold only a pointer to the trim section, so
 * the section has to outlive the calls that use them.
 */
#include "QuestrelFixtures.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEditGraph.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Null when the probe fails, so the callers assert the result before using it. Only the first
// program is taken.
std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    const auto info = QVMediaFileInfo::create(path);
    return info ? std::make_shared<IM_MediaItem>(info->programInfos()[0], info) : nullptr;
}

// Runs the descriptions through ffmpeg over the item's source; the exit code tells if the graph is valid.
bool runsInFfmpeg(const IM_MediaItem& item, const QString& video, const QString& audio, QString* log)
{
    QProcess ffmpeg;
    QStringList args{
        QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-i"),           item.mediaPath(),     QStringLiteral("-vf"),   video};
    // An empty audio description leaves -af out altogether, so the picture can be tried alone.
    if (!audio.isEmpty()) {
        args << QStringLiteral("-af") << audio;
    }
    // The null format makes ffmpeg decode and filter the whole input without writing a file.
    args << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    ffmpeg.waitForFinished(60000);
    *log = QString::fromUtf8(ffmpeg.readAllStandardError());
    // Both tests are needed: a crashed process has no meaningful exit code.
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

// A new item keeps its picture's shape: fitted inside the output size, never stretched.
TEST(QVEditGraph, AnUneditedItemOnlyFitsAndConverts)
{
    const auto item = probed(MediaFixtures::videoWithAudio(QSize(160, 120), 2.0));
    ASSERT_TRUE(item);
    QVEditGraphOptions options;
    options.outputSize = QSize(320, 240);
    // 160x120 and 320x240 have the same shape, so the fit fills the frame and both pad offsets are
    // (320-320)/2 and (240-240)/2, that is 0. Sides are kept even because yuv420p stores colour at
    // half size in both directions.
    EXPECT_EQ(QVEditGraph::videoFilter(*item, options),
              QStringLiteral("scale=160:120,setsar=1,scale=320:240:force_original_aspect_ratio=decrease:"
                             "force_divisible_by=2,pad=320:240:(ow-iw)/2:(oh-ih)/2,setsar=1,format=yuv420p"));
    // Padding up to 2.000 and trimming at 2.000 together bring the sound to the picture's length,
    // whether it was too short or too long.
    EXPECT_EQ(QVEditGraph::audioFilter(*item, options, 48000, 2),
              QStringLiteral("aresample=48000:async=1:first_pts=0,aformat=channel_layouts=stereo,"
                             "apad=whole_dur=2.000,atrim=duration=2.000"));
}

TEST(QVEditGraph, EveryEditInOrderMakesAWorkingGraph)
{
    const auto item = probed(MediaFixtures::videoWithAudio(QSize(160, 120), 2.0));
    ASSERT_TRUE(item);
    // The rectangle holds edges, not a size: 150-10 = 140 wide and 112-8 = 104 high at 10,8, which
    // is the crop=140:104:10:8 expected below.
    const tagRECT crop{10, 8, 150, 112};
    item->setCropRect(&crop);
    const tagRotationData turn{1, 1, 0};
    item->setRotation(&turn);
    // The settings are in percent: brightness 20 becomes 0.200, contrast -10 becomes 1 - 0.1 =
    // 0.900 and volume 150 becomes 1.500.
    item->effect()->brightness = 20;
    item->effect()->contrast = -10;
    item->effect()->enhance = 1;
    item->effect()->deinterlace = 3;
    item->effect()->volume = 150;
    item->setImageResizeModel(1);
    // The name is full of characters that mean something in a filter description, so an escaping
    // mistake makes the ffmpeg run fail.
    const QString subtitle = TestHome::path() + QStringLiteral("/it's: [odd], name;.srt");
    TestHome::writeFile(subtitle, "1\n00:00:00,000 --> 00:00:01,500\nBurnt in\n\n");
    ASSERT_TRUE(item->loadExternalSubtitle(subtitle, QString(), QString(), false));
    item->externalSubtitle()->useCustomSubPos = true;
    item->externalSubtitle()->fontStyle = kSubtitleFontTraitBold;
    item->encodeParam()->bUse2Dto3D = 1;
    item->encodeParam()->offset2Dto3D = 4;
    item->encodeParam()->type2Dto3D = 2;
    // The two numbers are start and length, not start and end: 0.5 and 1.0 give
    // trim=start=0.500:end=1.500.
    const TrimSection section(0.5, 1.0);
    QVEditGraphOptions options;
    options.outputSize = QSize(320, 180);
    options.section = &section;
    const QString video = QVEditGraph::videoFilter(*item, options);
    const QStringList order{QStringLiteral("trim=start=0.500:end=1.500"),
                            QStringLiteral("field=top"),
                            QStringLiteral("crop=140:104:10:8"),
                            QStringLiteral("transpose=clock"),
                            QStringLiteral("hflip"),
                            QStringLiteral("eq=brightness=0.200:contrast=0.900"),
                            QStringLiteral("hqdn3d"),
                            QStringLiteral("pad=320:180"),
                            QStringLiteral("subtitles="),
                            QStringLiteral("stereo3d=sbsl:arcg"),
                            QStringLiteral("format=yuv420p")};
    // Each step must be found behind the one before. A step that is not found gives -1 and fails,
    // and max() keeps the last good position for the steps after it.
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype found = video.indexOf(step);
        EXPECT_GT(found, at) << qPrintable(step) << " in " << qPrintable(video);
        at = std::max(at, found);
    }
    EXPECT_TRUE(video.contains(QStringLiteral("Bold=1"))) << qPrintable(video);
    const QString audio = QVEditGraph::audioFilter(*item, options, 44100, 1);
    EXPECT_TRUE(audio.contains(QStringLiteral("volume=1.500")));
    EXPECT_TRUE(audio.contains(QStringLiteral("apad=whole_dur=1.000")));
    QString log;
    EXPECT_TRUE(runsInFfmpeg(*item, video, audio, &log)) << qPrintable(video) << "\n" << qPrintable(log);

    for (int mode = 0; mode <= 5; ++mode) {
        item->setImageResizeModel(mode);
        const QString resized = QVEditGraph::videoFilter(*item, options);
        EXPECT_TRUE(runsInFfmpeg(*item, resized, QString(), &log)) << mode << ": " << qPrintable(log);
    }
}

// A section's sound starts with its picture whatever the source's rate: the resampler is told
// where its first sample lies in the input's rate.
TEST(QVEditGraph, ASectionsSoundStartsOnTimeWhenResampled)
{
    const QString raw = TestHome::path() + QStringLiteral("/section-sound.raw");
    // Silent until 1.5 s, then a tone; the section starts at 1 s, so the tone starts 0.5 s in.
    const auto item = std::make_shared<IM_MediaItem>(QStringLiteral("tone.wav"));
    const TrimSection section(1.0, 2.0);
    QVEditGraphOptions options;
    options.section = &section;
    // Has to equal the s=44100 of the generated source, since the section's start is counted in
    // samples of that rate.
    options.inputSampleRate = 44100;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("aevalsrc='if(gte(t\\,1.5)\\,0.4*sin(2*PI*1000*t)\\,0)':s=44100:d=3"),
                  QStringLiteral("-af"), QVEditGraph::audioFilter(*item, options, 48000, 1), QStringLiteral("-f"),
                  QStringLiteral("s16le"), raw});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    const qsizetype count = bytes.size() / qsizetype(sizeof(int16_t));
    qsizetype first = 0;
    // The tone peaks near 0.4 * 32767 = 13107, so 300 passes over faint ripple from resampling and
    // still finds the tone's first wave.
    while (first < count && std::abs(samples[first]) < 300) {
        ++first;
    }
    // At 48000 Hz the tolerance of 0.002 s is 96 samples, around an expected 96000 in all and
    // 24000 before the tone.
    EXPECT_NEAR(double(count) / 48000, 2.0, 0.002);
    EXPECT_NEAR(double(first) / 48000, 0.5, 0.002);
}

TEST(QVEditGraph, SubtitleStyle)
{
    tagExternalSubtitle style;
    style.fontName = QStringLiteral("Noto Sans");
    style.fontSize = 36;
    style.color = QColor(0x11, 0x22, 0x33);
    style.transparency = 100;
    style.fontStyle = kSubtitleFontTraitItalic | kSubtitleFontTraitBold;
    style.useCustomSubPos = true;
    style.verticalPosPercent = 0.75;
    // The sizes fit a script 288 lines high: 36 * 288 / 720 = 14.4, cut to 14, and (1 - 0.75) *
    // 288 = 72 for the margin. The colour is written as alpha, blue, green, red, so 11 22 33 turns
    // round and full transparency gives FF in front.
    EXPECT_EQ(QVEditGraph::subtitleForceStyle(style, 720).toStdString(),
              "FontName=Noto Sans,FontSize=14,PrimaryColour=&HFF332211,Bold=1,Italic=1,Alignment=2,MarginV=72");
    // Escaped twice, once for the option value and once for the graph: the colon gets a backslash
    // that is then doubled, and the quote ends up behind three.
    EXPECT_EQ(QVEditGraph::escapeFilterValue(QStringLiteral("a:b'c")).toStdString(), "a\\\\:b\\\\\\'c");
}
