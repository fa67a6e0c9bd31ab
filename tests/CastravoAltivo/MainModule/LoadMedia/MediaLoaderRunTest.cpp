/*
 * Drives MediaLoaderCtr sheets from runSheetForWindow to the delegate's end call, using media and
 * DVD fixtures, and checks the items delivered, the number of starts and ends, and the message
 * boxes left under the parent widget. The tests share process-wide state: the standard
 * UserDefaults and the one default QVMediaLoader. The fixture therefore sets the DVD defaults
 * before a test and waits for the loader to go back to state 0 after it. In a test the delegate is
 * set before the run starts, and items are read once waitForEnd has returned, because a run goes
 * on while the event loop turns.
 */
#include "LoadMediaTestSupport.h"
#include "QuestrelFixtures.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/LoadMedia/LoadDVDPreferencesWndCtrl.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Platform/UserDefaults.h"
#include "Questrel/QVMediaLoader.h"

#include "support/MediaFixtures.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds the widget that the sheets run on. Message boxes are looked up as its children, so a box
// with another parent would go unnoticed by boxTexts and closeBoxes.
class LoadMediaRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the preferences window turned off, a disc run goes ahead without waiting for a
        // click. Tests that change these defaults do not put them back, so they are set again here
        // for each test.
        UserDefaults::standard().setBool(false, KUDKeyShowLoadDVDPreferencesWindow);
        UserDefaults::standard().setBool(false, KUDKeyShowCommercialDVDWaringWindow);
        // 1 loads all titles of a disc and 0 the main one, as the disc cases below show.
        UserDefaults::standard().setInteger(1, KUDKeyConvertExportContent);
    }
    void TearDown() override
    {
        closeBoxes();
        // The loader is shared by the tests, so a load still going on here would hold up or
        // disturb the next one. This matters after the cancelled and destroyed sheets, whose work
        // may not have stopped when the test body returns.
        ASSERT_TRUE(TestWait::until([] { return QVMediaLoader::defaultMediaLoader().mediaLoadState() == 0; }));
    }
    void closeBoxes()
    {
        // findChildren returns a list of its own, and deleteLater leaves each box alive for now,
        // so the loop can go through the boxes while marking them.
        for (MGMessageBox* box : parent.findChildren<MGMessageBox*>()) {
            box->deleteLater();
        }
        QCoreApplication::processEvents();
    }
    // Gives the message text of each box under the parent, at any depth. An empty list means that
    // no message was shown, which is how the tests check for a silent run.
    QStringList boxTexts() const
    {
        QStringList out;
        for (MGMessageBox* box : parent.findChildren<MGMessageBox*>()) {
            out << box->messageField()->text();
        }
        return out;
    }
    // Sheets are locals of the test bodies, so they are destroyed before TearDown runs and before
    // this widget goes.
    QWidget parent;
};

} // namespace

// Follows one run of two files: one start, a running sheet in between, one end, and a hidden
// sheet. The label is read after the end and still says 1/2, since its last text was written with
// one file loaded and the second under way.
TEST_F(LoadMediaRun, FilesLoadWithProgressAndOneEnd)
{
    const QString movie = MediaFixtures::videoWithAudio();
    const QString sound = MediaFixtures::audioOnly();
    parent.resize(600, 400);
    parent.show();
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    sheet.runSheetForWindow(&parent, 0, QStringList{movie, sound});
    // The start is waited for rather than expected at once, because it may come after
    // runSheetForWindow has returned.
    ASSERT_TRUE(TestWait::until([&] { return delegate.starts == 1; }));
    EXPECT_TRUE(sheet.isRunning());
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.ends, 1);
    ASSERT_EQ(delegate.items().size(), 2);
    EXPECT_EQ(delegate.items()[0]->mediaPath(), movie);
    EXPECT_FALSE(sheet.window()->isVisible());
    // The counter reads loaded first, then the total.
    EXPECT_EQ(sheet.importTitleLabel()->text(), QStringLiteral("Loading files(1/2):"));
    // Window modality blocks the window the sheet belongs to, not the whole application.
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal);
}

