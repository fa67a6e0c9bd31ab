/*
 * Drives the effect pane with clicks, keys and menu picks, and checks both the stored effect
 * record and the picture drawn. The EffectListTest cases cover the list behind the pane: reading
 * it from XML, the built thumbnails, the tool that renders them and a pane with its own list. The
 * EffectPaneTest cases open the whole edit window through run, whose modal loop calls back into
 * the test body once playback is paused. Inside that body an answer to a message box has to be
 * queued before the click that opens the box, and settled has to return before the picture is
 * compared.
 */
#include "MainModule/Edit/Effect/EffectViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "support/LumivarFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Menvoy/CMMenu.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEffectTable.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// These have to equal the identifiers that the built effect list gives to the captions "Negative"
// and "Gray", because the tests click by caption and then compare the record's effectID.
const QString kNegative = QStringLiteral("{5E1C2A80-3F4B-4C7D-9A61-0C7E2B8D4A03}");
const QString kGray = QStringLiteral("{5E1C2A80-3F4B-4C7D-9A61-0C7E2B8D4A01}");

// An empty argument leaves its element present but empty, which is how the list tests make
// incomplete entries. The three values go in by one arg call, so a percent sign inside a value is
// not taken for a place marker.
QString plugInfo(const QString& caption, const QString& guid, const QString& thumb)
{
    return QStringLiteral("<PlugInfo><Caption>%1</Caption><GUID>%2</GUID><ThumbFileName>%3</ThumbFileName>"
                          "<Filter>negate</Filter></PlugInfo>")
        .arg(caption, guid, thumb);
}

// The file name is fixed, so a folder holds one list at a time and a second call replaces the
// first. The path comes back even when the write fails; the failure is recorded and the test goes
// on.
QString writeList(const QTemporaryDir& folder, const QString& body)
{
    const QString path = folder.filePath(QStringLiteral("VideoEffect.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write the list";
        return path;
    }
    file.write(body.toUtf8());
    return path;
}

QStringList captions(const QList<NewEffectObject>& list)
{
    QStringList out;
    for (const NewEffectObject& entry : list) {
        out << entry.caption();
    }
    return out;
}

// Red rows and white rows in turn, 4 s with a tone, coded without loss: every picture setting,
// the deinterlace modes (which repeat one kind of row) and the enhancement (which sharpens rows)
// change what the output shows.
QString stripesClip()
{
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("effect-pane-stripes.mp4"),
        {QStringLiteral("-v"),
         QStringLiteral("error"),
         QStringLiteral("-y"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("color=c=0xC03020:s=160x120:r=25:d=4,drawgrid=w=160:h=2:t=1:c=white"),
         QStringLiteral("-f"),
         QStringLiteral("lavfi"),
         QStringLiteral("-i"),
         QStringLiteral("sine=f=440:d=4"),
         QStringLiteral("-c:v"),
         QStringLiteral("libx264"),
         QStringLiteral("-qp"),
         QStringLiteral("0"),
         QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"),
         QStringLiteral("aac"),
         QStringLiteral("-shortest")});
}

// The output picture as drawn, cut to where the picture is.
QImage outputRegion(IM_EffectPlayer& player)
{
    // The grab covers the whole view, borders included, so it is cut to the region the player
    // reports. An empty region or a failed grab gives a null image, which a caller has to rule out
    // before comparing.
    const tagRECT region = player.getImageDisplayRegion(0);
    const QImage shown = player.playerView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.isNull() || region.width() <= 0 || region.height() <= 0) {
        return {};
    }
    return shown.copy(region.left, region.top, region.width(), region.height());
}

// The edit has reached the picture on screen.
bool settled(IM_EffectPlayer& player)
{
    // If the edit is still pending after 5 s the wait for a picture is skipped and the result is
    // false. The pause below runs in either case.
    const bool shown = TestWait::until([&] { return !player.hasPendingEdit(); }, 5000) &&
                       LumivarFixtures::waitForPicture(*player.playback());
    // The view repaints from the event loop.
    QTest::qWait(150);
    return shown;
}

// A negative x stands for "no point given" and selects the centre; y is not looked at.
void click(QWidget* widget, QPoint at = QPoint(-1, -1))
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
}

// The tests count on 10 units for each Page Up or Page Down: five presses down from 0 leave a
// slider at -50.
void keys(QWidget* widget, Qt::Key key, int times)
{
    widget->setFocus();
    for (int i = 0; i < times; ++i) {
        QTest::keyClick(widget, key);
    }
}

