/*
 * Exercises the edit window's audio pane against real audio and video fixtures: volume, the
 * replacement sound and its asynchronous load, leaving with or without saving, and applying to
 * other items. A counting subclass of the pane records load reports, while the fixture swaps the
 * file dialog for a lambda that returns a prepared path. A typical test loads an item, clicks the
 * pane's controls, waits for the load to settle and then compares the fields, the preview's player
 * and the item's records. Loads finish through the event loop, so results may be checked only
 * after a wait.
 */
#include "MainModule/Edit/Effect/AudioViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "EditPaneFixture.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/tagMediaInfo.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

namespace {

// The pane with its load reports counted.
class CountingAudioPane : public AudioViewController {
public:
    // Runs on across loads within a test; loops that reuse the pane set it back to 0 themselves.
    int reports = 0;
    QStringList errors;
    void playerDidLoadFile(IM_Player* player, const QString& error) override
    {
        // Counted before the base class handles the report, so the count alone does not show that
        // the pane has finished with it.
        ++reports;
        errors << error;
        AudioViewController::playerDidLoadFile(player, error);
    }
};

class AudioPaneTest : public EditPaneFixture<CountingAudioPane> {
protected:
    void SetUp() override
    {
        EditPaneFixture::SetUp();
        mp3 = MediaFixtures::audioOnly(2.0, QStringLiteral("mp3"));
        // A fatal failure here makes googletest skip the test body, so no test runs with an empty
        // path.
        ASSERT_FALSE(mp3.isEmpty());
        // Answers with whatever `chosen` holds at the time of the click and keeps the arguments,
        // so a test can check what the pane asked for.
        pane->setFileChooser([this](QWidget*, const QString&, const QStringList& extensions, const QString& prompt) {
            offered = extensions;
            this->prompt = prompt;
            return chosen;
        });
    }
    // `reports` is the total since the counter was last 0, not the number of new ones: a second
    // load in the same test needs waitLoaded(2). The isAsyncPlay() check also covers a load that
    // is still running after an earlier report.
    bool waitLoaded(int reports = 1)
    {
        return TestWait::until([&] { return pane->reports >= reports && !pane->isAsyncPlay(); }, 20000);
    }
    // The path must be set before the click, because the chooser reads it while the click is
    // handled. An empty path stands for a cancelled dialog.
    void choose(const QString& path)
    {
        chosen = path;
        click(pane->chooseButton());
    }

    QString mp3;
    QString chosen;
    QStringList offered;
    QString prompt;
};

} // namespace

TEST_F(AudioPaneTest, ReadsTheItemAndLoadsItsStoredReplacementOnce)
{
    const auto keeps = clip();
    // With the own sound kept, the stored path is only shown in the field; no load starts and the
    // player gets no replacement.
    keeps->mediaInfo()->keepOwnSound = 1;
    keeps->mediaInfo()->replacementAudioPath = mp3;
    keeps->effect()->volume = 80;
    load(keeps);
    EXPECT_EQ(pane->volumeLabel()->text(), QStringLiteral("Volume: 80"));
    EXPECT_EQ(pane->volumeSlider()->value(), 80);
    EXPECT_EQ(pane->replaceCheckButton()->state(), MGCheckButtonStateOff);
    EXPECT_FALSE(pane->chooseButton()->isEnabled());
    EXPECT_EQ(pane->audioPathField()->text(), mp3);
    EXPECT_FALSE(pane->isAsyncPlay()) << "a kept own sound plays its own sound";
    EXPECT_TRUE(preview->effectPlayer()->replacementAudioFile().isEmpty());

    const auto replaces = clip();
    replaces->mediaInfo()->keepOwnSound = 0;
    replaces->mediaInfo()->replacementAudioPath = mp3;
    // Swaps the item under the same pane; initAudioParam() then reads the new records and starts
    // the load, because this item does not keep its own sound.
    preview->stopAndClear();
    preview->resetMediaItem(replaces);
    pane->initAudioParam();
    EXPECT_TRUE(pane->isAsyncPlay());
    EXPECT_EQ(pane->replaceCheckButton()->state(), MGCheckButtonStateOn);
    EXPECT_FALSE(pane->chooseButton()->isEnabled()) << "no second choice while the file loads";
    // The pane takes the player's load delegate only for the time of its own load and hands it
    // back to the preview afterwards.
    EXPECT_EQ(preview->effectPlayer()->loadDelegate(), pane.get());
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(pane->errors.first().isEmpty());
    EXPECT_TRUE(pane->chooseButton()->isEnabled());
    EXPECT_EQ(preview->effectPlayer()->replacementAudioFile(), mp3);
    EXPECT_EQ(preview->effectPlayer()->loadDelegate(), preview.get()) << "the preview hears its own loads again";
    ASSERT_TRUE(TestWait::until([&] { return preview->isPlay(); }, 20000)) << "the preview plays the new sound";
    // The condition is never true, so this spends the whole limit with events running and gives an
    // unwanted second load time to report.
    TestWait::until([] { return false; }, 500);
    EXPECT_EQ(pane->reports, 1);
    EXPECT_FALSE(pane->isChanged());
}