TEST_F(LoadMediaRun, DvAndRealMediaLoadWithoutAWord)
{
    // The media libraries decode these: they load like any file, with no message.
    for (const QString& path :
         {MediaFixtures::dvClip(), MediaFixtures::dvInMovClip(), MediaFixtures::realMediaClip()}) {
        ASSERT_FALSE(path.isEmpty());
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        sheet.runSheetForWindow(&parent, 0, QStringList{path});
        ASSERT_TRUE(delegate.waitForEnd()) << qPrintable(path);
        ASSERT_EQ(delegate.items().size(), 1) << qPrintable(path);
        EXPECT_TRUE(delegate.items()[0]->hasVideo());
        // The check takes the loaded item, not the path, so it can run only after the items are
        // there.
        EXPECT_FALSE(MediaLoaderCtr::isRiskCode(*delegate.items()[0]));
        EXPECT_EQ(boxTexts(), QStringList()) << qPrintable(path);
        // Boxes pile up under the shared parent, so they are cleared to keep one clip's message
        // from being counted against the next clip.
        closeBoxes();
    }
}

TEST_F(LoadMediaRun, ASecondEntryIsRefusedAndTwoSheetsQueue)
{
    const QString movie = MediaFixtures::videoWithAudio();
    MediaLoaderCtr first;
    MediaLoaderCtr second;
    RecordingSheetDelegate one;
    RecordingSheetDelegate two;
    first.setDelegate(&one);
    second.setDelegate(&two);
    first.runSheetForWindow(&parent, 0, QStringList{movie});
    // A second call on a sheet that is already running must change nothing. It passes two files
    // where the first call passed one, so the item count tells which call was honoured: 1 item and
    // 1 end mean the first.
    first.runSheetForWindow(&parent, 0, QStringList{movie, movie});
    // This sheet has its own run on the same window and the same loader, so it has to wait its
    // turn and then end normally.
    second.runSheetForWindow(&parent, 0, QStringList{movie});
    ASSERT_TRUE(one.waitForEnd());
    ASSERT_TRUE(two.waitForEnd());
    EXPECT_EQ(one.ends, 1);
    EXPECT_EQ(two.ends, 1);
    EXPECT_EQ(one.items().size(), 1);
    EXPECT_EQ(two.items().size(), 1);
}

TEST_F(LoadMediaRun, CancelAndADestroyedSheetEachEndTheirRun)
{
    QStringList many;
    // The list is long so that the click on Cancel lands while files are still left to load.
    for (int i = 0; i < 30; ++i) {
        many << MediaFixtures::videoWithAudio();
    }
    parent.show();
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    sheet.runSheetForWindow(&parent, 0, many);
    // The click needs a visible window, so the test waits for the sheet to appear and does not
    // rely on the start alone.
    ASSERT_TRUE(TestWait::until([&] { return sheet.window()->isVisible(); }));
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.ends, 1);
    // A cancelled run still reports its end, with whatever was loaded by then. Fewer than 30 items
    // show that it stopped partway, and the empty box list shows that the skipped files are not
    // reported as failed.
    EXPECT_LT(delegate.items().size(), 30);
    EXPECT_TRUE(boxTexts().isEmpty()) << qPrintable(boxTexts().join('|'));

    // A sheet that goes mid-run withdraws its request; the next one still runs.
    RecordingSheetDelegate gone;
    // Held by pointer so the sheet can be destroyed in the middle of its run while its delegate, a
    // local declared before it, stays alive.
    auto doomed = std::make_unique<MediaLoaderCtr>();
    doomed->setDelegate(&gone);
    doomed->runSheetForWindow(&parent, 0, many);
    // Destroying the sheet before its start would test a waiting request; after the start, it
    // tests one that the loader is working on.
    ASSERT_TRUE(TestWait::until([&] { return gone.starts == 1; }));
    doomed.reset();
    MediaLoaderCtr next;
    RecordingSheetDelegate after;
    next.setDelegate(&after);
    next.runSheetForWindow(&parent, 0, QStringList{many.first()});
    ASSERT_TRUE(after.waitForEnd());
    EXPECT_EQ(after.items().size(), 1);
    // Checked after the next run has ended, so a late end call from the destroyed sheet would have
    // had time to arrive.
    EXPECT_EQ(gone.ends, 0);
}