// Opens the button's menu with a real click, then clicks the entry whose text equals `title`. The
// menu is read after the click, so the click has to return while the menu is still open. A failed
// assertion here leaves this helper only, and the calling test runs on.
void pickMenuItem(MGPullDownButton* button, const QString& title)
{
    click(button);
    QMenu* shown = button->cmmenu()->qmenu();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    for (QAction* action : shown->actions()) {
        if (action->text() == title) {
            click(shown, shown->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << qPrintable(title);
}

// The position in effects() doubles as the item index in the browser, so both have to keep the
// same order. Item frames are taken as viewport coordinates, which is why the viewport gets the
// click and not the browser itself.
void clickEffect(EffectViewController& pane, const QString& caption)
{
    for (qsizetype i = 0; i < pane.effects().size(); ++i) {
        if (pane.effects().at(i).caption() == caption) {
            click(pane.imageBrowser()->viewport(), pane.imageBrowser()->itemFrameAtIndex(i).center());
            return;
        }
    }
    ADD_FAILURE() << "no effect " << qPrintable(caption);
}

class EffectPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }

    // Runs the window on the Effect tab over `item`; `act` drives it once it is ready and paused.
    void run(EffectWindowController& w, const std::shared_ptr<IM_MediaItem>& item,
             const std::function<void(EffectWindowController&, EffectViewController&)>& act)
    {
        // The callback is registered first because runModalWithMediaItem blocks until the window
        // closes; the code that drives the window can run only from inside that modal loop. The
        // captures by reference hold for the same reason: run has not returned while the callback
        // works.
        w.setReadyDelayMs(100);
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            ASSERT_TRUE(TestWait::until(
                [&] { return w.isPlayerReady() && w.playerCtrl()->isPlay() && !w.playerCtrl()->isLoading(); }, 20000));
            // Toggles the running playback to a pause, so the wait above must have seen isPlay
            // first. Settling afterwards gives `act` a still picture to start from.
            w.playerCtrl()->playOrPause();
            ASSERT_TRUE(settled(*w.playerCtrl()->effectPlayer()));
            // Tag 1 is the Effect tab; the cast fails if another kind of pane sits there.
            auto* pane = dynamic_cast<EffectViewController*>(w.pane(1));
            ASSERT_TRUE(pane);
            act(w, *pane);
            // A fatal assertion inside `act` returns from `act` alone and leaves the window up.
            // Closing it here ends the modal loop, so the test fails instead of hanging.
            if (w.window()->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                w.window()->done(-1);
            }
        });
        w.runModalWithMediaItem(item, EffectWindowController::kTypeEffect, QRect(), false);
    }
    // Call it before the click that raises the box. `code` is captured by value because the
    // callback runs after this function has returned. Its meaning depends on the box: 1 confirms
    // Apply to All, but discards the edits when asked on Cancel, while on moving to the next item
    // 2 discards them.
    static void answerNextBox(int code)
    {
        ModalWait::whenShown<MGMessageBox>([code](MGMessageBox& box) { box.done(code); });
    }
};

} // namespace

