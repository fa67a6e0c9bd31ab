/*
 * Checks the media information window from probe to pixels. Generated media files are probed into
 * an item, the window builds its panels from that item, and the tests read back the labels,
 * geometry and copied text. Where a real file cannot produce a wanted case, a copied or empty
 * program record stands in for the probe's. The last test goes through the interface instead,
 * where a queued callback has to inspect and close the window while the showing call is still
 * running.
 */
#include "BasicModule/MediaInformation/MediaInfomationWinCtrl.h"
#include "BasicModule/MediaInformation/AudioStreamInfoViewCtrl.h"
#include "BasicModule/MediaInformation/IMediaInformationWindow.h"
#include "BasicModule/MediaInformation/MediaInfomationView.h"
#include "BasicModule/MediaInformation/SubtitleStreamInfoViewCtrl.h"
#include "BasicModule/MediaInformation/VideoStreamInfoViewCtrl.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include "support/MediaFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Gives null when the probe fails or finds no program, so callers assert on the item before using
// it. Only the first program is taken, together with the file info it came from.
std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    const auto info = QVMediaFileInfo::create(path);
    if (!info || info->programInfos().empty()) {
        return nullptr;
    }
    return std::make_shared<IM_MediaItem>(info->programInfos()[0], info);
}

// Gathers titles by kind, video then audio then subtitle, so one list comparison covers both the
// number of panels and their numbering within a kind.
QStringList streamLabels(const MediaInfomationWinCtrl& window)
{
    QStringList labels;
    for (const auto& panel : window.videoViewCtrlArr()) {
        labels << panel->streamLabel()->text();
    }
    for (const auto& panel : window.audioViewCtrlArr()) {
        labels << panel->streamLabel()->text();
    }
    for (const auto& panel : window.subtitleViewCtrlArr()) {
        labels << panel->streamLabel()->text();
    }
    return labels;
}

} // namespace

TEST(MediaInfomationWinCtrl, OneVideoTwoAudioStreamsStackTheirPanels)
{
    MediaFixtures::Request request;
    request.audioTracks = 2;
    request.extension = QStringLiteral("mkv");
    const QString path = MediaFixtures::make(request);
    ASSERT_FALSE(path.isEmpty());
    const auto item = probed(path);
    ASSERT_TRUE(item);

    MediaInfomationWinCtrl window;
    window.window()->show();
    window.resetStreamsInfoViewsAndInfos(item);
    // The general part's height is measured rather than fixed, so the sums below depend only on
    // the panel heights: 220 for a video panel and 180 for an audio panel, hence 360 for two.
    const int base = window.baseView()->height();
    EXPECT_EQ(window.infoView()->height(), base + 220 + 360);
    EXPECT_EQ(streamLabels(window), QStringList({"Video Stream#1", "Audio Stream#1", "Audio Stream#2"}));
    EXPECT_EQ(window.videoViewCtrlArr().at(0)->view()->geometry(), QRect(0, base, window.baseView()->width(), 220));
    // The second audio panel starts below the video panel and the first audio panel, which is 220
    // + 180 under the general part.
    EXPECT_EQ(window.audioViewCtrlArr().at(1)->view()->geometry().top(), base + 220 + 180);
    const auto& video = *window.videoViewCtrlArr().at(0);
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::Resolution)->text(), QStringLiteral("160 X 120"));
    // 160 / 120 is 1.333..., shown with two decimals.
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::AspectRatio)->text(), QStringLiteral("1.33 : 1"));
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::FrameRate)->text(), QStringLiteral("25 fps"));
    const auto& audio = *window.audioViewCtrlArr().at(0);
    EXPECT_EQ(audio.value(AudioStreamInfoViewCtrl::SampleRate)->text(), QStringLiteral("44100"));
    EXPECT_EQ(audio.value(AudioStreamInfoViewCtrl::Channel)->text(), QStringLiteral("1"));
    EXPECT_EQ(window.baseValue(MediaInfomationWinCtrl::Format)->text(), QStringLiteral("mkv"));
    EXPECT_EQ(window.baseValue(MediaInfomationWinCtrl::AudioCount)->text(), QStringLiteral("2"));
    EXPECT_EQ(window.baseLabel(MediaInfomationWinCtrl::AudioCount)->text(), QStringLiteral("Auido Stream:"));

    // Copy: the general lines, then each panel's lines, as plain text.
    QTest::mouseClick(window.copyBtn(), Qt::LeftButton, {}, window.copyBtn()->rect().center());
    // Dropping empty parts removes blank lines, so the indexes below count only lines that hold
    // text.
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight general lines, six for the video panel and five for each of the two audio panels make
    // 24. Index 8 is therefore the video title, and index 11 is the fourth line of that panel.
    EXPECT_EQ(lines.size(), 8 + 6 + 5 + 5);
    EXPECT_EQ(lines.value(8), QStringLiteral("Video Stream#1"));
    EXPECT_EQ(lines.value(11), QStringLiteral("Resolution: 160 X 120"));
    EXPECT_EQ(lines.value(0), QStringLiteral("Name: ") + QFileInfo(path).completeBaseName());
}