TEST_F(LoadMediaRun, ARefusedRunStillEnds)
{
    // Someone outside the queue holds the loader, so the queue waits and then starts.
    const QString movie = MediaFixtures::videoWithAudio();
    // Overrides nothing, so the outside load goes by without the test reacting to it.
    class Quiet : public QVMediaLoaderDelegate {};
    Quiet quiet;
    // Calls the loader directly, past the sheets' queue. The true result proves that the loader
    // took the files and is busy when the sheet asks for it.
    ASSERT_TRUE(QVMediaLoader::defaultMediaLoader().loadFiles({movie}, 0, &quiet));
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    sheet.runSheetForWindow(&parent, 0, QStringList{movie});
    // The sheet gets its end and its one item although the loader was taken when it asked, so
    // waiting must neither drop the request nor end it early.
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_EQ(delegate.items().size(), 1);
}

TEST_F(LoadMediaRun, DiscFolderAndImageLoadIntoTitles)
{
    const QString folder = QuestrelFixtures::longTitlesDvdFolder();
    const QString image = QuestrelFixtures::longTitlesDvdImage();
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_FALSE(image.isEmpty());
    // One disc load: the stored export setting, the run's type and the number of items expected.
    // The folder with setting 0 gives 1 title and with setting 1 gives 2, while type 9 gives 1
    // item even though the setting is 1.
    struct Case {
        QString path;
        int exportContent;
        int32_t type;
        int titles;
    };
    // All titles, or the main one only; type 9 makes the disc one item.
    const Case cases[] = {{folder, 1, 0, 2}, {folder, 0, 0, 1}, {image, 1, 0, 2}, {image, 0, 0, 1}, {folder, 1, 9, 1}};
    for (const Case& c : cases) {
        // Has to be stored before the run starts, since the sheet gets the setting from the
        // defaults and not as an argument.
        UserDefaults::standard().setInteger(c.exportContent, KUDKeyConvertExportContent);
        MediaLoaderCtr sheet;
        RecordingSheetDelegate delegate;
        sheet.setDelegate(&delegate);
        // The spy is attached before the run so that an early signal is not missed.
        QSignalSpy region(&sheet, &MediaLoaderCtr::regionToolFinished);
        sheet.runSheetForWindow(&parent, c.type, QStringList{c.path});
        ASSERT_TRUE(delegate.waitForEnd()) << qPrintable(c.path);
        EXPECT_EQ(delegate.ends, 1);
        const auto items = delegate.items();
        // A fatal check, because items[0] is read right after it and an empty list would crash the
        // test.
        ASSERT_EQ(items.size(), c.titles) << qPrintable(c.path) << " " << c.exportContent;
        EXPECT_TRUE(items[0]->isDVDTitle());
        if (c.type == 9) {
            // The disc as one item, named after it.
            EXPECT_EQ(items[0]->mediaPath(), folder);
            EXPECT_EQ(items[0]->displayName(), QStringLiteral("LONGDVD"));
        } else {
            // The tolerance allows for a title that does not come out at exactly 4 seconds: 3.7 to
            // 4.3 pass.
            EXPECT_NEAR(items[0]->length(), 4.0, 0.3);
        }
        // The region tool read the disc; its answer names both masks.
        ASSERT_EQ(region.size(), 1);
        // Argument 1 of the signal carries the tool's text; argument 0 is the disc path, as the
        // preferences test checks.
        EXPECT_TRUE(region[0][1].toString().contains(QLatin1String("discRegion")))
            << qPrintable(region[0][1].toString());
    }
}