TEST(EffectListTest, ListFromTheEffectFileHasNoneFirstAndSkipsIncompleteEntries)
{
    QTemporaryDir folder;
    // The folder is never created: loading composes the thumbnail paths and keeps an entry whose
    // image does not exist.
    const QString images = folder.filePath(QStringLiteral("NewEffectImage"));
    struct Case {
        const char* name;
        QString body; // empty: no file
        QStringList expected;
    };
    // "Warm" stays and "Cold", with its empty GUID, drops out, leaving None and Warm. A file that
    // holds no effect at all gives an empty list, not a lone None.
    const Case cases[] = {
        {"one complete, one without an identifier",
         QStringLiteral("<VideoEffect>%1%2</VideoEffect>")
             .arg(plugInfo(QStringLiteral("Warm"), QStringLiteral("{A}"), QStringLiteral("Warm.png")),
                  plugInfo(QStringLiteral("Cold"), QString(), QStringLiteral("Cold.png"))),
         {QStringLiteral("None"), QStringLiteral("Warm")}},
        {"without a caption or a thumbnail, or with a path for one",
         QStringLiteral("<VideoEffect>%1%2%3%4</VideoEffect>")
             .arg(plugInfo(QString(), QStringLiteral("{B}"), QStringLiteral("B.png")),
                  plugInfo(QStringLiteral("C"), QStringLiteral("{C}"), QString()),
                  plugInfo(QStringLiteral("D"), QStringLiteral("{D}"), QStringLiteral("../D.png")),
                  plugInfo(QStringLiteral("E"), QStringLiteral("{E}"), QStringLiteral("E.png"))),
         {QStringLiteral("None"), QStringLiteral("E")}},
        {"no effect element", QStringLiteral("<VideoEffect></VideoEffect>"), {}},
        {"malformed", QStringLiteral("<VideoEffect><PlugInfo><Caption>X"), {}},
        {"no file", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder. Without the removal the "no file" case would read the
        // malformed list that the case before it wrote.
        QFile::remove(folder.filePath(QStringLiteral("VideoEffect.xml")));
        const QString path =
            c.body.isEmpty() ? folder.filePath(QStringLiteral("VideoEffect.xml")) : writeList(folder, c.body);
        const QList<NewEffectObject> list =
            EffectViewController::loadVideoEffectElement(QVEffectTable::fromFile(path), images);
        EXPECT_EQ(captions(list), c.expected);
        if (!list.isEmpty()) {
            // None is the entry with an empty GUID, the same value that Reset leaves in a record's
            // effectID.
            EXPECT_TRUE(list.first().guid().isEmpty());
            EXPECT_EQ(list.first().imageName(), images + QStringLiteral("/None.png"));
            // This works because the kept entries name their thumbnail after their caption: Warm
            // ends as the images folder plus "/Warm.png".
            EXPECT_EQ(list.last().imageName(), images + QLatin1Char('/') + c.expected.last() + QStringLiteral(".png"));
        }
    }
}

TEST(EffectListTest, TheBuildRendersEveryThumbnailThroughTheEffectsFilter)
{
    const QList<NewEffectObject>& list = EffectViewController::sharedEffectList();
    // The order matters beyond this check, since the pixel tests below take Gray at index 1 and
    // Negative at index 3.
    ASSERT_EQ(captions(list),
              (QStringList{QStringLiteral("None"), QStringLiteral("Gray"), QStringLiteral("Old Film"),
                           QStringLiteral("Negative"), QStringLiteral("Emboss"), QStringLiteral("Blur")}));
    QList<QImage> thumbnails;
    for (const NewEffectObject& entry : list) {
        SCOPED_TRACE(qPrintable(entry.caption()));
        const QImage image(entry.imageName());
        ASSERT_FALSE(image.isNull()) << qPrintable(entry.imageName());
        EXPECT_EQ(image.size(), QSize(120, 80));
        EXPECT_EQ(entry.imageTitle(), entry.caption());
        // One common pixel format, so that the comparisons below do not depend on how each PNG was
        // stored.
        thumbnails << image.convertToFormat(QImage::Format_RGB32);
    }
    const QImage& none = thumbnails.at(0);
    // Starts at 1, as None is the reference the others are measured against. A mean difference
    // above 2 shows that the filter did run on the still.
    for (int i = 1; i < thumbnails.size(); ++i) {
        EXPECT_GT(LumivarFixtures::meanDifference(none, thumbnails.at(i)), 2.0) << qPrintable(list.at(i).caption());
    }
    // Gray has no colour; Negative is the still turned inside out.
    double colour = 0;
    // Both figures keep the worst of 96 sample points (8 rows by 12 columns), not an average, so
    // one bad point fails the test. A grey point has equal channels and scores 0. For the
    // negative, red 200 should turn into 55; a 60 there adds 5 to that point's score, and green is
    // added in the same way.
    double inverted = 0;
    for (int y = 5; y < 80; y += 10) {
        for (int x = 5; x < 120; x += 10) {
            const QColor g = thumbnails.at(1).pixelColor(x, y);
            colour =
                std::max<double>(colour, std::max({std::abs(g.red() - g.green()), std::abs(g.green() - g.blue())}));
            const QColor n = thumbnails.at(3).pixelColor(x, y);
            const QColor o = none.pixelColor(x, y);
            inverted =
                std::max<double>(inverted, std::abs(n.red() + o.red() - 255) + std::abs(n.green() + o.green() - 255));
        }
    }
    EXPECT_LT(colour, 6);
    EXPECT_LT(inverted, 40);
}

TEST(EffectListTest, TheThumbnailToolRefusesNamesThatAreNotPlainFilesAndFailsOnABadFilter)
{
    // The tool is looked up relative to the test binary, so the two have to keep their places in
    // the build tree.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../devtools/EffectThumbnailBuilder");
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << qPrintable(tool);
    struct Case {
        const char* name;
        QString thumb;
        QString filter;
        int exitCode;
    };
    // The second case would land in the temporary folder itself, one level above "images", which
    // is exactly where the check for stray files looks.
    const Case cases[] = {
        {"a plain name", QStringLiteral("Inverted.png"), QStringLiteral("negate"), 0},
        {"a path out of the folder", QStringLiteral("../Inverted.png"), QStringLiteral("negate"), 1},
        {"a filter libavfilter does not know", QStringLiteral("Inverted.png"), QStringLiteral("nosuchfilter=1"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that an image made by an earlier case cannot count for a
        // later one.
        QTemporaryDir folder;
        const QString list = writeList(
            folder, QStringLiteral("<VideoEffect><PlugInfo><Caption>Inverted</Caption><GUID>{I}</GUID>"
                                   "<ThumbFileName>%1</ThumbFileName><Filter>%2</Filter></PlugInfo></VideoEffect>")
                        .arg(c.thumb, c.filter));
        const QString out = folder.filePath(QStringLiteral("images"));
        QProcess process;
        process.start(tool, {list, out});
        ASSERT_TRUE(process.waitForFinished(30000));
        // The tool's error output is attached, as the exit code alone does not tell why a run
        // failed.
        EXPECT_EQ(process.exitCode(), c.exitCode) << process.readAllStandardError().constData();
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Inverted.png")))) << "nothing outside the folder";
        if (c.exitCode == 0) {
            // The list written above has no None entry, so the tool has to add None.png itself:
            // the unfiltered still to compare with.
            const QImage none(out + QStringLiteral("/None.png"));
            const QImage inverted(out + QStringLiteral("/Inverted.png"));
            ASSERT_FALSE(none.isNull());
            ASSERT_EQ(inverted.size(), none.size());
            const QColor o = none.pixelColor(10, 10);
            const QColor n = inverted.pixelColor(10, 10);
            // A channel and its negative add up to 255; red and blue together may miss that by
            // less than 20.
            EXPECT_LT(std::abs(o.red() + n.red() - 255) + std::abs(o.blue() + n.blue() - 255), 20);
        }
    }
}

TEST(EffectListTest, PaneShowsItsListWithToolTipsForWideTitlesAndWorksWithoutOne)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QTemporaryDir folder;
    // This entry's caption is just "Long". The wide title that the tool tip shows comes from the
    // thumbnail's file name without its extension.
    const QString longName = QStringLiteral("A rather long effect title.png");
    for (const QString& name : {QStringLiteral("None.png"), QStringLiteral("Cool.png"), longName}) {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(folder.filePath(name)));
    }
    const QString list =
        writeList(folder, QStringLiteral("<VideoEffect>%1%2</VideoEffect>")
                              .arg(plugInfo(QStringLiteral("Cool"), QStringLiteral("{C}"), QStringLiteral("Cool.png")),
                                   plugInfo(QStringLiteral("Long"), QStringLiteral("{L}"), longName)));
    EffectViewController pane(
        EffectViewController::loadVideoEffectElement(QVEffectTable::fromFile(list), folder.path()));
    pane.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.view()));
    ImageBrowserView* browser = pane.imageBrowser();
    // None is put in front of the two written entries, so Cool has index 1 and the long title
    // index 2.
    EXPECT_EQ(browser->numberOfItems(), 3);
    EXPECT_EQ(browser->cellSize(), QSizeF(60, 56));
    EXPECT_EQ(browser->intercellSpacing(), QSizeF(10, 10));
    EXPECT_FALSE(browser->allowsEmptySelection());
    // One of the three titles is too wide for its cell, and only that one gets a tool tip.
    EXPECT_EQ(browser->toolTipCount(), 1);
    EXPECT_EQ(browser->toolTipAtPoint(browser->itemFrameAtIndex(2).center()),
              QStringLiteral("A rather long effect title"));
    EXPECT_TRUE(browser->toolTipAtPoint(browser->itemFrameAtIndex(1).center()).isEmpty());
    EXPECT_TRUE(
        EffectViewController::titleNeedsToolTip(QStringLiteral("A rather long effect title"), QApplication::font()));
    EXPECT_FALSE(EffectViewController::titleNeedsToolTip(QStringLiteral("Cool"), QApplication::font()));
    EXPECT_EQ(
        pane.deinterlaceButton()->itemTitles(),
        (QStringList{QStringLiteral("None"), QStringLiteral("Repeat Odd Field"), QStringLiteral("Repeat Even Field"),
                     QStringLiteral("Odd Interpolate"), QStringLiteral("Even Interpolate")}));

    // No list: an empty browser, and the controls do nothing without a preview.
    EffectViewController empty(QList<NewEffectObject>{});
    EXPECT_EQ(empty.imageBrowser()->numberOfItems(), 0);
    empty.view()->show();
    // The value label follows the slider even with no preview attached, hence 10 after one key
    // press, while Reset and Apply to All must return quietly and leave the pane unchanged.
    keys(empty.brightnessSlider(), Qt::Key_PageUp, 1);
    EXPECT_EQ(empty.brightnessValue()->text(), QStringLiteral("10"));
    click(empty.resetButton());
    click(empty.applyAllButton());
    EXPECT_FALSE(empty.isChanged());
}

