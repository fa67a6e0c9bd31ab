/*
 * Drives the media player window from the convert page: from rows waiting to be converted, from
 * converted entries, and as the preview of a compressed sample. The playing tests start an item
 * through its list, poll until the shared window plays that path, then press Next and expect the
 * list to supply the following item. The preview test runs inside two nested modal calls, so a
 * timer steps through it while the test itself is blocked. The last test uses a player window of
 * its own and checks how a running sample conversion is refused, replaced and cancelled. The
 * shared window outlives a test, so each test that opens it also closes it.
 */
#include "MainModule/Convert/ConvertViewCtrl.h"

#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/MediaPlayer/MediaPlayerCompressPreviewer.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWndCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"

#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

namespace {

bool effectPlaying(const QString& path)
{
    // sharedIfMade() lets this be polled without creating the window as a side effect. The null
    // checks matter because polling starts before the player and its item exist. Playing is read
    // from the button, which shows Play only while nothing runs.
    MediaPlayerWinCtrl* window = MediaPlayerWinCtrl::sharedIfMade();
    return window && window->effectPlayer() && window->currentMediaItem() &&
           window->currentMediaItem()->mediaPath() == path && !window->playButtonShowsPlay();
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

TEST(PlayerWindowFlow, ARowPlaysWithItsCropAndNextPlaysTheNextRow)
{
    ConverterTestSupport::formats();
    const QString quadrant = LumivarFixtures::quadrantClip();
    const QString second = LumivarFixtures::indexedClip(2.0);
    auto first = ConverterTestSupport::probedWithFormat(quadrant, ConverterTestSupport::kMP4FormatId);
    auto next = ConverterTestSupport::probedWithFormat(second, ConverterTestSupport::kMP4FormatId);
    ASSERT_TRUE(first && next);
    // Only the white top left quadrant is kept.
    const tagRECT crop{0, 0, 80, 60};
    // The crop is set on the item before its row is made and played, so the player has to pick it
    // up from the item.
    first->setCropRect(&crop);

    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    ConvertingViewCtrl& list = *page.convertingViewCtrl();
    list.addMediaFiles({first, next});
    ASSERT_EQ(list.rows().size(), 2);
    list.mediaItemwillPlay(list.rowAt(0).get());
    ASSERT_TRUE(TestWait::until([&] { return effectPlaying(quadrant); }, 20000));
    MediaPlayerWinCtrl& window = MediaPlayerWinCtrl::shared();
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.listDelegate(), &list);
    // Paused so that the picture holds still while it is grabbed and measured.
    window.effectPlayer()->pause();
    // Samples a point three quarters across and down the displayed region: for a region from 0 to
    // 400, that is 300. The grab is repeated because the cropped picture may be painted some time
    // after playback starts, and an empty region counts as not yet shown.
    ASSERT_TRUE(TestWait::until([&] {
        const QImage picture = window.effectPlayer()->playerView()->grab().toImage();
        const tagRECT shown = window.effectPlayer()->getImageDisplayRegion(0);
        const int x = shown.left + (shown.right - shown.left) * 3 / 4;
        const int y = shown.top + (shown.bottom - shown.top) * 3 / 4;
        // The lower right of the cropped picture is white (uncropped it would be black).
        return shown.right > shown.left && qGray(picture.pixel(x, y)) > 200;
    }, 10000));

    click(window.nextButton());
    ASSERT_TRUE(TestWait::until([&] { return effectPlaying(second); }, 20000));
    window.window()->close();
    EXPECT_FALSE(window.window()->isVisible());
}

TEST(PlayerWindowFlow, AConvertedEntryPlaysAndNextPlaysTheNextEntry)
{
    const QString a = MediaFixtures::videoWithAudio({160, 120}, 2.0);
    const QString b = LumivarFixtures::indexedClip(2.0);
    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    ConverteredViewCtrl& converted = *page.converteredViewCtrl();
    converted.view();
    for (const QString& path : {a, b}) {
        converted.addConvertedMediaTask(
            std::make_shared<FakeTask>(nullptr, path, std::weak_ptr<IM_ConvertTaskDelegate>()));
    }
    // The entries are not expected to be there when the add calls return, so the order shown is
    // read only after both have arrived.
    ASSERT_TRUE(TestWait::until([&] { return converted.mediaItemArray().size() == 2; }, 30000));
    const auto shown = converted.displayItemArray();
    // Starts from the last entry shown, so Next has to lead to the first. The paths are taken from
    // the entries themselves and not from the order in which a and b were added.
    converted.playWillStart(shown.last());
    const QString firstPath = shown.last()->downloadItem()->filePath();
    ASSERT_TRUE(TestWait::until([&] { return effectPlaying(firstPath); }, 20000));
    MediaPlayerWinCtrl& window = MediaPlayerWinCtrl::shared();
    EXPECT_EQ(window.listDelegate(), &converted);
    click(window.nextButton());
    const QString nextPath = shown.first()->downloadItem()->filePath();
    ASSERT_TRUE(TestWait::until([&] { return effectPlaying(nextPath); }, 20000));
    window.window()->close();
}

QString thirtySecondClip()
{
    // Thirty seconds is longer than the 20-second sample, so the cut can be seen. The noise makes
    // the picture costly to code; a plain test pattern could stay far below the chosen bit rate
    // and say nothing about it.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("preview-30s.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=640x360:r=25:d=30,noise=alls=30:allf=t"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=30"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac"), QStringLiteral("-shortest")});
}

TEST(PlayerWindowFlow, ThePreviewConvertsASampleAtTheChosenRateAndPlaysIt)
{
    ConverterTestSupport::formats();
    MediaPlayerCompressPreviewer::registerShared();
    const QString clip = thirtySecondClip();
    ASSERT_FALSE(clip.isEmpty());
    auto item = ConverterTestSupport::probedWithFormat(clip, ConverterTestSupport::kMP4FormatId);
    ASSERT_TRUE(item);
    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    ConvertingViewCtrl& list = *page.convertingViewCtrl();
    list.addMediaFiles({item});
    auto row = list.rowAt(0);
    constexpr int kRateKbps = 600;
    // The rate is given in kbit/s, while the probe at the end reports bit/s, hence the factor of
    // 1000 there.
    row->setCompressParam({{kVCompressBitRateKey, kRateKbps}});

    QString sample;
    bool replayed = false;
    bool closedWithoutQuestion = false;
    ModalWait::whenShown<VCompressWndCtrl>(
        [&](VCompressWndCtrl& dialog) {
            // The preview runs modally inside the click: watch it from a timer.
            auto* watch = new QTimer;
            watch->setInterval(50);
            // The stage and the timer are captured by value because the timer can still fire after
            // this handler has returned. The results captured by reference belong to the test
            // body, which waits until the dialog has closed.
            auto stage = std::make_shared<int>(0);
            // Each tick moves on by one stage at most. Stage 0 waits for the sample to play and
            // jumps near its end, 1 waits for the standby look and presses Play, 2 sees the replay
            // and closes the window, and 3 waits until it is hidden and then cancels the dialog.
            QObject::connect(watch, &QTimer::timeout, [&, watch, stage] {
                MediaPlayerWinCtrl* window = MediaPlayerWinCtrl::sharedIfMade();
                if (!window) {
                    return;
                }
                auto* stream = window->streamEngine();
                const bool playing = stream && stream->playStatus() == 3 && !window->playButtonShowsPlay();
                if (*stage == 0 && playing && window->convertTask()) {
                    sample = window->convertTask()->outputFile();
                    // Near the end, so that it ends soon.
                    window->progressIndicator()->setDoubleValue(std::max(0.0, stream->duration() - 0.5));
                    // Reports the new position as a finished drag of the indicator. A 20-second
                    // sample jumps to 19.5; one shorter than half a second would start at 0.
                    window->clickProgress(1);
                    window->progressIndicatorDidEndToDrag();
                    *stage = 1;
                } else if (*stage == 1 && window->isPreviewMode() && window->playButton()->isEnabled() &&
                           window->backgroundView()->look() == MediaPlayerBackgroundView::Look::StandBy) {
                    click(window->playButton());
                    *stage = 2;
                } else if (*stage == 2 && playing) {
                    replayed = true;
                    // Asked before the actual close, to record that a finished preview may be
                    // closed at once.
                    closedWithoutQuestion = window->windowShouldClose();
                    window->window()->close();
                    *stage = 3;
                } else if (*stage == 3 && !window->window()->isVisible()) {
                    watch->stop();
                    // The timer is in the middle of its own signal here, so it must not be deleted
                    // directly.
                    watch->deleteLater();
                    // Cancelling waits for the event loop instead of running inside this slot.
                    // With the dialog as context, the call is dropped if the dialog is destroyed
                    // first.
                    QTimer::singleShot(0, &dialog, [&dialog] { dialog.clickBtnCancel(); });
                }
            });
            // Has to run before the click below, which does not return until the preview has
            // closed.
            watch->start();
            ASSERT_TRUE(dialog.settingViewCtrl()->btnPreview()->isEnabled());
            dialog.settingViewCtrl()->btnPreview()->click();
        },
        120000);
    list.mediaItemWillCompress(row.get());

    ASSERT_FALSE(sample.isEmpty());
    EXPECT_TRUE(replayed);
    EXPECT_TRUE(closedWithoutQuestion);
    const double duration = probedDuration(sample);
    EXPECT_GT(duration, 5.0);
    // The sample is cut to 20 seconds; the half second leaves room for the last frames of sound or
    // picture.
    EXPECT_LE(duration, 20.5);
    const VideoProbe probe = probedVideo(sample);
    // A quarter either way allows 450 to 750 kbit/s, since an encoder only approaches its target
    // on a short clip.
    EXPECT_NEAR(double(probe.bitRate), kRateKbps * 1000.0, kRateKbps * 1000.0 * 0.25);
}

TEST(PlayerWindowFlow, ASecondPreviewCancelsTheFirstAndDeletesItsSampleWhileNoKeepsConverting)
{
    ConverterTestSupport::formats();
    auto item = ConverterTestSupport::probedWithFormat(thirtySecondClip(), ConverterTestSupport::kMP4FormatId);
    ASSERT_TRUE(item);
    // The trim runs from second 3 to 28 of the 30-second clip. The sample must keep that start but
    // shorten the length from 25 to 20 seconds, as checked on the copy below.
    item->setTrimBegin(3);
    item->setTrimLength(25);
    MediaPlayerWinCtrl window;
    QStringList questions;
    int answer = 2;
    // Takes the place of the message box and records what was asked. `answer` is captured by
    // reference, so changing it later changes the reply: 2 refuses to cancel and 1 agrees.
    window.setQuestionBox([&](const QString& message, const QString&, const QString&, const QString&) {
        questions << message;
        return answer;
    });
    const QVariantMap dic{{kVCompressBitRateKey, 400}, {kVCompressWidthKey, 320}, {kVCompressHeightKey, 180}};
    window.startConverter(item, dic);
    const auto first = window.convertTask();
    ASSERT_TRUE(first);
    const QString firstSample = first->outputFile();
    const auto copy = first->mediaItem();
    // The preview must work on a copy, or its rate, size and shorter trim would end up in the
    // user's own item.
    ASSERT_TRUE(copy && copy != item);
    EXPECT_EQ(copy->encodeParam()->video.bitRate, 400000);
    EXPECT_EQ(copy->encodeParam()->video.width, 320);
    // Both streams have to be encoded anew; a copied video stream would ignore the chosen rate and
    // size.
    EXPECT_EQ(copy->mediaInfo()->bVideoCopied, 0);
    EXPECT_EQ(copy->mediaInfo()->bAudioCopied, 0);
    EXPECT_DOUBLE_EQ(copy->trimBegin(), 3.0);
    EXPECT_DOUBLE_EQ(copy->trimLength(), 20.0);
    // The samples' folder is this user's alone.
    const QFileInfo folder(QFileInfo(firstSample).absolutePath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_NE(QFileInfo(firstSample).absolutePath(), QDir::tempPath() + QStringLiteral("/previewTmp"));

    EXPECT_FALSE(window.cancelConverter());
    EXPECT_EQ(questions, QStringList{"Are you sure you want to cancel converting?"});
    // The states are ordered, so a value below Cancelled means the task has neither been cancelled
    // nor gone on to a later state.
    EXPECT_LT(first->state(), ConvertTaskStateCancelled);

    // Gives the first conversion time to create its file, so that the file's absence further down
    // shows it was deleted. The result is not asserted, and the test goes on after ten seconds
    // either way.
    TestWait::until([&] { return QFileInfo::exists(firstSample); }, 10000);
    // `answer` is still 2 here, yet the first task must end: starting another preview does not
    // depend on the user agreeing.
    window.startConverter(item, dic);
    EXPECT_NE(window.convertTask(), first);
    // `first` keeps the replaced task alive, so its state can still be read after the window has
    // let go of it.
    EXPECT_GE(first->state(), ConvertTaskStateCancelled);
    EXPECT_FALSE(QFileInfo::exists(firstSample));
    answer = 1;
    EXPECT_TRUE(window.cancelConverter());
    EXPECT_FALSE(window.convertTask());
}
