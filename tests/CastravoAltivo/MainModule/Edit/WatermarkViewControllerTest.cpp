/*
 * Exercises the watermark pane against a loaded media item, a preview player and a recording
 * delegate, all supplied by the shared pane fixture. A test prepares the item, calls load(), works
 * the pane's controls and then compares the item, the controls, the player and what the delegate
 * was told. An edit has to reach the item at once, while undo brings back the state from when the
 * item was loaded. Message boxes are answered by callbacks registered before the click that opens
 * them.
 */
#include "MainModule/Edit/Effect/WatermarkViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "EditPaneFixture.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "support/ModalWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

namespace {

class WatermarkPaneTest : public EditPaneFixture<WatermarkViewController> {
protected:
    // The output (0) or original (1) picture once the last edit is drawn.
    QImage shown(int which)
    {
        // Waits for the player to finish its pending edit before grabbing, since an earlier grab
        // could show the previous picture.
        IM_EffectPlayer* player = preview->effectPlayer();
        EXPECT_TRUE(TestWait::until([&] { return !player->hasPendingEdit(); }, 10000));
        // The condition is never true, so this is a plain 300 ms pause that keeps the event loop
        // running for the repaint.
        TestWait::until([] { return false; }, 300);
        return (which == 0 ? player->playerView() : player->sourcePlayerView())->grab().toImage();
    }
};

// A copy of everything that makes up an item's watermark. The defaulted comparison covers the
// record and both flags, so one EXPECT_EQ checks them all.
struct WatermarkState {
    tagWatermarkEffect record;
    bool enable;
    bool useImage;
    bool operator==(const WatermarkState&) const = default;
};

WatermarkState stateOf(const IM_MediaItem& item)
{
    // Dereferencing copies the record, so later edits to the item do not alter a state taken
    // earlier.
    return {*item.watermarkEffect(), item.enableWatermark(), item.useImageWatermark()};
}

// A small picture to choose as the watermark; empty when it cannot be written.
QString logoIn(const QTemporaryDir& folder)
{
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture.save(logo) ? logo : QString();
}

} // namespace

// Goes through the kinds in turn and checks for each that the item's flags, the player's view mode
// and the enabled controls all agree.
TEST_F(WatermarkPaneTest, EachKindSetsTheFlagsThePlayerAndTheControls)
{
    const auto item = clip();
    // The slider shows transparency, the reverse of opacity: an opacity of 70 appears as 100 - 70
    // = 30.
    item->watermarkEffect()->opacity = 70;
    item->watermarkEffect()->imagePath = QStringLiteral("/nonexistent/logo.png");
    item->watermarkEffect()->text = QStringLiteral("CA");
    load(item);
    EXPECT_EQ(pane->noneRadio()->state(), MGCheckButtonStateOn) << "an item without a watermark opens on None";
    EXPECT_FALSE(pane->isChanged());

    // One row holds the radio to click and all that must follow from it. Rows run in order on the
    // same pane, so each starts from the state the previous one left.
    struct Case {
        MGCheckButton* radio;
        bool enable, useImage;
        int viewMode;
        bool pathButton, fontButton, textField, slider;
        int transparency;
        QString label;
    };
    const QList<Case> cases{
        {pane->imageRadio(), true, true, 1, true, false, false, true, 30, QStringLiteral("Transparency: 30/100")},
        {pane->textRadio(), true, false, 1, false, true, true, true, 30, QStringLiteral("Transparency: 30/100")},
        {pane->noneRadio(), false, false, 0, false, false, false, false, 0, QStringLiteral("Transparency: 0/100")},
        // After None the stored opacity shows again.
        {pane->imageRadio(), true, true, 1, true, false, false, true, 30, QStringLiteral("Transparency: 30/100")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio->title().toStdString());
        click(c.radio);
        // The three radios exclude each other: only the clicked one may be on.
        for (MGCheckButton* radio : {pane->noneRadio(), pane->imageRadio(), pane->textRadio()}) {
            EXPECT_EQ(radio->state(), radio == c.radio ? MGCheckButtonStateOn : MGCheckButtonStateOff);
        }
        EXPECT_EQ(item->enableWatermark(), c.enable);
        EXPECT_EQ(item->useImageWatermark(), c.useImage);
        EXPECT_EQ(preview->effectPlayer()->watermarkRectViewMode(), c.viewMode);
        EXPECT_EQ(pane->loadImageButton()->isEnabled(), c.pathButton);
        EXPECT_EQ(pane->fontButton()->isEnabled(), c.fontButton);
        EXPECT_EQ(pane->textField()->isEnabled(), c.textField);
        EXPECT_EQ(pane->transparencySlider()->isEnabled(), c.slider);
        // Under None the slider drops to 0 while the stored opacity stays 70, so moving the slider
        // from code must not write back to the item.
        EXPECT_EQ(pane->transparencySlider()->value(), c.transparency);
        EXPECT_EQ(pane->transparencyLabel()->text(), c.label);
        EXPECT_EQ(item->watermarkOpacity(), 70) << "the kind leaves the opacity alone";
        EXPECT_TRUE(pane->isChanged());
    }
    EXPECT_EQ(pane->imagePathField()->text(), QStringLiteral("/nonexistent/logo.png"));
    // The text survived the rounds through the other kinds and shows again when its kind is
    // chosen.
    click(pane->textRadio());
    EXPECT_EQ(pane->textField()->text(), QStringLiteral("CA"));

    // An item saved with a text watermark opens on Text Type, unchanged.
    pane->loadFromMediaItem(item);
    // Loading starts a new comparison, so the edits made above no longer count as changes.
    EXPECT_EQ(pane->textRadio()->state(), MGCheckButtonStateOn);
    EXPECT_FALSE(pane->isChanged());
    // The window re-applies the kind when its tab is chosen: no change of the user's.
    pane->paneDidShow();
    EXPECT_FALSE(pane->isChanged());
}