TEST_F(EffectPaneTest, EachControlChangesItsFieldAndTheOutputAndNoRestoresTheWholeRecord)
{
    const auto item = LumivarFixtures::probed(stripesClip());
    const auto next = LumivarFixtures::probed(stripesClip());
    // A copy, not a reference: the steps edit the item's record in place and the end of the test
    // compares it with this state.
    const tagEffectData original = *item->effect();
    EffectWindowController w;
    w.resetMediaItemArray({item, next});
    struct Step {
        const char* name;
        std::function<void(EffectViewController&)> act;
        std::function<bool(const tagEffectData&)> recorded;
    };
    // The edits pile up and are not undone between steps. Each step names the control to use and
    // the one field that must then hold the new value.
    const Step steps[] = {
        {"saturation", [](EffectViewController& p) { keys(p.saturationSlider(), Qt::Key_PageDown, 5); },
         [](const tagEffectData& e) { return e.saturation == -50; }},
        {"brightness", [](EffectViewController& p) { keys(p.brightnessSlider(), Qt::Key_PageUp, 3); },
         [](const tagEffectData& e) { return e.brightness == 30; }},
        {"contrast", [](EffectViewController& p) { keys(p.contrastSlider(), Qt::Key_PageDown, 3); },
         [](const tagEffectData& e) { return e.contrast == -30; }},
        {"enhance", [](EffectViewController& p) { click(p.enhanceCheckButton()); },
         [](const tagEffectData& e) { return e.enhance != 0; }},
        {"deinterlace",
         [](EffectViewController& p) { pickMenuItem(p.deinterlaceButton(), QStringLiteral("Repeat Odd Field")); },
         [](const tagEffectData& e) { return e.deinterlace == 1; }},
        {"effect", [](EffectViewController& p) { clickEffect(p, QStringLiteral("Negative")); },
         [](const tagEffectData& e) { return e.effectID == kNegative; }},
    };
    run(w, item, [&](EffectWindowController& win, EffectViewController& pane) {
        IM_EffectPlayer& player = *win.playerCtrl()->effectPlayer();
        QImage before = outputRegion(player);
        ASSERT_FALSE(before.isNull());
        // Measures the noise first: two grabs without an edit differ by less than 0.2, so the 1.0
        // asked of each step below cannot come from redrawing.
        ASSERT_TRUE(settled(player));
        ASSERT_LT(LumivarFixtures::meanDifference(before, outputRegion(player)), 0.2)
            << "a still picture, drawn the same each time";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act(pane);
            EXPECT_TRUE(step.recorded(*item->effect()));
            EXPECT_TRUE(pane.isChanged());
            ASSERT_TRUE(settled(player));
            const QImage after = outputRegion(player);
            EXPECT_GT(LumivarFixtures::meanDifference(before, after), 1.0) << "the output preview shows the change";
            // The next step is measured against this picture and not the first one, so it has to
            // show a change of its own on top of the earlier edits.
            before = after;
        }
        EXPECT_EQ(pane.brightnessValue()->text(), QStringLiteral("30"));
        EXPECT_EQ(pane.saturationValue()->text(), QStringLiteral("-50"));
        // The Audio pane's volume lives in the same record: "No" takes it back too.
        player.setEffectVolume(40);
        ASSERT_EQ(item->effect()->volume, 40u);

        // Next with unsaved edits raises a question, and 2 answers "No". The answer has to be
        // waiting before the click, because the box blocks until it is closed.
        answerNextBox(2);
        click(win.playerCtrl()->nextButton());
        EXPECT_EQ(*item->effect(), original) << "the whole record, volume included";
        // The window stays open and moves on to the second item, so the pane now has to show that
        // item's untouched record: None selected and brightness 0.
        EXPECT_EQ(win.playerCtrl()->mediaItem(), next);
        EXPECT_EQ(win.selectedTag(), 1);
        EXPECT_FALSE(pane.isChanged());
        EXPECT_EQ(pane.imageBrowser()->selectionIndexes(), QList<int64_t>{0});
        EXPECT_EQ(pane.brightnessValue()->text(), QStringLiteral("0"));
        // The next item loads on its own time, so Cancel waits until the player is ready. No
        // answer is queued this time: nothing was edited, and the window has to close without a
        // question.
        ASSERT_TRUE(TestWait::until([&] { return win.isPlayerReady(); }, 20000));
        click(win.cancelButton());
    });
    // Discarded edits must not list the item as changed.
    EXPECT_TRUE(w.changedMediaItemArray().isEmpty());
}