TEST_F(LoadMediaRun, TitleSetFilesLoadTheirTitlesOnceAndTheDiscItsFilter)
{
    // Title set 1 holds the 4 s title, title set 2 the 3.5 s one; the same disc in lower case.
    const QString upper = QuestrelFixtures::twoTitleSetDvdFolder();
    // The lower-case copy must be recognised and give the same titles on a file system where case
    // matters.
    const QString lower = QuestrelFixtures::lowerCaseTwoTitleSetDvdFolder();
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_FALSE(lower.isEmpty());
    struct Case {
        QStringList names; // in VIDEO_TS; empty: the disc folder itself
        int exportContent; // 0 main movie only, 1 all
        QList<double> lengths;
    };
    // Naming a title set's file picks that set even when the setting is 0: VTS_02_1.VOB gives 3.5,
    // not the main 4.0. The IFO, VOB and BUP of set 2 together give one 3.5, and VTS_01_0.IFO
    // beside VIDEO_TS.IFO does not give 4.0 twice. VIDEO_TS.IFO behaves like the disc folder, so
    // the setting filters it: 0 gives 4.0, 1 gives both.
    const Case cases[] = {
        {{"VTS_01_1.VOB", "VTS_02_1.VOB"}, 1, {4.0, 3.5}},
        {{"VTS_02_1.VOB"}, 0, {3.5}},
        {{"VTS_02_1.VOB"}, 1, {3.5}},
        {{"VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_0.BUP"}, 1, {3.5}},
        {{"VTS_01_0.IFO", "VIDEO_TS.IFO"}, 1, {4.0, 3.5}},
        {{"VIDEO_TS.IFO"}, 0, {4.0}},
        {{"VIDEO_TS.IFO"}, 1, {4.0, 3.5}},
        {{}, 0, {4.0}},
        {{}, 1, {4.0, 3.5}},
    };
    for (const QString& disc : {upper, lower}) {
        const bool lowerCase = disc == lower;
        const QString videoTS = disc + (lowerCase ? QStringLiteral("/video_ts/") : QStringLiteral("/VIDEO_TS/"));
        EXPECT_TRUE(IsDVDFolder(disc)) << qPrintable(disc);
        EXPECT_TRUE(MediaLoaderCtr::isShouldAcceptDragWithType(0, QStringList{disc})) << qPrintable(disc);
        for (const Case& c : cases) {
            QStringList paths;
            for (const QString& name : c.names) {
                paths << videoTS + (lowerCase ? name.toLower() : name);
            }
            // A case without names stands for dropping the disc folder itself.
            if (paths.isEmpty()) {
                paths << disc;
            }
            UserDefaults::standard().setInteger(c.exportContent, KUDKeyConvertExportContent);
            MediaLoaderCtr sheet;
            RecordingSheetDelegate delegate;
            sheet.setDelegate(&delegate);
            sheet.runSheetForWindow(&parent, 0, paths);
            ASSERT_TRUE(delegate.waitForEnd()) << qPrintable(paths.join(QLatin1Char(' ')));
            QList<double> lengths;
            for (const auto& item : delegate.items()) {
                // Rounds to the nearest half second so that the lists can be compared exactly: 3.6
                // becomes 7.2, then 7, then 3.5. The comparison also checks the order of the
                // titles.
                lengths << std::round(item->length() * 2.0) / 2.0;
            }
            EXPECT_EQ(lengths, c.lengths) << qPrintable(paths.join(QLatin1Char(' '))) << " " << c.exportContent;
            closeBoxes();
        }
    }
}

