// A trim made from the Convert page, converted: the page as the application makes it, the row's
// trim button, the real trim window driven by clicks and keys, Convert All, and the files read
// back with ffprobe and frame by frame.
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;
using namespace ConverterTestSupport;

namespace {

// The frame numbers (mod 32) of every picture of `path`, read from the grey level at the centre.
QList<int> frameIndices(const QString& path)
{
    // Scaling each picture to 160 by 120 in 8-bit grey makes it exactly 19200 bytes. Rawvideo on
    // standard output has no headers, so the stream can be split by size alone.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-vf"), QStringLiteral("scale=160:120"),
                                            QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                            QStringLiteral("gray"), QStringLiteral("-")});
    // If ffmpeg can't be started or takes over 60 s, the list is empty, and the callers' checks on
    // the frames then fail.
    if (!ffmpeg.waitForFinished(60000)) {
        return {};
    }
    const QByteArray data = ffmpeg.readAllStandardOutput();
    constexpr int kFrameBytes = 160 * 120;
    QList<int> indices;
    // The condition asks for a whole picture, so an incomplete one at the end of the data is
    // dropped.
    for (qsizetype at = 0; at + kFrameBytes <= data.size(); at += kFrameBytes) {
        // Row 60, column 80 is the centre of the picture. The cast to uchar matters where char is
        // signed: greys above 127 would otherwise turn negative.
        const auto luma = uchar(data.at(at + 60 * 160 + 80));
        // Grey levels stand 8 apart, and adding 4 before the division rounds to the nearest step,
        // which absorbs small coding errors. Grey 83 gives 87 / 8 = 10. Grey 254 gives 258 / 8 =
        // 32, which the modulo wraps to 0.
        indices << (luma + 4) / 8 % 32;
    }
    return indices;
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Selects a clip by its place in the timeline, counted from 0. The mouse events go to the timeline
// and not to the clip, so the clip's centre is first mapped into the timeline's coordinates.
void clickClip(ModalRunDialog& window, int index)
{
    auto* timeline = window.findChild<TimelineView*>();
    ASSERT_TRUE(timeline);
    ASSERT_GT(timeline->arrClipViews().size(), index);
    ClipView* clip = timeline->arrClipViews().at(index);
    const QPoint at = clip->mapTo(timeline, clip->rect().center());
    QTest::mousePress(timeline, Qt::LeftButton, {}, at);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, at);
}

// Types a whole-second playhead time into the seconds and frames fields, ending each edit.
void typeSeconds(ModalRunDialog& window, int seconds)
{
    for (const auto& [name, value] : {std::pair{"seconds", seconds}, std::pair{"frames", 0}}) {
        auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        click(field);
        // Selecting the old text first makes the typed digits replace it instead of adding to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        // The value is padded to two digits, so 3 is typed as "03".
        QTest::keyClicks(field, QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
        QTest::keyClick(field, Qt::Key_Return);
    }
    auto* scale = window.findChild<ScaleAndVernierView*>();
    ASSERT_TRUE(scale);
    // The playhead is compared in milliseconds and must match exactly: 3 s is 3000. Polling leaves
    // it time to follow the fields.
    ASSERT_TRUE(TestWait::until([&] { return scale->vernierTime() == seconds * 1000; }))
        << "the playhead stays at " << scale->vernierTime();
}

// Cuts the 10 s item at 3 s and 6 s and deletes the middle; the box as asked; OK.
void trimAway(ModalRunDialog& window, bool merge, bool* done)
{
    auto* cut = window.findChild<MGHoverButton*>(QStringLiteral("Cut"));
    auto* remove = window.findChild<MGHoverButton*>(QStringLiteral("Delete"));
    auto* ok = window.findChild<MGHoverButton*>(QStringLiteral("OK"));
    auto* box = window.findChild<MGCheckButton*>(QStringLiteral("Merge"));
    ASSERT_TRUE(cut && remove && ok && box);
    // The window takes input once its preview is ready and playing: the playhead moves.
    auto* scale = window.findChild<ScaleAndVernierView*>();
    ASSERT_TRUE(scale);
    QTest::qWait(1100);
    ASSERT_TRUE(TestWait::until([&] { return scale->vernierTime() > 0; }, 20000));
    // A preview that kept playing would carry the playhead past the exact time typeSeconds() waits
    // for.
    QTest::keyClick(&window, Qt::Key_Space); // pause the preview that started
    typeSeconds(window, 3);
    // A click on a disabled button does nothing, so the test waits for the button instead of
    // clicking at once.
    ASSERT_TRUE(TestWait::until([&] { return cut->isEnabled(); }));
    click(cut);
    // The new half (3 s to 10 s) is the one to cut again: the user picks it.
    clickClip(window, 1);
    typeSeconds(window, 6);
    ASSERT_TRUE(TestWait::until([&] { return cut->isEnabled(); }));
    click(cut);
    // After the second cut the clips are 0 to 3 s, 3 to 6 s and 6 to 10 s, so index 1 is now the
    // middle one, which is to go.
    clickClip(window, 1);
    ASSERT_TRUE(remove->isEnabled());
    click(remove);
    // A click toggles the box, so it is clicked only when its state differs from the wanted one.
    if (box->state() != (merge ? 1 : 0)) {
        click(box);
    }
    click(ok);
    *done = true;
}

// A Convert page with its own output folder and known preferences. Members are constructed before
// the constructor's body runs, so `page` already exists when the preferences are written, but it
// has not been shown yet.
struct TrimPage {
    TrimPage()
    {
        formats();
        // The counter gives each instance a folder of its own. convertAll() counts the files in
        // it, so outputs of another test would spoil the count.
        static int made = 0;
        folder = TestHome::path() + QStringLiteral("/TrimOut%1").arg(++made);
        QDir().mkpath(folder);
        CommonFunUI::setDir(folder, kConvertedPathKey);
        UserDefaults::standard().setBool(false, kConvertSameAsSourceKey);
        UserDefaults::standard().setBool(false, KUDKeySpeedUpConvert);
        // The merge box's stored state starts at 1, so the 0 that the split test reads at its end
        // must come from its own trim.
        UserDefaults::standard().setInteger(1, KUDKeyTrimMergeCheckBtnState);
        page.view()->resize(1000, 650);
        page.view()->show();
        page.convertingViewCtrl()->setLoaderWindow(page.view());
    }

    QString folder;
    ConvertViewCtrl page;
};

// Takes the page from empty to one trimmed item: copy the clip, add it, wait for its row, choose
// MP4, then trim. Nothing is converted yet; convertAll() does that.
void runTrim(TrimPage& f, bool merge)
{
    const QString clip = LumivarFixtures::indexedClip(10.0);
    ASSERT_FALSE(clip.isEmpty());
    const QString source = TestHome::path() + QStringLiteral("/clips/trimroad%1.mp4").arg(merge ? 1 : 2);
    QDir().mkpath(TestHome::path() + QStringLiteral("/clips"));
    // QFile::copy does not overwrite, so a copy left from an earlier run has to go first.
    QFile::remove(source);
    ASSERT_TRUE(QFile::copy(clip, source));
    f.page.addFilesFromOtherModel({source});
    f.page.startShowView();
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    ASSERT_TRUE(TestWait::until([&] { return list->rows().size() == 1; }, 60000));
    list->formatSelectorDidSelectItem(kMP4FormatId);

    // Set by the last line of trimAway(), so it stays false if the window never came up or an
    // assertion there returned early.
    bool trimmed = false;
    // The handler must be registered before the click below, because the modal window is operated
    // while that click is still being handled. `trimmed` is captured by reference and checked as
    // soon as the click returns.
    ModalWait::whenShown<ModalRunDialog>(
        [merge, &trimmed](ModalRunDialog& window) { trimAway(window, merge, &trimmed); }, 20000);
    click(list->rows().first()->button(QStringLiteral("trim")));
    ASSERT_TRUE(trimmed);
}

void convertAll(TrimPage& f, int files)
{
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    click(f.page.converterAllBtn());
    ASSERT_TRUE(TestWait::until(
        [&] {
            // Before the conversion starts, the first two conditions may already hold, so the file
            // count keeps the wait from ending too early. In turn, a file can exist before it is
            // complete, which the first two cover.
            return !list->isConvertAllRuning() && !f.page.converterAllBtn()->isHidden() &&
                   QDir(f.folder).entryList(QDir::Files).size() == files;
        },
        240000));
}

} // namespace