TEST_F(EffectPaneTest, UnknownEffectOpensOnNoneAndResetKeepsEnhanceAndTheVolume)
{
    const auto item = LumivarFixtures::probed(stripesClip());
    // A reference into the item's record, filled before the window opens. The values differ from
    // what Reset writes, so a field that Reset skips can be told from one it clears.
    tagEffectData& effect = *item->effect();
    effect.effectID = QStringLiteral("{DEADBEEF-0000-0000-0000-000000000000}");
    effect.enhance = 1;
    effect.volume = 70;
    effect.brightness = 20;
    effect.contrast = -10;
    effect.deinterlace = 2;
    effect.onlyCopied = 7;
    // Taken after the fields are set, so it holds the state at opening that "No" has to bring
    // back, unknown effect included.
    const tagEffectData original = effect;
    EffectWindowController w;
    run(w, item, [&](EffectWindowController& win, EffectViewController& pane) {
        EXPECT_EQ(pane.imageBrowser()->selectionIndexes(), QList<int64_t>{0}) << "no entry has it: None";
        EXPECT_EQ(item->effect()->effectID, original.effectID) << "opening rewrites nothing";
        EXPECT_EQ(pane.deinterlaceButton()->selectedTag(), 2);
        EXPECT_EQ(pane.enhanceCheckButton()->state(), MGCheckButtonStateOn);
        EXPECT_EQ(pane.brightnessSlider()->value(), 20);
        EXPECT_EQ(pane.contrastValue()->text(), QStringLiteral("-10"));
        EXPECT_FALSE(pane.isChanged());

        // Picks an effect the list does know first, so that Reset is seen to clear a real
        // selection as well as the odd identifier from above.
        clickEffect(pane, QStringLiteral("Gray"));
        ASSERT_EQ(item->effect()->effectID, kGray);
        click(pane.resetButton());
        const tagEffectData& now = *item->effect();
        EXPECT_TRUE(now.effectID.isEmpty());
        EXPECT_EQ(now.brightness, 0);
        EXPECT_EQ(now.contrast, 0);
        EXPECT_EQ(now.saturation, 0);
        EXPECT_EQ(now.deinterlace, 0);
        EXPECT_EQ(now.enhance, 1) << "Reset leaves the enhancement";
        EXPECT_EQ(now.volume, 70u) << "and the volume";
        EXPECT_EQ(pane.imageBrowser()->selectionIndexes(), QList<int64_t>{0});
        EXPECT_EQ(pane.deinterlaceButton()->selectedTag(), 0);
        EXPECT_EQ(pane.brightnessSlider()->value(), 0);
        // Reset counts as an edit itself, which is why Cancel below raises a question.
        EXPECT_TRUE(pane.isChanged());

        // Cancel, then "No": the record as it was at opening.
        answerNextBox(1);
        click(win.cancelButton());
    });
    EXPECT_EQ(*item->effect(), original);
    EXPECT_TRUE(w.changedMediaItemArray().isEmpty());
}