// Follows the delegate's last crop-window message through text and image watermarks. The rectangle
// editor is hidden while there is no text or picture to place.
TEST_F(WatermarkPaneTest, TheRectangleEditorShowsOnlyWithSomethingToPlace)
{
    QTemporaryDir folder;
    const QString logo = logoIn(folder);
    ASSERT_FALSE(logo.isEmpty());
    // The name ends in .png but the content is text, so only reading the file can show that it is
    // no picture.
    const QString notAPicture = folder.filePath(QStringLiteral("notes.png"));
    {
        QFile file(notAPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain words, no picture");
    }
    // The chooser captures `chosen` by reference, so the test picks the next answer by assigning
    // to it. While it is empty the chooser acts as if cancelled.
    QString chosen;
    QStringList offered;
    pane->setFileChooser([&](QWidget*, const QString&, const QStringList& extensions) {
        offered = extensions;
        return chosen;
    });
    const auto item = clip();
    load(item);

    click(pane->textRadio());
    EXPECT_EQ(delegate.cropWindowHidden.last(), true) << "an empty text has nothing to place";
    // Both pictures are taken before anything is typed, as the baseline for the comparisons below.
    const QImage output = shown(0);
    const QImage original = shown(1);
    pane->textField()->setFocus();
    QTest::keyClicks(pane->textField(), QStringLiteral("C"));
    EXPECT_EQ(delegate.cropWindowHidden.last(), false) << "the first character shows it";
    QTest::keyClicks(pane->textField(), QStringLiteral("A"));
    EXPECT_EQ(item->watermarkText(), QStringLiteral("CA"));
    EXPECT_NE(shown(0), output) << "the text is drawn over the output picture";
    EXPECT_EQ(shown(1), original) << "and not over the original";
    // Two Backspaces remove "CA" again, and the empty text hides the editor as at the start.
    QTest::keyClick(pane->textField(), Qt::Key_Backspace);
    QTest::keyClick(pane->textField(), Qt::Key_Backspace);
    EXPECT_EQ(delegate.cropWindowHidden.last(), true);

    click(pane->imageRadio());
    EXPECT_EQ(delegate.cropWindowHidden.last(), true) << "an image without a path has nothing to place";
    // A cancelled choice and a file that is no picture change nothing.
    click(pane->loadImageButton());
    // The chooser ran even though the choice was cancelled, so the offered extensions can be
    // checked here.
    EXPECT_EQ(offered, (QStringList{"bmp", "jpg", "jpeg", "png", "gif", "ico", "tif", "tiff"}));
    chosen = notAPicture;
    bool warned = false;
    // Registered before the click, because the warning box blocks until it is answered.
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        warned = true;
        box.done(1);
    });
    click(pane->loadImageButton());
    EXPECT_TRUE(warned);
    // The refused file must leave no trace: the path stays empty in both the item and the field,
    // and the editor stays hidden.
    EXPECT_TRUE(item->watermarkImagePath().isEmpty());
    EXPECT_TRUE(pane->imagePathField()->text().isEmpty());
    EXPECT_EQ(delegate.cropWindowHidden.last(), true);

    chosen = logo;
    click(pane->loadImageButton());
    EXPECT_EQ(item->watermarkImagePath(), logo);
    EXPECT_EQ(pane->imagePathField()->text(), logo);
    EXPECT_EQ(delegate.cropWindowHidden.last(), false);
    // None hides the editor although the item now has a usable picture, so the kind counts as well
    // as the content.
    click(pane->noneRadio());
    EXPECT_EQ(delegate.cropWindowHidden.last(), true);
    EXPECT_FALSE(pane->loadImageButton()->isEnabled());
}