TEST_F(AudioPaneTest, VolumeGoesIntoTheRecordAndUndoPutsItBack)
{
    const auto item = clip();
    load(item);
    EXPECT_EQ(pane->volumeLabel()->text(), QStringLiteral("Volume: 100"));
    // The slider writes into the item's record at once; undoChanges() restores the 100 that was
    // there when the item was loaded.
    pane->volumeSlider()->setValue(150);
    EXPECT_EQ(pane->volumeLabel()->text(), QStringLiteral("Volume: 150"));
    EXPECT_EQ(item->effect()->volume, 150u);
    EXPECT_TRUE(pane->isChanged());
    pane->undoChanges();
    EXPECT_EQ(item->effect()->volume, 100u);
    EXPECT_EQ(pane->volumeSlider()->value(), 100);
    EXPECT_FALSE(pane->isChanged());

    // Without an item nothing is written.
    preview->stopAndClear();
    pane->volumeSlider()->setValue(40);
    EXPECT_EQ(item->effect()->volume, 100u);
    EXPECT_FALSE(pane->isChanged());
}

TEST_F(AudioPaneTest, ChoosingTickingAndClearingDriveTheReplacement)
{
    const auto item = clip();
    load(item);
    click(pane->replaceCheckButton());
    EXPECT_TRUE(pane->chooseButton()->isEnabled());
    EXPECT_TRUE(pane->isChanged());

    // A cancelled choice changes nothing.
    choose(QString());
    EXPECT_FALSE(pane->isAsyncPlay());
    EXPECT_EQ(offered, QStringList{QStringLiteral("mp3")});
    EXPECT_EQ(prompt, QStringLiteral("Load"));

    // A second file chosen while the first loads replaces it: one report, for the second.
    const QString second = MediaFixtures::audioOnly(1.0, QStringLiteral("mp3"));
    choose(mp3);
    EXPECT_TRUE(pane->isAsyncPlay());
    pane->setFileChooser([&](QWidget*, const QString&, const QStringList&, const QString&) { return second; });
    // Called directly because the choose button is disabled while a file loads, so a click would
    // not get through.
    pane->clickChooseAudio();
    ASSERT_TRUE(waitLoaded());
    TestWait::until([] { return false; }, 500);
    EXPECT_EQ(pane->reports, 1);
    EXPECT_EQ(preview->effectPlayer()->replacementAudioFile(), second);
    EXPECT_EQ(pane->audioPathField()->text(), second);

    // Clearing the box goes back to the item's own sound; ticking it again loads the file again.
    click(pane->replaceCheckButton());
    EXPECT_FALSE(pane->chooseButton()->isEnabled());
    EXPECT_TRUE(preview->effectPlayer()->replacementAudioFile().isEmpty());
    click(pane->replaceCheckButton());
    // The counter still holds the report of the second file, so the reload is the second report.
    ASSERT_TRUE(waitLoaded(2));
    EXPECT_EQ(preview->effectPlayer()->replacementAudioFile(), second);
    EXPECT_TRUE(item->mediaInfo()->replacementAudioPath.isEmpty()) << "nothing is stored before the pane is left";
}