TEST_F(EffectPaneTest, ApplyToAllCopiesThePictureSettingsButNeverTheVolume)
{
    const auto item = LumivarFixtures::probed(stripesClip());
    const auto wide = LumivarFixtures::probed(LumivarFixtures::wideClip());
    const auto other = LumivarFixtures::probed(LumivarFixtures::indexedClip(2.0));
    // Distinct volumes show that each item keeps its own, and the brightness of -60 shows that
    // copying overwrites a setting the target already had.
    wide->effect()->volume = 80;
    other->effect()->volume = 120;
    other->effect()->brightness = -60;
    EffectWindowController w;
    w.resetMediaItemArray({item, wide, other});
    run(w, item, [&](EffectWindowController& win, EffectViewController& pane) {
        // These give the numbers checked below: two steps up make brightness 20, four steps down
        // make saturation -40, and "Even Interpolate" is the fifth title, tag 4.
        keys(pane.brightnessSlider(), Qt::Key_PageUp, 2);
        keys(pane.saturationSlider(), Qt::Key_PageDown, 4);
        click(pane.enhanceCheckButton());
        pickMenuItem(pane.deinterlaceButton(), QStringLiteral("Even Interpolate"));
        clickEffect(pane, QStringLiteral("Gray"));
        // Set straight on the record and not through a control, to show that copying carries a
        // field besides the ones the pane has just edited.
        item->effect()->onlyCopied = 5;

        struct Answer {
            const char* name;
            int code;
            bool copied;
        };
        // The refusals come first, while the targets are still untouched; after one OK they could
        // no longer show that nothing was copied. The second OK checks that repeating the copy
        // does not list an item twice.
        for (const Answer answer : {Answer{"Cancel", 2, false}, Answer{"dismissed", 0, false}, Answer{"OK", 1, true},
                                    Answer{"OK again", 1, true}}) {
            SCOPED_TRACE(answer.name);
            answerNextBox(answer.code);
            click(pane.applyAllButton());
            for (const auto& target : {wide, other}) {
                const tagEffectData& e = *target->effect();
                // Comparing the test result with `copied` checks both ways: the value must arrive
                // after OK and must be absent after a refusal. Contrast was not edited, so it is 0
                // in either case.
                EXPECT_EQ(e.brightness == 20, answer.copied);
                EXPECT_EQ(e.saturation == -40, answer.copied);
                EXPECT_EQ(e.contrast, 0);
                EXPECT_EQ(e.enhance != 0, answer.copied);
                EXPECT_EQ(e.deinterlace == 4, answer.copied);
                EXPECT_EQ(e.effectID == kGray, answer.copied);
                EXPECT_EQ(e.onlyCopied == 5u, answer.copied);
            }
            EXPECT_EQ(wide->effect()->volume, 80u);
            EXPECT_EQ(other->effect()->volume, 120u);
            // Counts the two targets. The open item joins the list when it is saved, which is why
            // it stands last in the final check.
            EXPECT_EQ(win.changedMediaItemArray().size(), answer.copied ? 2 : 0) << "each item once";
        }
        click(win.saveButton());
    });
    EXPECT_EQ(w.changedMediaItemArray(), (QList<std::shared_ptr<IM_MediaItem>>{wide, other, item}));
}

TEST_F(EffectPaneTest, ApplyToAllWithOneItemAsksNothing)
{
    const auto item = LumivarFixtures::probed(stripesClip());
    EffectWindowController w;
    w.resetMediaItemArray({item});
    bool asked = false;
    run(w, item, [&](EffectWindowController& win, EffectViewController& pane) {
        keys(pane.brightnessSlider(), Qt::Key_PageUp, 1);
        // This watches for a box that must not come. If one does, it is recorded and closed, so
        // the test fails on `asked` instead of blocking.
        ModalWait::whenShown<MGMessageBox>(
            [&](MGMessageBox& box) {
                asked = true;
                box.done(1);
            },
            300);
        click(pane.applyAllButton());
        // Waits longer than the 300 given to the watcher, so that a late box is still noticed
        // before Save closes the window.
        QTest::qWait(400);
        click(win.saveButton());
    });
    EXPECT_FALSE(asked);
    // With no other item to copy to, the list holds just the saved one.
    EXPECT_EQ(w.changedMediaItemArray(), QList<std::shared_ptr<IM_MediaItem>>{item});
}