TEST(TrimRoad, MergedSectionsConvertToOneFileWithTheMiddleCutOut)
{
    TrimPage f;
    runTrim(f, true);
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_TRUE(list->rows().first()->hasEdited());
    EXPECT_EQ(LumivarFixtures::sectionsText(*list->rows().first()->mediaItem()), (QStringList{"0+3", "6+4"}));
    convertAll(f, 1);
    const QString output = f.folder + QLatin1Char('/') + QDir(f.folder).entryList(QDir::Files).value(0);
    // The kept parts are 0 to 3 s and 6 to 10 s, so 3 + 4 = 7 s. The tolerance of 0.04 s is one
    // frame at 25 frames per second.
    EXPECT_NEAR(probedDuration(output), 7.0, 0.04);
    const QList<int> frames = frameIndices(output);
    ASSERT_GE(frames.size(), 76);
    // The first section holds 3 x 25 = 75 pictures, 0 to 74, and the last reads 74 % 32 = 10. The
    // next must be source picture 6 x 25 = 150, which reads 22; without the cut it would be 75 and
    // read 11.
    EXPECT_EQ(frames.at(74), 74 % 32);
    EXPECT_EQ(frames.at(75), 150 % 32);
}

TEST(TrimRoad, SplitSectionsBecomeTwoRowsOfThreeAndFourSeconds)
{
    TrimPage f;
    runTrim(f, false);
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    // Without merging, the two kept sections replace the single row by two, each converted to its
    // own file.
    ASSERT_EQ(list->rows().size(), 2);
    EXPECT_EQ(LumivarFixtures::sectionsText(*list->rows().at(0)->mediaItem()), QStringList{"0+3"});
    EXPECT_EQ(LumivarFixtures::sectionsText(*list->rows().at(1)->mediaItem()), QStringList{"6+4"});
    EXPECT_EQ(UserDefaults::standard().integerForKey(KUDKeyTrimMergeCheckBtnState), 0);
    convertAll(f, 2);
    QList<double> durations;
    QList<int> firstFrames;
    for (const QString& name : QDir(f.folder).entryList(QDir::Files, QDir::Name)) {
        const QString path = f.folder + QLatin1Char('/') + name;
        durations << probedDuration(path);
        // The default of -1 stands for a file with no decoded picture. It matches no expected
        // index, so the comparison below fails cleanly.
        firstFrames << frameIndices(path).value(0, -1);
    }
    // File names need not follow the order of the sections, so durations and first frames are
    // sorted before they are compared.
    std::sort(durations.begin(), durations.end());
    ASSERT_EQ(durations.size(), 2);
    EXPECT_NEAR(durations.at(0), 3.0, 0.04);
    EXPECT_NEAR(durations.at(1), 4.0, 0.04);
    std::sort(firstFrames.begin(), firstFrames.end());
    EXPECT_EQ(firstFrames, (QList<int>{0, 150 % 32}));
}