TEST_F(AudioPaneTest, LeavingStoresTheChoiceOnlyWhenSavedAndCancelsARunningLoad)
{
    // `keep` and `stored` are the expected results: the keepOwnSound value after leaving, and
    // whether the chosen path reached the record.
    struct Case {
        bool save;
        bool tick;
        uint8_t keep;
        bool stored;
    };
    // Saved and ticked stores 0 and the path. Not saved leaves the record at 1 with no path. Saved
    // but unticked keeps the own sound at 1 and still stores the path, so ticking later can find
    // it.
    for (const Case c : {Case{true, true, 0, true}, Case{false, true, 1, false}, Case{true, false, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "save " << c.save << " tick " << c.tick);
        const auto item = clip();
        pane->reports = 0;
        load(item);
        click(pane->replaceCheckButton());
        choose(mp3);
        if (!c.tick) {
            // Cleared after the choice: the path stays in the field but the own sound is kept.
            click(pane->replaceCheckButton());
        }
        // The load still runs: leaving cancels it rather than waiting for a report that only the
        // event loop under this call could deliver.
        pane->exitAudioParam(c.save);
        EXPECT_FALSE(pane->isAsyncPlay());
        EXPECT_FALSE(pane->isChanged());
        EXPECT_EQ(preview->effectPlayer()->loadDelegate(), preview.get());
        EXPECT_TRUE(preview->effectPlayer()->replacementAudioFile().isEmpty());
        EXPECT_EQ(item->mediaInfo()->keepOwnSound, c.keep);
        EXPECT_EQ(item->mediaInfo()->replacementAudioPath, c.stored ? mp3 : QString());
        // Long enough for a load that was not really cancelled to report or to set the replacement
        // after all.
        TestWait::until([] { return false; }, 800);
        EXPECT_EQ(pane->reports, 0) << "a cancelled load reports nothing";
        EXPECT_TRUE(preview->effectPlayer()->replacementAudioFile().isEmpty());
        preview->stopAndClear();
    }

    // A path that names no file leaves the stored one alone.
    const auto item = clip();
    item->mediaInfo()->replacementAudioPath = mp3;
    load(item);
    click(pane->replaceCheckButton());
    // The loop left the counter at 0, so this one report belongs to the load of the stored path.
    ASSERT_TRUE(waitLoaded());
    // Only the path is rejected on saving: the box is ticked, so keepOwnSound still goes to 0.
    pane->audioPathField()->setText(QStringLiteral("/nonexistent/gone.mp3"));
    pane->exitAudioParam(true);
    EXPECT_EQ(item->mediaInfo()->replacementAudioPath, mp3);
    EXPECT_EQ(item->mediaInfo()->keepOwnSound, 0);
}

TEST_F(AudioPaneTest, AFileThePlayerCannotReadIsShownAndNotStored)
{
    QTemporaryDir folder;
    const QString silent = folder.filePath(QStringLiteral("silent.mp3"));
    // A valid media file without an audio stream under an mp3 name; the other file is no media at
    // all. Both must end in the same warning.
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoOnly(), silent));
    const QString broken = folder.filePath(QStringLiteral("broken.mp3"));
    {
        // The scope closes the file, which flushes the bytes to disk before the player opens it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const QString& path : {silent, broken}) {
        SCOPED_TRACE(path.toStdString());
        const auto item = clip();
        pane->reports = 0;
        load(item);
        click(pane->replaceCheckButton());
        QString warning;
        // Has to be registered before choose(), since the modal box runs its own event loop and
        // only this handler closes it.
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            warning = box.messageField()->text();
            box.done(1);
        });
        choose(path);
        ASSERT_TRUE(waitLoaded());
        // Waited for separately, as the report is counted before the base class reacts to it.
        ASSERT_TRUE(TestWait::until([&] { return !warning.isEmpty(); }, 10000));
        EXPECT_EQ(warning, QStringLiteral("The audio file cannot be used."));
        EXPECT_FALSE(pane->errors.last().isEmpty());
        EXPECT_TRUE(pane->audioPathField()->text().isEmpty());
        EXPECT_TRUE(pane->chooseButton()->isEnabled());
        EXPECT_TRUE(preview->effectPlayer()->replacementAudioFile().isEmpty());
        pane->exitAudioParam(true);
        EXPECT_TRUE(item->mediaInfo()->replacementAudioPath.isEmpty());
        preview->stopAndClear();
    }
}

TEST_F(AudioPaneTest, ApplyToAllCopiesTheVolumeOnly)
{
    const auto current = clip();
    const auto a = clip();
    const auto b = clip();
    b->mediaInfo()->keepOwnSound = 0;
    // Never opened, only compared as text, to show that b keeps its own replacement.
    b->mediaInfo()->replacementAudioPath = QStringLiteral("/elsewhere/b.mp3");
    current->mediaInfo()->keepOwnSound = 0;
    current->mediaInfo()->replacementAudioPath = mp3;
    load(current, {a, current, b});
    // The current item has a stored replacement and does not keep its own sound, so loading it
    // starts a file load that must end first.
    ASSERT_TRUE(waitLoaded());
    pane->volumeSlider()->setValue(60);

    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) {
        EXPECT_EQ(box.messageField()->text(),
                  QStringLiteral("Are you sure you want to apply the selected effect to all the files?"));
        // Code 2 answers Cancel; the second round below answers with 1 and the volume is copied.
        box.done(2);
    });
    click(pane->applyToAllButton());
    EXPECT_EQ(a->effect()->volume, 100u) << "Cancel copies nothing";

    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.done(1); });
    click(pane->applyToAllButton());
    EXPECT_EQ(a->effect()->volume, 60u);
    EXPECT_EQ(b->effect()->volume, 60u);
    EXPECT_EQ(a->mediaInfo()->keepOwnSound, 1);
    EXPECT_TRUE(a->mediaInfo()->replacementAudioPath.isEmpty());
    EXPECT_EQ(b->mediaInfo()->replacementAudioPath, QStringLiteral("/elsewhere/b.mp3"));
    // The delegate gets the other items in list order, without the current one.
    EXPECT_EQ(delegate.appliedEffect, (QList<std::shared_ptr<IM_MediaItem>>{a, b}));
}