TEST_F(LoadMediaRun, LoadInThePreferencesStartsTheRegionToolThenTheDisc)
{
    // Turns on the window that SetUp switched off, so this run stops and waits for the user's
    // choice.
    UserDefaults::standard().setBool(true, KUDKeyShowLoadDVDPreferencesWindow);
    UserDefaults::standard().setInteger(1, KUDKeyConvertExportContent);
    parent.show();
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    QSignalSpy region(&sheet, &MediaLoaderCtr::regionToolFinished);
    sheet.runSheetForWindow(&parent, 0, QStringList{QuestrelFixtures::longTitlesDvdFolder()});
    LoadDVDPreferencesWndCtrl* prefs = sheet.loadDVDPreferences();
    ASSERT_TRUE(prefs);
    ASSERT_TRUE(TestWait::until([&] { return prefs->isVisible(); }));
    // The stored 1 selects "All Movies"; the box starts off.
    EXPECT_EQ(prefs->radioCell(1)->state(), 1);
    EXPECT_EQ(prefs->radioCell(0)->state(), 0);
    EXPECT_EQ(prefs->chkShowWindowAlways()->state(), 0);
    // Picks the other radio button, so the stored value has to change from 1 to 0 and a save that
    // did nothing would show.
    QTest::mouseClick(prefs->radioCell(0), Qt::LeftButton);
    QTest::mouseClick(prefs->chkShowWindowAlways(), Qt::LeftButton);
    // The region tool must not run while the user is still choosing; it starts with the click on
    // Load.
    EXPECT_TRUE(region.isEmpty());
    QTest::mouseClick(prefs->btnLoad(), Qt::LeftButton);
    // Load hides the window and stores both choices before the click returns. The check box is
    // stored inverted: ticked, it writes false to the key that shows the window.
    EXPECT_FALSE(prefs->isVisible());
    EXPECT_EQ(UserDefaults::standard().integerForKey(KUDKeyConvertExportContent), 0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(KUDKeyShowLoadDVDPreferencesWindow));
    ASSERT_TRUE(TestWait::until([&] { return region.size() == 1; }, 30000));
    EXPECT_EQ(region[0][0].toString(), QuestrelFixtures::longTitlesDvdFolder());
    // The order is region tool first, then the loader: when the tool's answer arrives, no load has
    // started yet.
    EXPECT_EQ(delegate.starts, 0);
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.starts, 1);
    // One item instead of two, because the choice just stored keeps the main title alone.
    EXPECT_EQ(delegate.items().size(), 1);

    // Escape in the sheet ends the run once with nothing.
    UserDefaults::standard().setBool(true, KUDKeyShowLoadDVDPreferencesWindow);
    // A new delegate starts its counts at zero while the sheet is reused. The default had to be
    // set to true again above, since the ticked box had turned the window off.
    RecordingSheetDelegate dismissed;
    sheet.setDelegate(&dismissed);
    sheet.runSheetForWindow(&parent, 0, QStringList{QuestrelFixtures::longTitlesDvdFolder()});
    // Waits on the pointer from the first run, so the sheet is expected to show the same
    // preferences window again.
    ASSERT_TRUE(TestWait::until([&] { return prefs->isVisible(); }));
    QTest::keyClick(prefs, Qt::Key_Escape);
    ASSERT_TRUE(dismissed.waitForEnd(5000));
    EXPECT_EQ(dismissed.ends, 1);
    EXPECT_TRUE(dismissed.result.isEmpty());
}

TEST_F(LoadMediaRun, FailedFilesAreListedOnce)
{
    const QString folder = freshFolder(QStringLiteral("broken"));
    QStringList broken;
    for (int i = 0; i < 3; ++i) {
        // The name says mp4 but the content is one repeated byte, so the file gets past sorting by
        // extension and fails when it is loaded.
        broken << touch(folder + QStringLiteral("/broken%1.mp4").arg(i), QByteArray(2000, '\x07'));
    }
    MediaLoaderCtr sheet;
    RecordingSheetDelegate delegate;
    sheet.setDelegate(&delegate);
    // The good file comes last, so it also shows that three failures in a row do not stop the run.
    sheet.runSheetForWindow(&parent, 0, broken + QStringList{MediaFixtures::videoOnly()});
    ASSERT_TRUE(delegate.waitForEnd());
    EXPECT_EQ(delegate.items().size(), 1);
    const QStringList texts = boxTexts();
    // One box for the whole run, not one per failed file. It lists bare file names in the order
    // they were passed.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QStringLiteral("Loading completed. 3 files failed to load! The failed files are:\r\n"
                                       "broken0.mp4\r\nbroken1.mp4\r\nbroken2.mp4"));
    MGMessageBox* box = parent.findChild<MGMessageBox*>();
    // The box grows by 17 for each listed file on top of 180, so three files give a height of 231.
    EXPECT_EQ(box->size(), QSize(600, 17 * 3 + 180));
}
