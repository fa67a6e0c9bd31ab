/*
 * Runs the whole GIF maker window from choosing files to the finished GIF, with the open and save
 * panels replaced by callbacks that return toOpen and toSave. A test sets those answers, clicks
 * Add or Create, and waits for photosDidLoad or generationDidEnd, because loading and making a GIF
 * both go on after the click. The GIFs are then read back frame by frame. Default names draw on a
 * counter shared by the whole process, so expected numbers depend on what has already run in it.
 */
#include "MainModule/ToolBox/GIFMaker/VazIzuveWindowCtrl.h"

#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/GlobalDefine/AppPathConfiger.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/GIFMaker/PhotoOrientationHelper.h"
#include "MainModule/ToolBox/GIFMaker/VideoMakerViewCtrl.h"

#include "GifMakerTestSupport.h"

#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"
#include "support/FakeFileManager.h"
#include "support/FullFileSystem.h"
#include "support/GifProbe.h"
#include "support/ModalWait.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace GifMakerTestSupport;

namespace {

// The window with its panels answered by the test.
struct GifWindow : ::testing::Test {
    void SetUp() override
    {
        // Stored settings outlive a window, so the delay and the proportion choice are put back to
        // their defaults before each test.
        UserDefaults::standard().removeObject(GifMakerConstants::kVAZIzuveDelayTime);
        UserDefaults::standard().removeObject(GifMakerConstants::kVAZIzuveKeepPhotoProportion);
        out = QDir(folder.path()).filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        AppPathConfiger::setGifPhotoExportPath(out);
        // The answer is read when the panel is asked for, not here, so a test only has to set
        // toOpen before it clicks. What the window passed in is kept for later checks.
        window.setOpenPanel([this](QWidget*, const QString& start, const QStringList& exts, bool multiple) {
            openedAt << start;
            openedExtensions = exts;
            openedMultiple = multiple;
            return toOpen;
        });
        // An empty toSave acts as a cancelled panel.
        window.setSavePanel([this](QWidget*, const QString& start, const QString& proposed) {
            savedAt << start;
            proposals << proposed;
            return toSave;
        });
        window.show();
    }
    QString photo(const QString& name, const QColor& colour, const QSize& size = {320, 240})
    {
        const QString path = QDir(folder.path()).filePath(name);
        // The content is JPEG even when the name ends in .png, since saveJpeg goes by its own
        // format and not by the name.
        EXPECT_TRUE(saveJpeg(halves(size, colour, colour), path));
        return path;
    }
    void click(QAbstractButton* button)
    {
        // A failed ASSERT leaves only this helper; the test itself goes on without the click.
        ASSERT_TRUE(button->isEnabled()) << qPrintable(button->text());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Adds `paths` through Add on the photos tab; answers how many the tab took.
    int addPhotos(const QStringList& paths)
    {
        if (window.seleteTabType() != VazIzuveWindowCtrl::PhotosTab) {
            click(window.photosTabButton());
        }
        // Listens before the click, so a signal sent while the click is still being handled is not
        // missed.
        QSignalSpy loaded(&window, &VazIzuveWindowCtrl::photosDidLoad);
        toOpen = paths;
        const int before = window.photoMaker()->count();
        click(window.addButton());
        // When the tab takes no photo because it is full, no load starts and no signal comes;
        // waiting then would only run into the 30 seconds.
        if (window.isLoading()) {
            EXPECT_TRUE(loaded.wait(30000));
        }
        return window.photoMaker()->count() - before;
    }
    // Creates a GIF saved as `path`; answers the result and records the progress.
    int create(const QString& path)
    {
        toSave = path;
        // In place before the click for the same reason as in addPhotos.
        QSignalSpy ended(&window, &VazIzuveWindowCtrl::generationDidEnd);
        QObject::connect(&window, &VazIzuveWindowCtrl::progressDidChange, &window,
                         [this](double value, const QString&) { progress << int(value); });
        click(window.createButton());
        // The click returns while the work is still going on: not finished yet, and the overlay
        // covers the window.
        EXPECT_FALSE(window.isCreateFinish());
        EXPECT_TRUE(window.overlayView()->isVisible());
        EXPECT_TRUE(ended.wait(120000));
        // -99 stands for a signal that never came, so it cannot be taken for one of the result
        // codes the tests expect.
        return ended.isEmpty() ? -99 : ended.first().first().toInt();
    }

    // Declared before the window and so destroyed after it: the files are there as long as the
    // window is.
    QTemporaryDir folder;
    QString out;
    VazIzuveWindowCtrl window;
    QStringList toOpen;
    QString toSave;
    QStringList openedAt;
    QStringList openedExtensions;
    bool openedMultiple = false;
    QStringList savedAt;
    QStringList proposals;
    QList<int> progress;
};

TEST(VazIzuveWindowRename, FreeNamesCountUpFromOneForTheWholeProcess)
{
    QTemporaryDir folder;
    const QString made = QDir(folder.path()).filePath(QStringLiteral("new/sub"));
    // Only the stem, the extension and the counter make the name, and a missing folder is created
    // on the way. The number 1 holds only if nothing in this process has asked for a name before.
    EXPECT_EQ(VazIzuveWindowCtrl::renamePath(made, QStringLiteral("Castravo.GIF")), made + "/Castravo_000001.GIF");
    EXPECT_TRUE(QFileInfo(made).isDir());
    // Occupies number 3, so the counter has to step over it.
    QFile(made + "/Castravo_000003.GIF").open(QIODevice::WriteOnly);
    EXPECT_EQ(VazIzuveWindowCtrl::renamePath(made, QStringLiteral("Castravo.GIF")), made + "/Castravo_000002.GIF");
    // Number 2 was handed out but never made into a file, and still it is not given again. 3
    // exists on disk, so 4 follows.
    EXPECT_EQ(VazIzuveWindowCtrl::renamePath(made, QStringLiteral("Castravo.GIF")), made + "/Castravo_000004.GIF");
    // Another folder and another name do not start a new count.
    EXPECT_EQ(VazIzuveWindowCtrl::renamePath(folder.path(), QStringLiteral("b.png")), folder.path() + "/b_000005.png");
}

TEST(VazIzuveWindowPlacement, BothCentringRules)
{
    // Half of the spare room is added to the corner: 100 + (1000 - 720) / 2 = 240 and 50 + (800 -
    // 545) / 2 = 177, rounded down from 177.5.
    EXPECT_EQ(VazIzuveWindowCtrl::centredOrigin(QRect(100, 50, 1000, 800), QSize(720, 545)), QPoint(240, 177));
    // A single spare pixel halves to 0, so the corner stays where it is.
    EXPECT_EQ(VazIzuveWindowCtrl::centredOrigin(QRect(100, 50, 721, 546), QSize(720, 545)), QPoint(100, 50));

    // An empty rectangle: runModalWithRect puts the window's centre at its origin, runModal
    // centres it on the screen.
    for (const bool withRect : {true, false}) {
        SCOPED_TRACE(withRect);
        VazIzuveWindowCtrl window;
        QPoint shownAt;
        // Arranged beforehand, because the modal call below returns only once the window has been
        // closed. The position is taken while the window is still shown.
        ModalWait::whenShown<VazIzuveWindowCtrl>([&](VazIzuveWindowCtrl& shown) {
            shownAt = shown.frameGeometry().topLeft();
            shown.close();
        });
        if (withRect) {
            EXPECT_EQ(window.runModalWithRect(QRect()), 0);
            // With its centre at the origin, the window's corner lies half its width and height to
            // the negative side; 4 pixels are allowed for rounding and the frame.
            EXPECT_NEAR(shownAt.x(), -window.width() / 2, 4);
            EXPECT_NEAR(shownAt.y(), -window.height() / 2, 4);
        } else {
            EXPECT_EQ(window.runModal(QRect()), 0);
            const QRect screen = window.screen()->availableGeometry();
            EXPECT_NEAR(shownAt.x() + window.width() / 2, screen.center().x(), 4)
                << shownAt.x() << " " << screen.x() << "+" << screen.width();
        }
        EXPECT_EQ(window.seleteTabType(), VazIzuveWindowCtrl::VideoTab);
        window.dispose();
    }
}

TEST_F(GifWindow, OpensOnTheVideoTabWithCreateDisabledAndAddTakesOneVideo)
{
    EXPECT_EQ(window.seleteTabType(), VazIzuveWindowCtrl::VideoTab);
    EXPECT_EQ(window.tabIndicator()->optionIndex(), 0u);
    EXPECT_FALSE(window.createButton()->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("GIF Maker"));
    toOpen = {QDir(folder.path()).filePath(QStringLiteral("broken.mp4"))};
    // An empty file with a video's name: it can be chosen but not loaded, so Create has to stay
    // disabled.
    QFile(toOpen.first()).open(QIODevice::WriteOnly);
    click(window.addButton());
    EXPECT_EQ(openedExtensions, (QStringList{"mov", "mp4", "m4v", "3gp", "3gp2", "mpeg", "avi"}));
    EXPECT_FALSE(openedMultiple);
    EXPECT_EQ(openedAt.first(), AppPathConfiger::picturesFolder());
    EXPECT_FALSE(window.createButton()->isEnabled());
    // The folder is remembered even though the video was refused, and the next panel starts there.
    EXPECT_EQ(window.photoOpenPath(), folder.path());
    EXPECT_EQ(AppPathConfiger::gifPhotoImportPath(), folder.path());

    toOpen = {clip({160, 120}, 1.0)};
    click(window.addButton());
    EXPECT_EQ(openedAt.last(), folder.path());
    EXPECT_TRUE(window.createButton()->isEnabled());
    // Photos tab: nothing yet to make a GIF of; back on the video tab the clip is still there.
    click(window.photosTabButton());
    EXPECT_EQ(window.tabIndicator()->optionIndex(), 1u);
    EXPECT_FALSE(window.createButton()->isEnabled());
    // Leaving the tab stops its preview, though the clip itself is kept.
    EXPECT_FALSE(window.videoMaker()->isPreviewing());
    click(window.videoTabButton());
    EXPECT_TRUE(window.createButton()->isEnabled());
}

TEST_F(GifWindow, AVideoGifRevealedInTheFileManagerHasTwelveQuarterSecondFrames)
{
    // The reveal goes over the session bus. A bus of the test's own with a fake file manager on it
    // must stand before Create is clicked, so that the call arrives here and not at the desktop.
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    bus.makeSessionBus();
    FakeFileManager fake;
    ASSERT_TRUE(fake.serveOn(bus));

    toOpen = {clip({1280, 720}, 3.0)};
    click(window.addButton());
    ASSERT_TRUE(window.createButton()->isEnabled());
    const QString gif = QDir(out).filePath(QStringLiteral("clip.gif"));
    EXPECT_EQ(create(gif), 0);
    EXPECT_EQ(proposals.first(), CommonFunUI::bundleDisplayName() + QStringLiteral("_000001.GIF"));
    EXPECT_EQ(savedAt.first(), out);
    EXPECT_EQ(window.progressText(), QStringLiteral("Operation completed!"));
    // The exact sequence for twelve frames, so an extra, missing or repeated report fails the
    // test.
    EXPECT_EQ(progress, (QList<int>{5, 7, 8, 9, 10, 11, 12, 100}));
    // The call to the file manager may arrive after the run has ended, so it is polled.
    ASSERT_TRUE(TestWait::until([&] { return !fake.shown.isEmpty(); }));
    EXPECT_EQ(fake.shown.first(), QStringList{QUrl::fromLocalFile(gif).toString(QUrl::FullyEncoded)});

    const QList<GifProbe::Frame> frames = GifProbe::frames(gif);
    // Three seconds at a quarter second a frame make 12. The width 1280 comes down to 500, and 720
    // × 500 / 1280 = 281.25 gives the height 281.
    ASSERT_EQ(frames.size(), 12);
    for (const GifProbe::Frame& frame : frames) {
        EXPECT_EQ(frame.width, 500);
        EXPECT_EQ(frame.height, 281);
        EXPECT_NEAR(frame.seconds, 0.25, 1e-6);
    }
    // Nothing of the run stays in the private folder but this window's own.
    const QStringList runs = QDir(AppPaths::privateRuntimeDir()).entryList({QStringLiteral("makegif-*")}, QDir::Dirs);
    EXPECT_TRUE(runs.isEmpty()) << qPrintable(runs.join(' '));
    // The result stands a second, then the window is usable again.
    QSignalSpy detached(&window, &VazIzuveWindowCtrl::progressWindowDidDetach);
    // Finished and still covered: the run is over, but the overlay keeps the result in view until
    // the detach signal.
    EXPECT_TRUE(window.isCreateFinish());
    EXPECT_TRUE(window.overlayView()->isVisible());
    ASSERT_TRUE(detached.wait(3000));
    EXPECT_FALSE(window.overlayView()->isVisible());
    EXPECT_TRUE(window.createButton()->isEnabled());
}

TEST_F(GifWindow, FivePhotosOneTurnedTwoOfOneNameMakeFiveEqualFrames)
{
    // 300 milliseconds, which must come back as 0.3 seconds in each frame below.
    UserDefaults::standard().setInteger(300, GifMakerConstants::kVAZIzuveDelayTime);
    QDir(folder.path()).mkpath("a");
    QDir(folder.path()).mkpath("b");
    const QString turned = QDir(folder.path()).filePath(QStringLiteral("turned.jpg"));
    ASSERT_TRUE(saveJpeg(halves({200, 100}, Qt::red, Qt::blue), turned, 6));
    // The first photo fixes the frame at 500 × 375. The rest bring a turned one, two of the same
    // name in different folders, and a tall one that has to be enlarged and cropped.
    const QStringList photos = {photo("first.jpg", Qt::green, {640, 480}), turned, photo("a/same.jpg", Qt::red),
                                photo("b/same.jpg", Qt::blue), photo("last.png", Qt::yellow, {100, 300})};
    EXPECT_EQ(addPhotos(photos), 5);
    EXPECT_EQ(openedExtensions, (QStringList{"jpg", "jpeg", "png", "bmp", "tif", "tiff", "gif", "psd"}));
    EXPECT_TRUE(openedMultiple);
    EXPECT_EQ(PhotoOrientationHelper::specifySize(), QSizeF(500, 375));
    // The two photos named alike stay two frames of their own.
    const QStringList frames = window.photoMaker()->getGifArray();
    ASSERT_EQ(frames.size(), 5);
    // A set drops repeats, so 5 means that no two photos share a frame file.
    EXPECT_EQ(QSet<QString>(frames.begin(), frames.end()).size(), 5);
    EXPECT_TRUE(near(averageColor(QImage(frames[2]), QRect(200, 150, 100, 80)), Qt::red));
    EXPECT_TRUE(near(averageColor(QImage(frames[3]), QRect(200, 150, 100, 80)), Qt::blue));
    EXPECT_TRUE(frames[0].startsWith(window.sessionFolder()));

    const QString gif = QDir(out).filePath(QStringLiteral("photos.GIF"));
    EXPECT_EQ(create(gif), 0);
    const QList<GifProbe::Frame> probed = GifProbe::frames(gif);
    ASSERT_EQ(probed.size(), 5);
    for (const GifProbe::Frame& frame : probed) {
        EXPECT_EQ(QSize(frame.width, frame.height), QSize(500, 375));
        EXPECT_NEAR(frame.seconds, 0.3, 1e-6);
    }
    // In a GIF, a loop count of 0 means that it repeats without end.
    EXPECT_EQ(GifProbe::loopCount(gif), 0);
}

TEST_F(GifWindow, AddTakesNoMoreThanTwentyPhotos)
{
    QStringList many;
    for (int i = 0; i < 30; ++i) {
        many << photo(QStringLiteral("p%1.jpg").arg(i), QColor::fromHsv(i * 12, 200, 200), {64, 48});
    }
    EXPECT_EQ(addPhotos(many.mid(0, 15)), 15);
    // All 30 are offered, but with 15 already in there is room for 5 up to the limit of 20. Photos
    // are taken in the order chosen, so the last one is p4.jpg.
    EXPECT_EQ(addPhotos(many), 5);
    EXPECT_EQ(window.photoMaker()->getGifArray().size(), 20);
    EXPECT_TRUE(QFileInfo(window.photoMaker()->getGifArray().last()).fileName().endsWith("p4.jpg"));
    // Full: the choice only moves the start folder.
    QDir(folder.path()).mkpath("elsewhere");
    EXPECT_EQ(addPhotos({photo("elsewhere/x.jpg", Qt::red)}), 0);
    // No load was started, which is why addPhotos did not wait for its signal.
    EXPECT_FALSE(window.isLoading());
    EXPECT_EQ(window.photoOpenPath(), QDir(folder.path()).filePath("elsewhere"));
    EXPECT_TRUE(window.createButton()->isEnabled());
}

TEST_F(GifWindow, AnUnreadablePhotoIsLeftOutAndTheBusyLookEnds)
{
    QFile text(QDir(folder.path()).filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    EXPECT_EQ(addPhotos({text.fileName()}), 0);
    // A load that yields nothing still has to end: the busy view goes and Add works again.
    EXPECT_FALSE(window.loadingView()->isVisible());
    EXPECT_TRUE(window.addButton()->isEnabled());
    EXPECT_FALSE(window.createButton()->isEnabled());
    // One bad file does not hold up the others chosen with it.
    EXPECT_EQ(addPhotos({text.fileName(), photo("ok.jpg", Qt::green)}), 1);
    EXPECT_TRUE(window.createButton()->isEnabled());
}

TEST_F(GifWindow, ANameWithoutTheGifExtensionGetsAFreshDefaultName)
{
    ASSERT_EQ(addPhotos({photo("one.jpg", Qt::red), photo("two.jpg", Qt::blue)}), 2);
    const QString typed = QDir(out).filePath(QStringLiteral("holiday.png"));
    EXPECT_EQ(create(typed), 0);
    // Nothing may be written under the typed name; the default name replaces it whole, not just
    // its extension.
    EXPECT_FALSE(QFileInfo::exists(typed));
    // The proposal took 000001; the fresh name is the next free number.
    const QString expected = QDir(out).filePath(CommonFunUI::bundleDisplayName() + QStringLiteral("_000002.GIF"));
    EXPECT_EQ(window.gifNamePath(), expected);
    EXPECT_EQ(GifProbe::frames(expected).size(), 2);
    // The next proposal goes on from there.
    QSignalSpy detached(&window, &VazIzuveWindowCtrl::progressWindowDidDetach);
    // The overlay has to be gone before Create can be used again.
    ASSERT_TRUE(detached.wait(3000));
    // An empty answer cancels the save panel, yet the proposal has already drawn number 3.
    toSave.clear();
    click(window.createButton());
    EXPECT_EQ(proposals.last(), CommonFunUI::bundleDisplayName() + QStringLiteral("_000003.GIF"));
    EXPECT_TRUE(window.isCreateFinish()); // cancelled
}

TEST_F(GifWindow, AFailedRunIsAFailureEvenWithAFileAtThePath)
{
    ASSERT_EQ(addPhotos({photo("one.jpg", Qt::red)}), 1);
    // Something stands at the path that cannot be replaced by a file.
    const QString blocked = QDir(out).filePath(QStringLiteral("old.gif"));
    // A folder, which a finished GIF cannot replace.
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_EQ(create(blocked), -3);
    EXPECT_EQ(window.progressText(), QStringLiteral("Create Failed."));
    EXPECT_TRUE(QFileInfo(blocked).isDir());

    // A missing tool fails the same way, and the result holds three seconds.
    QSignalSpy detached(&window, &VazIzuveWindowCtrl::progressWindowDidDetach);
    // The first result must have left the window before a second run can start. The same spy
    // serves again below.
    ASSERT_TRUE(detached.wait(5000));
    window.setToolPath(QDir(folder.path()).filePath(QStringLiteral("no-such-tool")));
    progress.clear();
    QElapsedTimer held;
    EXPECT_EQ(create(QDir(out).filePath(QStringLiteral("new.gif"))), -3);
    // The clock starts just after the result has arrived, so 2500 ms leaves half a second of slack
    // against the three seconds.
    held.start();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("new.gif"))));
    ASSERT_TRUE(detached.wait(5000));
    EXPECT_GE(held.elapsed(), 2500);
}