// Checks the style controls in both directions: the item's values are offered to the font and
// colour panels, and the values chosen there are written back to the item.
TEST_F(WatermarkPaneTest, TransparencyFontAndColourGoThroughThePlayer)
{
    const auto item = clip();
    // Enabled without the image flag means a text watermark, so the pane opens on the text radio.
    item->setEnableWatermark(true);
    item->watermarkEffect()->text = QStringLiteral("CA");
    item->watermarkEffect()->fontName = QStringLiteral("DejaVu Sans");
    item->watermarkEffect()->fontSize = 30;
    item->watermarkEffect()->color = Qt::yellow;
    load(item);
    ASSERT_EQ(pane->textRadio()->state(), MGCheckButtonStateOn);

    // The item stores the reverse of the slider: 100 - 35 = 65.
    pane->transparencySlider()->setValue(35);
    EXPECT_EQ(item->watermarkOpacity(), 65);
    EXPECT_EQ(pane->transparencyLabel()->text(), QStringLiteral("Transparency: 35/100"));
    EXPECT_TRUE(pane->isChanged());

    click(pane->fontButton());
    // The font is compared only if the delegate received one, as the lines below dereference it.
    ASSERT_TRUE(delegate.fontShown);
    EXPECT_EQ(delegate.fontShown->family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(delegate.fontShown->pointSize(), 30);
    EXPECT_EQ(delegate.fontColorShown, QColor(Qt::yellow));
    click(pane->colorButton());
    EXPECT_EQ(delegate.colorShown, QColor(Qt::yellow));

    QFont chosen(QStringLiteral("DejaVu Serif"));
    // The item keeps whole points, so 36.7 is stored as 36 and not rounded up to 37.
    chosen.setPointSizeF(36.7);
    pane->changeFont(chosen);
    EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(item->watermarkTextFontSize(), 36u) << "the point size is truncated";
    pane->changeFont(QFont(QString()));
    EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif")) << "a font without a family is dropped";
    // Hue 240 at full saturation and value is pure blue, so the colour must arrive as 0, 0, 255.
    pane->changeColor(QColor::fromHsv(240, 255, 255));
    EXPECT_EQ(item->watermarkTextColor(), QColor(0, 0, 255));

    // An image watermark takes no font.
    click(pane->imageRadio());
    EXPECT_FALSE(pane->fontButton()->isEnabled());
    // Clears the font recorded by the earlier click, so that a value found below could only come
    // from the next call.
    delegate.fontShown.reset();
    // Called directly because the disabled button would swallow a click; the pane itself has to
    // refuse while an image is chosen.
    pane->clickSetFontBtn();
    EXPECT_FALSE(delegate.fontShown);
    // A font arriving from a panel still open must be ignored too, so the serif font set earlier
    // stays.
    pane->changeFont(QFont(QStringLiteral("DejaVu Sans Mono"), 12));
    EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif"));
}

// Mixes edits of every kind, then checks that one undo restores the whole record and both flags,
// not just the last edit.
TEST_F(WatermarkPaneTest, UndoPutsTheWholeWatermarkBackAfterSeveralKinds)
{
    QTemporaryDir folder;
    const QString logo = logoIn(folder);
    ASSERT_FALSE(logo.isEmpty());
    pane->setFileChooser([&](QWidget*, const QString&, const QStringList&) { return logo; });
    const auto item = clip();
    item->setEnableWatermark(true);
    item->watermarkEffect()->text = QStringLiteral("CA");
    item->watermarkEffect()->opacity = 80;
    item->watermarkEffect()->rect = QRectF(0.1, 0.2, 0.3, 0.1);
    load(item);
    // Taken after load(), so it is the state that undo has to return to.
    const WatermarkState before = stateOf(*item);

    // The steps pass through image, none and text, so that undo has to cover path, opacity, flags,
    // text, font and colour together.
    click(pane->imageRadio());
    click(pane->loadImageButton());
    pane->transparencySlider()->setValue(90);
    click(pane->noneRadio());
    click(pane->textRadio());
    pane->textField()->setFocus();
    QTest::keyClicks(pane->textField(), QStringLiteral(" 2026"));
    pane->changeFont(QFont(QStringLiteral("DejaVu Serif"), 50));
    pane->changeColor(Qt::red);
    // The rectangle is changed through the player, not the pane, and undo has to restore it as
    // well.
    preview->effectPlayer()->setWatermarkRect(tagRECT{0, 0, 80, 60});
    // Makes sure that the edits did change the item; otherwise the comparison after undo would
    // prove nothing.
    ASSERT_NE(stateOf(*item), before);
    ASSERT_TRUE(pane->isChanged());

    pane->undoChanges();
    EXPECT_EQ(stateOf(*item), before);
    EXPECT_FALSE(pane->isChanged());
    // The copy went with the undo: a second undo changes nothing.
    item->watermarkEffect()->opacity = 10;
    pane->undoChanges();
    EXPECT_EQ(item->watermarkOpacity(), 10);
}

// Applying to all asks first, then copies the current watermark to the other items of the list and
// reports them to the delegate.
TEST_F(WatermarkPaneTest, ApplyToAllCopiesTheWholeWatermarkAfterOK)
{
    const auto current = clip();
    const auto other = clip();
    // This item differs in size, kind and image path, so an incomplete copy would show up in the
    // comparison.
    const auto wide = LumivarFixtures::probed(LumivarFixtures::wideClip());
    ASSERT_NE(wide->width(), current->width());
    wide->watermarkEffect()->imagePath = QStringLiteral("/elsewhere/other.png");
    wide->setUseImageWatermark(true);

    // A list of one asks nothing.
    load(current);
    bool asked = false;
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        asked = true;
        box.done(2);
    }, 500);
    click(pane->applyToAllButton());
    // The wait of 600 ms outlasts the 500 ms limit given to the watcher above, so that a box
    // opening late would still be noticed.
    TestWait::until([] { return false; }, 600);
    EXPECT_FALSE(asked);

    load(current, {other, current, wide});
    click(pane->textRadio());
    QTest::keyClicks(pane->textField(), QStringLiteral("CA"));
    pane->transparencySlider()->setValue(25);
    const WatermarkState before = stateOf(*wide);
    // The answer 2 is Cancel and 1 is OK. Cancel comes first, while the other items still hold
    // their own watermarks, and OK is given twice to show that repeating it is harmless to the
    // result.
    for (int answer : {2, 1, 1}) {
        SCOPED_TRACE(answer);
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            EXPECT_EQ(box.messageField()->text(),
                      QStringLiteral("Are you sure you want to apply the watermark to all the files?"));
            box.done(answer);
        });
        click(pane->applyToAllButton());
        if (answer == 2) {
            EXPECT_EQ(stateOf(*wide), before) << "Cancel copies nothing";
            EXPECT_TRUE(delegate.appliedWatermark.isEmpty());
        }
    }
    for (const auto& target : {other, wide}) {
        EXPECT_EQ(stateOf(*target), stateOf(*current)) << "every other item, whatever its size";
    }
    // Each of the two OK rounds reports `other` and `wide` in list order, which makes four
    // entries. The current item is left out as the source.
    EXPECT_EQ(delegate.appliedWatermark, (QList<std::shared_ptr<IM_MediaItem>>{other, wide, other, wide}))
        << "the window keeps each once";
}