TEST(MediaInfomationWinCtrl, StreamTextsAndTheirFallbacks)
{
    EXPECT_EQ(VideoStreamInfoViewCtrl::aspectRatioText(1920, 1080), QStringLiteral("1.78 : 1"));
    // A zero height has no ratio, so the text is empty instead of the result of a division by
    // zero.
    EXPECT_EQ(VideoStreamInfoViewCtrl::aspectRatioText(1920, 0), QString());
    // A zero low byte is skipped and the text ends at the next zero byte.
    EXPECT_EQ(VideoStreamInfoViewCtrl::encoderText(0x00333200u), QStringLiteral("23"));
    // Packing four characters and reading them back must give the same text, which ties the byte
    // order of the two functions together.
    EXPECT_EQ(VideoStreamInfoViewCtrl::encoderText(StringToFourCC(QStringLiteral("H264"))), QStringLiteral("H264"));
    EXPECT_EQ(VideoStreamInfoViewCtrl::encoderText(0), QString());

    MediaFixtures::Request request;
    request.extension = QStringLiteral("mkv");
    request.subtitle = true;
    const QString path = MediaFixtures::make(request);
    ASSERT_FALSE(path.isEmpty());
    const auto item = probed(path);
    ASSERT_TRUE(item);
    auto program = item->programInfo();
    ASSERT_EQ(program->subPicStreamInfos.count(), 1u);
    // The probe's own record, with the fields that choose the texts changed.
    auto edited = std::make_shared<ProgramInfo>(*program);
    ProgramInfo& info = *edited;
    // The probed video stream is removed so that the handmade one becomes panel 0.
    info.videoStreamInfos = {};
    VideoStreamInfo rawVideo;
    rawVideo.fourCC = 0x00574152u; // "RAW" after a zero byte would be lost; this one reads "RAW"
    // The zero height leads to the blank aspect ratio, and the fractional rate shows that decimals
    // are kept where a whole rate such as 25 prints none.
    rawVideo.videoSrcInfo = {1920, 0, 29.97};
    info.videoStreamInfos.append(rawVideo);
    SubPicStreamInfo named = *program->subPicStreamInfos.itemAtIndex(0);
    named.streamName = QStringLiteral("Commentary");
    named.languageDesc = QStringLiteral("eng");
    // Copied from the named stream, so it keeps the same fourCC. With its name and language
    // cleared, the panel has to fall back to other fields.
    SubPicStreamInfo bare = named;
    bare.streamName.clear();
    bare.languageDesc.clear();
    bare.streamDescription = QStringLiteral("Subtitle track");
    // Both subtitle records are already held by value, so the list can be emptied before they are
    // put back in the order the panels should follow.
    info.subPicStreamInfos = {};
    info.subPicStreamInfos.append(named);
    info.subPicStreamInfos.append(bare);
    auto changed = std::make_shared<IM_MediaItem>(edited, QVMediaFileInfo::create(path));

    MediaInfomationWinCtrl window;
    window.resetStreamsInfoViewsAndInfos(changed);
    const auto& video = *window.videoViewCtrlArr().at(0);
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::Encoder)->text(), QStringLiteral("RAW"));
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::AspectRatio)->text(), QString());
    EXPECT_EQ(video.value(VideoStreamInfoViewCtrl::FrameRate)->text(), QStringLiteral("29.97 fps"));
    const auto& first = *window.subtitleViewCtrlArr().at(0);
    const auto& second = *window.subtitleViewCtrlArr().at(1);
    EXPECT_EQ(first.value(SubtitleStreamInfoViewCtrl::Encode)->text(), QStringLiteral("Commentary"));
    EXPECT_EQ(first.value(SubtitleStreamInfoViewCtrl::Language)->text(), QStringLiteral("eng"));
    // Without a stream name the encoding falls back to the fourCC text, and without a language the
    // next check expects the stream description.
    EXPECT_EQ(second.value(SubtitleStreamInfoViewCtrl::Encode)->text(), FourCCToString(bare.fourCC));
    EXPECT_EQ(second.value(SubtitleStreamInfoViewCtrl::Language)->text(), QStringLiteral("Subtitle track"));
    EXPECT_EQ(streamLabels(window).last(), QStringLiteral("Subtitle Stream#2"));
}