TEST_F(GifWindow, AJobFileThatCannotBeWrittenShowsFiveSevenThenTheFailure)
{
    FullFileSystem disk;
    // The test needs a mounted file system that it can fill; where there is none it is skipped,
    // not failed.
    if (!disk.isMounted()) {
        GTEST_SKIP() << qPrintable(disk.reason());
    }
    ASSERT_EQ(addPhotos({photo("one.jpg", Qt::red)}), 1);
    // A runtime directory has to belong to its user alone, hence 0700 before the variable points
    // to it.
    ASSERT_EQ(::chmod(QFile::encodeName(disk.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(disk.path()));
    ASSERT_EQ(AppPaths::privateRuntimeDir(), disk.path());
    // Filled only now, after the photo has been loaded and the folder accepted, so that writing
    // the job file is the step that fails.
    ASSERT_TRUE(disk.fill());
    // -1 marks the job file; a run whose tool or target fails gives -3 instead.
    EXPECT_EQ(create(QDir(out).filePath(QStringLiteral("x.gif"))), -1);
    EXPECT_EQ(progress, (QList<int>{5, 7, 100}));
    EXPECT_EQ(window.progressText(), QStringLiteral("Create Failed."));
    // The variable holds for the whole process, and later tests need the usual directory back.
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(GifWindow, ClosingIsRefusedWhileAGifIsMade)
{
    ASSERT_EQ(addPhotos({photo("one.jpg", Qt::red)}), 1);
    // A writer that takes its time, then fails.
    const QString slow = QDir(folder.path()).filePath(QStringLiteral("slow-tool"));
    // Two seconds leave time to press Escape during the run; the exit code 1 then ends it as a
    // failure.
    TestHome::writeFile(slow, "#!/bin/sh\nsleep 2\nexit 1\n");
    // The script has to be executable to be started as the tool.
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window.setToolPath(slow);
    toSave = QDir(out).filePath(QStringLiteral("slow.gif"));
    QSignalSpy ended(&window, &VazIzuveWindowCtrl::generationDidEnd);
    // Clicked directly, because create() would wait until the run is over.
    click(window.createButton());
    QString warned;
    // Set up before the key is sent: the warning is modal, so keyClick does not return until
    // someone has answered the box.
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        warned = box.messageField()->text();
        QTest::mouseClick(box.defaultButton(), Qt::LeftButton, {}, box.defaultButton()->rect().center());
    });
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(warned, QStringLiteral("Transferring GIF images to device, please wait..."));
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(ended.wait(30000));
    // Finishing: closing is allowed again.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
