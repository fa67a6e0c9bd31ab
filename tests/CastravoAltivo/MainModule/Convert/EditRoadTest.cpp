// The edit window reached from the Convert page as the application makes it: the row's crop and
// effect buttons open the real window on their tab.
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/Edit/Effect/AudioViewController.h"
#include "MainModule/Edit/Effect/CropViewController.h"
#include "MainModule/Edit/Effect/EffectViewController.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/SubtitleViewController.h"
#include "MainModule/Edit/Effect/WatermarkViewController.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "Platform/UserDefaults.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFrameGrabber.h"
#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/SubtitleClipFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;
using namespace ConverterTestSupport;

namespace {

// Sends a real left press and release to the middle of the widget, so its own event handling runs
// rather than a slot called directly. rect() is in the widget's own coordinates, so its place in
// the window does not matter.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Each button gets one round: open the window, read the selected tab, save without an edit. The
// row must still count as unedited after each round, so the second round starts from the same
// state as the first.
TEST(EditRoad, TheRowsCropAndEffectButtonsOpenTheEditWindowOnTheirTab)
{
    formats();
    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    page.convertingViewCtrl()->setLoaderWindow(page.view());
    const QString clip = LumivarFixtures::indexedClip(4.0);
    ASSERT_FALSE(clip.isEmpty());
    QDir().mkpath(TestHome::path() + QStringLiteral("/clips"));
    const QString source = TestHome::path() + QStringLiteral("/clips/editroad.mp4");
    // QFile::copy refuses to overwrite, so a file left by an earlier run has to go first.
    QFile::remove(source);
    ASSERT_TRUE(QFile::copy(clip, source));
    page.addFilesFromOtherModel({source});
    page.startShowView();
    ConvertingViewCtrl* list = page.convertingViewCtrl();
    ASSERT_TRUE(TestWait::until([&] { return list->rows().size() == 1; }, 60000));

    for (const auto& [button, tab] : {std::pair{"crop", QStringLiteral("Crop")}, std::pair{"effect", QStringLiteral("Effect")}}) {
        SCOPED_TRACE(button);
        QString selected;
        bool saved = false;
        // The handler is set up before the click below because that click returns only once the
        // modal window has closed. This is why `saved` and `selected` can be checked right after
        // it without a wait.
        ModalWait::whenShown<ModalRunDialog>(
            [&](ModalRunDialog& window) {
                auto* bar = window.findChild<QVToolBar*>();
                // An ASSERT inside this lambda leaves only the lambda, not the test. `saved` then
                // stays false, and the check after the click reports the round as failed.
                ASSERT_TRUE(bar && bar->selectedItem());
                selected = bar->selectedItem()->label();
                auto* save = window.findChild<MGHoverButton*>(QStringLiteral("Save"));
                ASSERT_TRUE(save);
                // Save takes effect once the preview is ready.
                ASSERT_TRUE(TestWait::until(
                    [&] {
                        // The click is part of the polled condition, so Save is pressed again at
                        // each poll until the window is hidden.
                        click(save);
                        return !window.isVisible();
                    },
                    20000));
                saved = true;
            },
            20000);
        click(list->rows().first()->button(QString::fromLatin1(button)));
        EXPECT_TRUE(saved);
        EXPECT_EQ(selected, tab);
        EXPECT_FALSE(list->rows().first()->hasEdited()) << "nothing was changed";
    }
}

namespace {

// Mid-grey at this time, so the brightness and the white watermark both show.
constexpr double kSnapTime = 0.42;
// Used both to make the MP3 and as the pitch expected in the converted file, so the two cannot
// drift apart.
constexpr int kToneHz = 2000;

void type(QLineEdit* field, const QString& value)
{
    // Selecting everything first makes the typed keys replace the old value instead of adding to
    // it. The closing Return lets the field report the entry as finished.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, value);
    QTest::keyClick(field, Qt::Key_Return);
}

void clickRow(CustomHighLightTableView* table, int row)
{
    // visualRect() answers in viewport coordinates and item views take their mouse events on the
    // viewport, so the click goes there and not to the table itself. The row has to be in view for
    // the click to land on it.
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

void selectTab(EffectWindowController& window, int tag)
{
    // Makes the toolbar calls directly, in the order ask, select, notify, instead of clicking the
    // item. If no item has the tag, the ASSERT ends this helper alone and the caller carries on,
    // which is why callers check the pane they fetch afterwards.
    QVToolBarItem* item = window.toolBar()->toolBarItemWithTag(tag);
    ASSERT_TRUE(item);
    window.toolBarShouldSelectItem(window.toolBar(), item);
    window.toolBar()->selectItemWithTag(tag);
    window.toolBarItemChanged(item);
}

// Waits for the window to take input and pauses the preview it started.
void waitReady(EffectWindowController& window)
{
    ASSERT_TRUE(TestWait::until([&] { return window.isPlayerReady() && !window.playerCtrl()->isLoading(); }, 20000));
    // playOrPause() is a toggle, so it is called only while the preview plays; otherwise it would
    // start a paused one.
    if (window.playerCtrl()->isPlay()) {
        window.playerCtrl()->playOrPause();
    }
}

// The output preview at `seconds`, as the preview's own snapshot writes it.
QImage previewAt(EffectWindowController& window, const QString& path)
{
    IM_EffectPlayer* player = window.playerCtrl()->effectPlayer();
    // The time is kSnapTime, the same one the converted file is compared around later, so the
    // preview and the output show the same moment.
    player->seekRealPlayTime(kSnapTime);
    player->updateIfNotPlay();
    // These are EXPECTs because gtest's ASSERT macros cannot be used in a function that returns a
    // value. When the snapshot cannot be loaded the result is a null image, which the caller has
    // to check for.
    EXPECT_TRUE(TestWait::until([&] { return !player->hasPendingEdit(); }, 10000));
    EXPECT_TRUE(LumivarFixtures::waitForPicture(*player->playback()));
    EXPECT_TRUE(player->snapToFile(path, 1));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Pixels of the lower half whose grey differs by more than coding noise.
int differingLowerPixels(const QImage& a, const QImage& b)
{
    // For a 120x96 picture this compares rows 48 to 95. The smaller width and height bound the
    // loops, so pictures of unequal size are never read outside their edges, and a null image
    // gives 0. A grey difference of exactly 60 does not count: 100 against 160 is equal, 100
    // against 161 differs.
    int count = 0;
    for (int y = a.height() / 2; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
        }
    }
    return count;
}

// The pitch of the file's sound (Hz), from the zero crossings of its first decoded seconds.
double soundPitch(const QString& path)
{
    QProcess ffmpeg;
    // Mixing down to one channel makes neighbouring samples neighbouring moments; interleaved
    // stereo would spoil the count of crossings. Raw 16-bit samples go to standard output, so
    // there is no header to skip.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-t"),
                  QStringLiteral("2"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                  QStringLiteral("44100"), QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    // A pitch of 0 stands for failure here and for empty output below. It lies far outside the
    // tolerance the test allows, so neither can pass for the right tone.
    if (!ffmpeg.waitForFinished(60000)) {
        return 0.0;
    }
    const QByteArray data = ffmpeg.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const int16_t*>(data.constData());
    const qsizetype count = data.size() / 2;
    int crossings = 0;
    // A sine changes sign twice in each cycle, hence the division by two. Two seconds are 88200
    // samples; a 2000 Hz tone gives about 8000 changes, and 8000 / 2 / 2 s = 2000. Zero counts as
    // not negative, so pure silence yields no crossings and a pitch of 0.
    for (qsizetype i = 1; i < count; ++i) {
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    return count > 0 ? crossings / 2.0 / (double(count) / 44100.0) : 0.0;
}

} // namespace

// Edits made in the window from the row's buttons, saved and converted: the converted frame is the
// preview's, the sound is the chosen MP3's, and the subtitle track chosen is the one burnt in.
TEST(EditRoad, EditsSavedInTheWindowConvertAsThePreviewShowsThem)
{
    formats();
    const QString folder = TestHome::path() + QStringLiteral("/EditOut");
    // The folder must start out empty: the end of the conversion is recognised by exactly one file
    // in it, and that file is then taken as the output.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CommonFunUI::setDir(folder, kConvertedPathKey);
    UserDefaults::standard().setBool(false, kConvertSameAsSourceKey);
    UserDefaults::standard().setBool(false, KUDKeySpeedUpConvert);
    const QString mp3 = MediaFixtures::madeWithFfmpeg(
        QStringLiteral("edit-road-tone.mp3"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=5").arg(kToneHz), QStringLiteral("-c:a"),
         QStringLiteral("libmp3lame")});
    const QString clip = SubtitleClipFixtures::twoTrackClip();
    ASSERT_FALSE(mp3.isEmpty());
    ASSERT_FALSE(clip.isEmpty());
    const QString source = TestHome::path() + QStringLiteral("/clips/editconvert.mkv");
    QDir().mkpath(TestHome::path() + QStringLiteral("/clips"));
    QFile::remove(source);
    ASSERT_TRUE(QFile::copy(clip, source));

    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    page.convertingViewCtrl()->setLoaderWindow(page.view());
    page.addFilesFromOtherModel({source});
    page.startShowView();
    ConvertingViewCtrl* list = page.convertingViewCtrl();
    ASSERT_TRUE(TestWait::until([&] { return list->rows().size() == 1; }, 60000));
    list->formatSelectorDidSelectItem(kMP4FormatId);
    MediaItemViewCtr* row = list->rows().first().get();
    const std::shared_ptr<IM_MediaItem> item = row->mediaItem();

    // The crop button: a typed crop, brightness, a text watermark and the MP3 as the sound.
    bool saved = false;
    // All the edits are made in one session of the window and kept by a single Save, so moving
    // from tab to tab must not lose what was entered on an earlier one.
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog& dialog) {
            EffectWindowController* window = EffectWindowController::ofWindow(&dialog);
            ASSERT_TRUE(window);
            EXPECT_EQ(window->selectedTag(), 0) << "the crop button opens the Crop pane";
            // Nothing is typed before the preview is ready and paused.
            waitReady(*window);
            // dynamic_cast gives null when the pane at this index is of another type, so the
            // ASSERT checks the pane order as well.
            auto* crop = dynamic_cast<CropViewController*>(window->pane(0));
            ASSERT_TRUE(crop);
            type(crop->txtCropWidth(), QStringLiteral("120"));
            type(crop->txtCropHeight(), QStringLiteral("96"));

            selectTab(*window, 1);
            auto* effect = dynamic_cast<EffectViewController*>(window->pane(1));
            ASSERT_TRUE(effect);
            effect->brightnessSlider()->setValue(30);

            selectTab(*window, 2);
            auto* watermark = dynamic_cast<WatermarkViewController*>(window->pane(2));
            ASSERT_TRUE(watermark);
            click(watermark->textRadio());
            type(watermark->textField(), QStringLiteral("CA"));

            selectTab(*window, 4);
            auto* audio = dynamic_cast<AudioViewController*>(window->pane(4));
            ASSERT_TRUE(audio);
            // Answers with the MP3 at once, so no file dialog opens that would wait for a user. It
            // has to be in place before the replace button is clicked, since that click may
            // already ask for a file.
            audio->setFileChooser([&](QWidget*, const QString&, const QStringList&, const QString&) { return mp3; });
            click(audio->replaceCheckButton());
            // Covers both ways the path can arrive: if ticking the box has already filled it in,
            // the choose button is not needed.
            if (audio->audioPathField()->text() != mp3) {
                click(audio->chooseButton());
            }
            ASSERT_TRUE(TestWait::until([&] { return !audio->isAsyncPlay(); }, 20000));
            // One click is enough here, unlike in the first test, because the preview and the
            // sound have been waited for. The window must be hidden as soon as the click returns,
            // or `saved` is false.
            click(window->saveButton());
            saved = !dialog.isVisible();
        },
        30000);
    click(row->button(QStringLiteral("crop")));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(row->hasEdited());
    // The size typed in the Crop pane must reach the media item unchanged, as the row's button and
    // the conversion work from that item.
    EXPECT_EQ(item->cropRect()->width(), 120);
    EXPECT_EQ(item->cropRect()->height(), 96);

    // The subtitle button: the second track, and the preview's picture of each track at 1 s.
    QTemporaryDir snaps;
    QImage firstTrack;
    QImage secondTrack;
    // Cleared so that the success of the first window cannot pass for the second.
    saved = false;
    ModalWait::whenShown<ModalRunDialog>(
        [&](ModalRunDialog& dialog) {
            EffectWindowController* window = EffectWindowController::ofWindow(&dialog);
            ASSERT_TRUE(window);
            EXPECT_EQ(window->selectedTag(), 3) << "the subtitle button opens the Subtitle pane";
            waitReady(*window);
            auto* subtitle = dynamic_cast<SubtitleViewController*>(window->pane(3));
            ASSERT_TRUE(subtitle);
            click(subtitle->choiceButton());
            clickRow(subtitle->trackTable(), 1); // track 1, "ONE"
            firstTrack = previewAt(*window, snaps.filePath(QStringLiteral("one.jpg")));
            // Row 0 is clicked last on purpose: the track selected when Save is pressed is the one
            // converted. Taking the two snapshots in the other order would save track 1 and turn
            // the final comparison round.
            clickRow(subtitle->trackTable(), 0); // track 2, "TWO TWO TWO"
            secondTrack = previewAt(*window, snaps.filePath(QStringLiteral("two.jpg")));
            subtitle->trackWindow()->hide();
            click(window->saveButton());
            saved = !dialog.isVisible();
        },
        30000);
    row->clickSubtitleTrackBtn();
    click(row->button(QStringLiteral("editSubtitle")));
    ASSERT_TRUE(saved);
    // Without this check two failed snapshots would pass the next line, since null images have
    // equal sizes.
    ASSERT_FALSE(secondTrack.isNull());
    ASSERT_EQ(firstTrack.size(), secondTrack.size());
    // The final subtitle check relies on this: if both tracks gave nearly the same picture, it
    // could not tell which of them was burnt in.
    ASSERT_GT(differingLowerPixels(firstTrack, secondTrack), 30) << "the two tracks read apart";

    click(page.converterAllBtn());
    // The file count keeps a list that has not started yet from passing for one that is done, and
    // the other two conditions keep a file still being written from passing for a finished one.
    ASSERT_TRUE(TestWait::until(
        [&] {
            return !list->isConvertAllRuning() && !page.converterAllBtn()->isHidden() &&
                   QDir(folder).entryList(QDir::Files).size() == 1;
        },
        240000));
    const QString output = folder + QLatin1Char('/') + QDir(folder).entryList(QDir::Files).value(0);
    // The fixture's pictures start 23 ms into the file and the output's at 0, and the grabber takes
    // the first picture at or after its time where the preview shows the last one before: the
    // preview's picture is among the output's next to that time.
    QImage written;
    double closest = 1e9;
    // Tries four moments, from two frames before kSnapTime to one frame after it, and keeps the
    // closest picture.
    for (int step = -2; step <= 1; ++step) {
        const double at = kSnapTime + step * LumivarFixtures::kFrame;
        const QImage frame = QVFrameGrabber::grab(output, at).convertToFormat(QImage::Format_RGB32);
        // Also catches a failed grab, because a null frame has no size while secondTrack is known
        // to have one.
        ASSERT_EQ(frame.size(), secondTrack.size());
        if (const double difference = LumivarFixtures::meanDifference(secondTrack, frame); difference < closest) {
            closest = difference;
            written = frame;
        }
    }
    EXPECT_LT(closest, 2.0) << "the converted picture is the preview's";
    // The counter-check: the untouched source must be far from the output. Otherwise a match with
    // the preview could also mean that no edit had any effect on either.
    const QImage plain = QVFrameGrabber::grab(source, kSnapTime).convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(LumivarFixtures::meanDifference(plain, written), 20.0) << "the edits are in the output";
    // Compares two counts instead of using a fixed limit, so the noise of the video coding weighs
    // on both sides alike.
    EXPECT_LT(differingLowerPixels(secondTrack, written), differingLowerPixels(firstTrack, written))
        << "the second track is the one burnt in";
    // Five percent of 2000 Hz allows 1900 to 2100 Hz.
    EXPECT_NEAR(soundPitch(output), kToneHz, kToneHz * 0.05);
}