TEST(MediaInfomationWinCtrl, NoStreamsCopiesEightLinesAndClosingEmptiesTheWindow)
{
    MediaInfomationWinCtrl window;
    // A program without streams and no file info at all: the window must still fill its general
    // part.
    auto empty = std::make_shared<IM_MediaItem>(std::make_shared<ProgramInfo>(), nullptr);
    window.resetStreamsInfoViewsAndInfos(empty);
    // One line break for each of the eight general lines and nothing after them, as no panel adds
    // text.
    EXPECT_EQ(window.copyText().count(QLatin1Char('\n')), 8);
    EXPECT_EQ(window.copyText().split(QLatin1Char('\n')).value(5), QStringLiteral("Video Stream: 0"));
    EXPECT_EQ(window.infoView()->height(), window.baseView()->height());
}

TEST(MediaInfomationWinCtrl, CentredOnTheParentOrOnTheScreen)
{
    // Half the size difference is added to the parent's origin, dropping fractions: (801 - 480) /
    // 2 = 160 and (601 - 520) / 2 = 40. An all-zero rectangle means no parent and gives no origin.
    // A rectangle with a position but no size still counts as a parent, so its row goes 240 left
    // and 260 up.
    const struct {
        QRect parent;
        std::optional<QPoint> origin;
    } rows[] = {{QRect(0, 0, 0, 0), std::nullopt},
                {QRect(100, 50, 0, 0), QPoint(100 - 240, 50 - 260)},
                {QRect(10, 20, 801, 601), QPoint(10 + 160, 20 + 40)},
                {QRect(0, 0, 481, 520), QPoint(0, 0)}};
    for (const auto& row : rows) {
        EXPECT_EQ(MediaInfomationWinCtrl::centredOrigin(row.parent, QSize(480, 520)), row.origin) << row.parent.x();
    }

    // Shown for real through the list's interface: placed, filled, and emptied by Close.
    const QString path = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(path.isEmpty());
    const auto item = probed(path);
    ASSERT_TRUE(item);
    std::unique_ptr<IMediaInformationWindow> shown = IMediaInformationWindow::make();
    auto* window = dynamic_cast<MediaInfomationWinCtrl*>(shown.get());
    ASSERT_TRUE(window);
    // The same window is shown twice, so the second pass also proves that it can be filled again
    // after closing.
    for (const QRect& parent : {QRect(300, 200, 800, 600), QRect()}) {
        QRect placed;
        int panels = 0;
        // Queued before the call because showInformation returns only after the window closes. The
        // callback runs inside that call, while the locals it captures by reference still exist,
        // and its click on Close lets the call return.
        QTimer::singleShot(0, window->window(), [&] {
            placed = window->window()->frameGeometry();
            panels = int(window->videoViewCtrlArr().size() + window->audioViewCtrlArr().size());
            EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("Information"));
            QTest::mouseClick(window->closeBtn(), Qt::LeftButton, {}, window->closeBtn()->rect().center());
        });
        shown->showInformation(item, parent);
        // One video and one audio panel were counted while the window was open. By now the panels
        // and the item must be gone.
        EXPECT_EQ(panels, 2);
        EXPECT_TRUE(window->videoViewCtrlArr().isEmpty());
        EXPECT_FALSE(window->mediaItem());
        const QRect area = parent.isNull() ? QGuiApplication::primaryScreen()->availableGeometry() : parent;
        // One pixel of slack absorbs the rounding when the sizes differ by an odd amount.
        EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 1);
    }
}
