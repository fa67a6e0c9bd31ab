/*
 * Tests the subtitle pane inside a real, modal edit window, together with the integer validator
 * and the row and language rules it relies on. SubtitlePaneTest::run() opens the window, waits for
 * the preview, lets the test's function drive the pane, then cancels and answers the save question
 * if there is one. The pane writes straight into the media item, so the checks read the item and
 * the widgets side by side. Rows run from the newest entry to the oldest, external files before
 * embedded tracks. File choices and opened links are replaced by test functions, so no dialog or
 * browser is needed.
 */
#include "MainModule/Edit/Effect/SubtitleViewController.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleTrackTable.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/OnlyIntegerValueFormatter.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "Platform/UserDefaults.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/SubtitleClipFixtures.h"
#include "support/TestWait.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"

#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Item views receive the mouse on their viewport, and visualRect() is given in its coordinates, so
// the click goes there and not to the table itself.
void clickRow(CustomHighLightTableView* table, int row)
{
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Catches what Search would open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by its name through the meta-object. That requires Q_OBJECT
    // and, for a class defined in a .cpp file, the .moc include at the end.
    void open(const QUrl& url) { opened << url; }
};

// Holds what the pane tests share. m_window points into run() and may be used only while the
// test's function is running; m_changed is valid after run() has returned.
class SubtitlePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
    // The chooser is global and the tests' lambdas may refer to their local variables, so it must
    // not survive the test that set it.
    void TearDown() override { LoadSubtitleManager::setFileChooser(nullptr); }

    // Runs the edit window on the Subtitle tab over `item`; `act` drives the pane once the
    // preview is ready and leaves the window open (the run then cancels it, answering `answer`
    // when asked to save).
    void run(const std::shared_ptr<IM_MediaItem>& item, const std::function<void(SubtitleViewController&)>& act,
             int answer = 1)
    {
        // Lives on the stack of run(), so the window, its pane and m_window are gone once the call
        // returns. Results needed later have to be copied out by the test's function.
        EffectWindowController w(EffectWindowController::kTypeSubtitle);
        w.setReadyDelayMs(100);
        auto* pane = dynamic_cast<SubtitleViewController*>(w.pane(3));
        ASSERT_TRUE(pane);
        m_window = &w;
        // Registered before the modal run starts, because that call blocks until the window closes
        // and nothing after it could drive the pane.
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog&) {
            EXPECT_TRUE(TestWait::until([&] { return w.isPlayerReady() && !w.playerCtrl()->isLoading(); }, 20000));
            // A running preview would change its picture between two comparisons, so it is paused
            // before the pane is used.
            if (w.playerCtrl()->isPlay()) {
                w.playerCtrl()->playOrPause();
            }
            act(*pane);
            // The save question comes only after a change; a waiter left behind would answer
            // another test's box.
            if (pane->isChanged()) {
                // Must be in place before Cancel is clicked: the question is asked within that
                // click, which returns only after an answer.
                ModalWait::whenShown<MGMessageBox>([answer](MGMessageBox& box) { box.done(answer); });
            }
            click(w.cancelButton());
            if (w.window()->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                // Closes the window by force after noting the failure, since the modal run would
                // otherwise not return and the whole test program would hang.
                w.window()->done(-1);
            }
        });
        w.runModalWithMediaItem(item, EffectWindowController::kTypeSubtitle, QRect(), false);
        // The number of items the window reports as changed: 0 after the answer 1 (No), 1 after
        // the answer 2 (Save).
        m_changed = w.changedMediaItemArray().size();
    }
    std::shared_ptr<IM_MediaItem> twoTrackItem()
    {
        const QString path = SubtitleClipFixtures::twoTrackClip();
        EXPECT_FALSE(path.isEmpty());
        auto item = LumivarFixtures::probed(path);
        item->encodeParam()->containerFourCC = QVFourCC("MMKV"); // an output that keeps several tracks
        return item;
    }
    // The preview's output picture once the last edit has reached it.
    QImage outputPicture(const QString& path)
    {
        // Goes through m_window, so this helper works only inside the function passed to run().
        IM_EffectPlayer* player = m_window->playerCtrl()->effectPlayer();
        // A chosen track reaches the player as a later edit; a picture taken before that would
        // still show the previous subtitle.
        EXPECT_TRUE(TestWait::until([&] { return !player->hasPendingEdit(); }, 10000));
        EXPECT_TRUE(LumivarFixtures::waitForPicture(*player->playback()));
        EXPECT_TRUE(player->snapToFile(path, 1));
        // One pixel format for both sides, whatever the image file was loaded as.
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    int m_changed = 0;
    EffectWindowController* m_window = nullptr;
};

// Pixels of rows [top, bottom) whose grey differs by more than JPEG noise.
int differingPixels(const QImage& a, const QImage& b, int top, int bottom)
{
    // The pictures must both be at least as wide as the first one and reach down to bottom, since
    // no bounds are checked here; callers compare the sizes beforehand.
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A grey difference of exactly 60 is not counted, 61 is. Working on grey leaves out
            // small colour shifts from the compression.
            count += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

TEST(OnlyIntegerValueFormatter, TakesEmptyOrOneWholeIntegerAndRefusesTheRest)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // A sign alone, blanks on either side, a doubled sign, a decimal point and a character outside
    // ASCII are refused, while leading zeros and a plus sign pass.
    for (const Case c : {Case{"", true}, Case{"12", true}, Case{"-3", true}, Case{"+4", true}, Case{"007", true},
                         Case{"-", false}, Case{"1a", false}, Case{"a", false}, Case{"1.5", false}, Case{" 1", false},
                         Case{"1 ", false}, Case{"--1", false}, Case{"\xd9\xa3", false}}) {
        SCOPED_TRACE(c.text);
        OnlyIntegerValueFormatter formatter;
        QString text = QString::fromUtf8(c.text);
        int pos = 0;
        // A validator can also answer Intermediate; here that counts as refused just like Invalid,
        // because only Acceptable is compared.
        EXPECT_EQ(formatter.validate(text, pos) == QValidator::Acceptable, c.valid);
    }
}

TEST(SubtitleTrackTable, LanguagesAndKeepFlags)
{
    // E = 2 external files, D = 2 embedded tracks.
    tagMediaInfo info;
    info.path = QStringLiteral("/videos/film.mkv");
    // The first track carries a subtitle format code and the second has 0. This difference decides
    // which of them can be kept for the export below.
    info.subtitleTracks = {{1, 3, QVFourCC("SRT "), QStringLiteral("eng"), 0}, {1, 4, 0, QStringLiteral("fre"), 0}};
    auto item = std::make_shared<IM_MediaItem>(info);
    item->setExternalSubtitlePathArray({QStringLiteral("/s/a.srt"), QStringLiteral("/s/b.en.srt")});
    // Without descriptions (an item not probed) the embedded tracks are no rows.
    EXPECT_EQ(SubtitleTrackTable::rowCount(*item), 2);
    // The last added file comes first, so row 0 is the entry at index 1 (b.en.srt).
    EXPECT_EQ(SubtitleTrackTable::choiceForRow(*item, 0).external, 1);
    // Two rows exist, 0 and 1. Row 2 is past the end and -1 stands for no selection; neither may
    // yield an index, so the fields checked are -1.
    EXPECT_EQ(SubtitleTrackTable::choiceForRow(*item, 2).embedded, -1);
    EXPECT_EQ(SubtitleTrackTable::choiceForRow(*item, -1).external, -1);
    EXPECT_EQ(SubtitleTrackTable::languageFromFileName(QStringLiteral("/x/film.en.srt")), QStringLiteral("en"));
    // Only the part between the last two dots is looked at, and a full word such as "english" is
    // not taken for a code; the result is then empty, not a guess.
    EXPECT_EQ(SubtitleTrackTable::languageFromFileName(QStringLiteral("/x/film.english.srt")), QString());
    EXPECT_EQ(SubtitleTrackTable::languageFromFileName(QStringLiteral("/x/film.srt")), QString());
    // Ten letters are cut to eight, yet nine letters stay whole, so the length that triggers the
    // cut is not the length it cuts to.
    EXPECT_EQ(SubtitleTrackTable::fittedLanguage(QStringLiteral("Commentary")), QStringLiteral("Commenta"));
    EXPECT_EQ(SubtitleTrackTable::fittedLanguage(QStringLiteral("Narration")), QStringLiteral("Narration"));

    // Keep all marks the exportable tracks only and makes the output carry several.
    EXPECT_TRUE(SubtitleTrackTable::keepAllExportable(*item->mediaInfo()));
    EXPECT_EQ(item->mediaInfo()->subtitleTracks[0].keep, 1);
    // The track without a format code is passed over, though the call still returns true because
    // the other one was marked.
    EXPECT_EQ(item->mediaInfo()->subtitleTracks[1].keep, 0);
    EXPECT_EQ(item->mediaInfo()->bMultiTrack, 1);
    SubtitleTrackTable::clearKeepFlags(*item->mediaInfo());
    EXPECT_EQ(item->mediaInfo()->subtitleTracks[0].keep, 0);
}

TEST(SubtitleViewController, StyleTextAndSliderLabels)
{
    EXPECT_EQ(SubtitleViewController::styleText(kSubtitleFontTraitItalic), QStringLiteral("Italic"));
    EXPECT_EQ(SubtitleViewController::styleText(kSubtitleFontTraitBold), QStringLiteral("Bold"));
    // The traits are bits: italic and bold set together make 3.
    EXPECT_EQ(SubtitleViewController::styleText(3), QStringLiteral("Bold Italic"));
    EXPECT_EQ(SubtitleViewController::styleText(0), QStringLiteral("Regular"));
    // Bits other than the two traits are ignored, so a font that carries further flags still reads
    // as plain bold.
    EXPECT_EQ(SubtitleViewController::styleText(0x10000 | kSubtitleFontTraitBold), QStringLiteral("Bold"));
    EXPECT_EQ(SubtitleViewController::sliderLabelText(QStringLiteral("Position:"), 50, 100),
              QStringLiteral("Position: 50/100"));
}

TEST_F(SubtitlePaneTest, EntryShowsBothTracksKeepsLanguagesAndRowClicksChooseTracks)
{
    const auto item = twoTrackItem();
    ASSERT_EQ(item->subtitleDescriptions().size(), 2);
    ASSERT_TRUE(item->subtitleDescriptions().at(1).contains(QStringLiteral("Commentary")));
    run(item, [&](SubtitleViewController& pane) {
        // The descriptions are shown; the language codes stay for the output's tags.
        EXPECT_EQ(item->subtitleLangs(), (QStringList{QStringLiteral("eng"), QStringLiteral("fre")}));
        // The list is reversed: the second track stands in row 0 and the first in row 1.
        EXPECT_EQ(pane.rowTexts(),
                  (QStringList{item->subtitleDescriptions().at(1), item->subtitleDescriptions().at(0)}));
        // Opening the pane chooses nothing. No row is ticked and the pane is unchanged, so closing
        // it now would not raise the save question.
        EXPECT_EQ(pane.tickedRow(), -1);
        EXPECT_FALSE(pane.isChanged());
        EXPECT_FALSE(pane.isUIEnabled()) << "no track chosen";

        // The track window opens under the choice button.
        click(pane.choiceButton());
        ASSERT_TRUE(pane.trackWindow()->isVisible());
        // Both sides are screen coordinates: the lower left corner of the button is the upper left
        // corner of the window.
        EXPECT_EQ(pane.trackWindow()->pos(),
                  pane.choiceButton()->mapToGlobal(QPoint(0, pane.choiceButton()->height())));
        EXPECT_EQ(pane.trackWindow()->height(), pane.trackWindowFullHeight());

        clickRow(pane.trackTable(), 0); // the last track first
        // Row 0 of two embedded tracks is index 1, and choosing it also takes the item out of the
        // external and No Subtitle states.
        EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
        EXPECT_FALSE(item->useExternalSubtitle());
        EXPECT_FALSE(item->isNoSubtitle());
        EXPECT_EQ(pane.tickedRow(), 0);
        EXPECT_EQ(pane.choiceButton()->title(), item->subtitleDescriptions().at(1));
        EXPECT_TRUE(pane.isUIEnabled()) << "a SubRip track takes a style";
        EXPECT_TRUE(pane.isChanged());

        clickRow(pane.trackTable(), 1);
        EXPECT_EQ(item->indexOfSelectedSubtitle(), 0);
        EXPECT_EQ(pane.tickedRow(), 1);

        // Keep all keeps both tracks, No Subtitle clears them; neither ticks a row.
        click(pane.keepAllBox());
        EXPECT_TRUE(item->isKeepAllSubtitle());
        EXPECT_FALSE(item->isNoSubtitle());
        // Keeping several tracks and choosing one exclude each other, so the single index goes
        // back to -1.
        EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
        EXPECT_EQ(item->mediaInfo()->subtitleTracks[0].keep, 1);
        EXPECT_EQ(item->mediaInfo()->subtitleTracks[1].keep, 1);
        EXPECT_EQ(pane.tickedRow(), -1);
        // The button repeats the box's own title, which is compared with the widget so that the
        // wording can change without breaking the test.
        EXPECT_EQ(pane.choiceButton()->title(), pane.keepAllBox()->title());
        click(pane.noSubtitleBox());
        EXPECT_TRUE(item->isNoSubtitle());
        EXPECT_FALSE(item->isKeepAllSubtitle());
        // The two boxes exclude each other: ticking No Subtitle clears Keep all and the keep flags
        // it had set.
        EXPECT_EQ(pane.keepAllBox()->state(), 0);
        EXPECT_EQ(item->mediaInfo()->subtitleTracks[0].keep, 0);
        EXPECT_EQ(pane.choiceButton()->title(), QStringLiteral("No Subtitle"));

        // Activating another window hides the track window.
        QWidget other;
        other.show();
        other.activateWindow();
        pane.hiddenSubtitleTrackWindow();
        EXPECT_FALSE(pane.trackWindow()->isVisible());
        EXPECT_EQ(item->subtitleLangs(), (QStringList{QStringLiteral("eng"), QStringLiteral("fre")}));
    });
}

TEST_F(SubtitlePaneTest, RowsMapToFilesAndTracksWithTwoOfEachAndKeepAllKeepsThemAll)
{
    QTemporaryDir folder;
    const QString en = folder.filePath(QStringLiteral("film.en.srt"));
    const QString english = folder.filePath(QStringLiteral("film.english.srt"));
    ASSERT_TRUE(SubtitleClipFixtures::writeSubRip(en, QStringLiteral("HELLO")));
    ASSERT_TRUE(SubtitleClipFixtures::writeSubRip(english, QStringLiteral("HI")));
    const auto item = twoTrackItem();
    run(item, [&](SubtitleViewController& pane) {
        click(pane.choiceButton());
        for (const QString& path : {en, english}) {
            // The path is captured by value because the chooser is called after this line, from
            // within the click on Add, and is replaced on the next pass.
            LoadSubtitleManager::setFileChooser([path](QWidget*, const QString&, const QStringList&) {
                return LoadSubtitleManager::FileChoice{true, path, -1};
            });
            click(pane.addButton());
        }
        ASSERT_EQ(item->mediaInfo()->externalSubtitles.size(), 2u);
        EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].track.language, QStringLiteral("en"));
        // "english" is not a language code, so the entry exists with an empty language.
        EXPECT_EQ(item->mediaInfo()->externalSubtitles[1].track.language, QString());
        const QStringList d = item->subtitleDescriptions();
        EXPECT_EQ(pane.rowTexts(),
                  (QStringList{QStringLiteral("film.english"), QStringLiteral("film.en"), d.at(1), d.at(0)}));
        struct Case {
            int row;
            int32_t embedded;
            int32_t external;
        };
        // With two files and two tracks, rows 0 and 1 are the files 1 and 0, and rows 2 and 3 are
        // the tracks 1 and 0. The index that does not apply is -1, so exactly one of the two is
        // set.
        for (const Case c : {Case{0, -1, 1}, Case{1, -1, 0}, Case{2, 1, -1}, Case{3, 0, -1}}) {
            SCOPED_TRACE(c.row);
            clickRow(pane.trackTable(), c.row);
            EXPECT_EQ(item->indexOfSelectedSubtitle(), c.embedded);
            EXPECT_EQ(item->externalSubtitlePathIndexInArray(), c.external);
            EXPECT_EQ(item->useExternalSubtitle(), c.external >= 0);
            EXPECT_EQ(pane.tickedRow(), c.row);
            // Checks the way back as well: the choice stored in the item must lead to the row that
            // was clicked.
            EXPECT_EQ(SubtitleTrackTable::choiceRow(*item), c.row);
        }
        click(pane.keepAllBox());
        for (const auto& track : item->mediaInfo()->subtitleTracks) {
            EXPECT_EQ(track.keep, 1);
        }
        for (const auto& entry : item->mediaInfo()->externalSubtitles) {
            EXPECT_EQ(entry.track.keep, 1);
        }
        // Several kept tracks need an output that carries more than one, so this flag has to be
        // set together with the keep flags.
        EXPECT_EQ(item->mediaInfo()->bMultiTrack, 1);
        EXPECT_EQ(pane.tickedRow(), -1);
        // A row again clears every keep flag and both boxes.
        clickRow(pane.trackTable(), 2);
        EXPECT_EQ(pane.keepAllBox()->state(), 0);
        EXPECT_FALSE(item->isKeepAllSubtitle());
        EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].track.keep, 0);
        // Row 2 is this very track, and still its keep flag is 0: a single choice is stored as an
        // index, and the flags serve Keep all.
        EXPECT_EQ(item->mediaInfo()->subtitleTracks[1].keep, 0);

        // On a disc title the style controls follow the external file alone.
        item->setMediaType(kMediaTypeDVDTitle);
        // Row 3 is an embedded track, which takes no style on a disc title; row 1 is an external
        // file, which does.
        clickRow(pane.trackTable(), 3);
        EXPECT_FALSE(pane.isUIEnabled());
        clickRow(pane.trackTable(), 1);
        EXPECT_TRUE(pane.isUIEnabled());
        // Set back before run() closes the window, so that leaving it works on an ordinary file
        // item again.
        item->setMediaType(kMediaTypeFile);
    });
}

TEST_F(SubtitlePaneTest, TheChosenTrackIsBurntIntoTheOutputPreview)
{
    const auto item = twoTrackItem();
    QTemporaryDir folder;
    run(item, [&](SubtitleViewController& pane) {
        // The reference picture, taken before a track is chosen, so it carries no subtitle.
        const QImage none = outputPicture(folder.filePath(QStringLiteral("none.jpg")));
        click(pane.choiceButton());
        clickRow(pane.trackTable(), 1); // track 1, "ONE"
        const QImage one = outputPicture(folder.filePath(QStringLiteral("one.jpg")));
        clickRow(pane.trackTable(), 0); // track 2, "TWO TWO TWO"
        const QImage two = outputPicture(folder.filePath(QStringLiteral("two.jpg")));
        // differingPixels() reads both pictures by the size of the first, so unequal sizes have to
        // stop the test here.
        ASSERT_EQ(none.size(), QSize(160, 120));
        ASSERT_EQ(one.size(), none.size());
        ASSERT_EQ(two.size(), none.size());
        // The same frame above; the subtitle near the bottom, the wider text wider.
        EXPECT_LT(differingPixels(none, one, 0, 60), 20);
        EXPECT_GT(differingPixels(none, one, 60, 120), 30);
        // Compares the two texts with each other instead of with a fixed count, which keeps the
        // check independent of font and rendering.
        EXPECT_GT(differingPixels(none, two, 60, 120), differingPixels(none, one, 60, 120));
        EXPECT_GT(differingPixels(one, two, 60, 120), 30);
    });
}

TEST_F(SubtitlePaneTest, NoPutsTheWholeSubtitleStateBackAndSaveKeepsIt)
{
    QTemporaryDir folder;
    const QString added = folder.filePath(QStringLiteral("film.en.srt"));
    ASSERT_TRUE(SubtitleClipFixtures::writeSubRip(added, QStringLiteral("ADDED")));
    for (const int answer : {1, 2}) { // "No", then "Save"
        SCOPED_TRACE(answer);
        // A new item for each answer, so the state saved or put back in one pass cannot influence
        // the other.
        const auto item = twoTrackItem();
        // Taken before the window opens, because opening the pane could already touch the item and
        // No has to bring back the state from before that.
        const auto before = SubtitleViewController::SubtitleState::of(*item);
        // Declared outside the function so that it can be compared after run() has closed the
        // window.
        SubtitleViewController::SubtitleState edited;
        run(
            item,
            [&](SubtitleViewController& pane) {
                click(pane.choiceButton());
                clickRow(pane.trackTable(), 0);
                click(pane.keepAllBox());
                // The reference to added is good for as long as the chooser is set: the string
                // lives until the test ends and the chooser is used only within run().
                LoadSubtitleManager::setFileChooser([&](QWidget*, const QString&, const QStringList&) {
                    return LoadSubtitleManager::FileChoice{true, added, -1};
                });
                click(pane.addButton());
                // Adding probes the file first, and the entry appears when that is done; the
                // checks below would otherwise look at an empty list.
                ASSERT_TRUE(TestWait::until([&] { return item->mediaInfo()->externalSubtitles.size() == 1; }, 20000));
                EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].track.language, QStringLiteral("en"));
                EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 0);
                EXPECT_TRUE(item->useExternalSubtitle());
                EXPECT_EQ(pane.choiceButton()->title(), QStringLiteral("film.en"));
                // One file and two embedded tracks make three rows, with the added file first and
                // ticked although Keep all had been chosen before.
                EXPECT_EQ(pane.rowTexts().size(), 3);
                EXPECT_EQ(pane.tickedRow(), 0);
                click(pane.increaseButton());
                pane.changeColor(QColor(10, 200, 30));
                pane.transparencySlider()->setValue(40);
                // The first segment is position 0, which shows after saving as a vertical position
                // of 0.0.
                click(pane.segment(0));
                edited = SubtitleViewController::SubtitleState::of(*item);
                // Proves that the edits took effect; without a difference, the comparison after No
                // would pass even if nothing were put back.
                EXPECT_NE(edited, before);
            },
            answer);
        if (answer == 1) {
            // The comparison covers the state as a whole, so the added entry, the choice, the
            // flags and the style must have gone back together.
            EXPECT_EQ(SubtitleViewController::SubtitleState::of(*item), before);
            EXPECT_EQ(m_changed, 0);
        } else {
            EXPECT_EQ(SubtitleViewController::SubtitleState::of(*item), edited);
            EXPECT_EQ(item->externalSubtitle()->transparency, 40);
            EXPECT_EQ(item->externalSubtitle()->color, QColor(10, 200, 30));
            EXPECT_DOUBLE_EQ(item->externalSubtitle()->verticalPosPercent, 0.0);
            EXPECT_EQ(m_changed, 1);
        }
    }
}

TEST_F(SubtitlePaneTest, AddingAKnownFileAddsNoEntryAndAFileNameWithoutCodeGivesNoLanguage)
{
    QTemporaryDir folder;
    const QString english = folder.filePath(QStringLiteral("film.english.srt"));
    ASSERT_TRUE(SubtitleClipFixtures::writeSubRip(english, QStringLiteral("HELLO")));
    const auto item = twoTrackItem();
    run(item, [&](SubtitleViewController& pane) {
        LoadSubtitleManager::setFileChooser([&](QWidget*, const QString&, const QStringList&) {
            return LoadSubtitleManager::FileChoice{true, english, -1};
        });
        click(pane.choiceButton());
        click(pane.addButton());
        ASSERT_TRUE(TestWait::until([&] { return item->mediaInfo()->externalSubtitles.size() == 1; }, 20000));
        EXPECT_EQ(item->mediaInfo()->externalSubtitles[0].track.language, QString());
        EXPECT_EQ(pane.choiceButton()->title(), QStringLiteral("film.english"));
        // Choose a track, then pick the same file again: its row is chosen, no entry is added.
        clickRow(pane.trackTable(), 1);
        EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
        click(pane.addButton());
        // A fixed wait, because there is no event to wait for when nothing is to be added; it
        // gives a wrongly queued second entry time to appear.
        QTest::qWait(200);
        EXPECT_EQ(item->mediaInfo()->externalSubtitles.size(), 1u);
        EXPECT_EQ(item->externalSubtitlePathArray().size(), 1);
        EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 0);
        EXPECT_TRUE(item->useExternalSubtitle());
        EXPECT_EQ(pane.tickedRow(), 0);
    });
}

TEST_F(SubtitlePaneTest, AFileBesideTheSourceIsProbedThroughTheLoadQueueWhenAddIsPressed)
{
    QTemporaryDir folder;
    const QString clip = folder.filePath(QStringLiteral("film.mkv"));
    // The shared clip is copied so that the subtitle file can lie beside it under the same base
    // name without touching the folder of the fixture.
    ASSERT_TRUE(QFile::copy(SubtitleClipFixtures::twoTrackClip(), clip));
    const QString beside = folder.filePath(QStringLiteral("film.fr.srt"));
    ASSERT_TRUE(SubtitleClipFixtures::writeSubRip(beside, QStringLiteral("BONJOUR")));
    const auto item = LumivarFixtures::probed(clip);
    item->encodeParam()->containerFourCC = QVFourCC("MMKV");
    run(item, [&](SubtitleViewController& pane) {
        // The menu manager lists the file on entry; it has no probe entry yet.
        ASSERT_EQ(item->externalSubtitlePathArray(), QStringList{beside});
        EXPECT_TRUE(item->mediaInfo()->externalSubtitles.empty());
        EXPECT_EQ(pane.rowTexts().first(), QStringLiteral("film.fr"));
        // The chooser hands back a default choice without a file, so the entry that appears can
        // only come from the file beside the source.
        LoadSubtitleManager::setFileChooser(
            [](QWidget*, const QString&, const QStringList&) { return LoadSubtitleManager::FileChoice{}; });
        click(pane.choiceButton());
        click(pane.addButton());
        ASSERT_TRUE(TestWait::until([&] { return item->mediaInfo()->externalSubtitles.size() == 1; }, 20000));
        // A reference into the vector, valid as long as no further entry is added; the checks
        // below only read.
        const tagExternalSubtitleEntry& entry = item->mediaInfo()->externalSubtitles[0];
        EXPECT_EQ(entry.path, beside);
        EXPECT_EQ(entry.track.language, QStringLiteral("fr"));
        EXPECT_EQ(entry.track.fourCC, QVFourCC("SRT "));
        EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 0);
        EXPECT_TRUE(item->useExternalSubtitle());
        EXPECT_EQ(pane.choiceButton()->title(), QStringLiteral("film.fr"));
        EXPECT_EQ(pane.tickedRow(), 0);
        EXPECT_TRUE(pane.keepAllBox()->isEnabled());
        EXPECT_TRUE(pane.isUIEnabled());
        EXPECT_TRUE(pane.isChanged());
    });
    // The path was listed on entry and not by an edit of the user, so putting the state back
    // leaves it in place.
    EXPECT_TRUE(item->externalSubtitlePathArray() == QStringList{beside}) << "No keeps the listed file";
    EXPECT_TRUE(item->mediaInfo()->externalSubtitles.empty()) << "No drops the probe entry";
}

TEST_F(SubtitlePaneTest, SizeFieldArrowsFontAndSegments)
{
    const auto item = twoTrackItem();
    run(item, [&](SubtitleViewController& pane) {
        click(pane.choiceButton());
        clickRow(pane.trackTable(), 1);
        // The track window is put away first, so that the keys typed below go to the size field
        // and not to that window.
        pane.hiddenSubtitleTrackWindow();
        ASSERT_TRUE(pane.isUIEnabled());
        // Read from the item, so the test does not depend on what the default size is.
        const int32_t start = item->externalSubtitleFontSize();
        QLineEdit* field = pane.sizeField();

        // 8 is not applied; leaving the field puts the item's size back.
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("8"));
        EXPECT_EQ(item->externalSubtitleFontSize(), start);
        // Called directly in place of moving the focus away, so the end of editing does not depend
        // on the window system.
        pane.controlTextDidEndEditing();
        EXPECT_EQ(field->text(), QString::number(start));
        // Letters are refused by the formatter.
        field->selectAll();
        // The text is selected, so an accepted letter would have replaced the number altogether;
        // an unchanged field proves the refusal.
        QTest::keyClicks(field, QStringLiteral("x"));
        EXPECT_EQ(field->text(), QString::number(start));
        // 200 becomes 144 and is applied.
        field->selectAll();
        // The keys arrive one by one, and the cap of 144 acts while typing, without waiting for
        // the end of the edit.
        QTest::keyClicks(field, QStringLiteral("200"));
        EXPECT_EQ(field->text(), QStringLiteral("144"));
        EXPECT_EQ(item->externalSubtitleFontSize(), 144);

        // Increase at 144 changes nothing but marks the pane changed.
        pane.initExternalSubtitleFromMediaItem();
        EXPECT_FALSE(pane.isChanged());
        click(pane.increaseButton());
        EXPECT_EQ(item->externalSubtitleFontSize(), 144);
        EXPECT_TRUE(pane.isChanged());
        // One step down from the cap: 144 - 1 = 143, in the item and in the field.
        click(pane.decreaseButton());
        EXPECT_EQ(item->externalSubtitleFontSize(), 143);
        EXPECT_EQ(field->text(), QStringLiteral("143"));

        // A bold font of 200 points is capped at 144; the style field reads the traits.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(200);
        font.setBold(true);
        pane.changeFont(font);
        EXPECT_EQ(item->externalSubtitleFontSize(), 144);
        EXPECT_EQ(item->externalSubtitleFontStyle(), kSubtitleFontTraitBold);
        EXPECT_EQ(pane.styleField()->text(), QStringLiteral("Bold"));
        // Compared with the item's name and not with the literal above, so a system that
        // substitutes the font does not fail the test.
        EXPECT_EQ(pane.fontField()->text(), item->externalSubtitleFontName());
        EXPECT_EQ(pane.sizeField()->text(), QStringLiteral("144"));

        // Segments move the slider and the item's position; only the pressed one is selected.
        click(pane.segment(1));
        // The slider runs to 100 and the item stores a fraction, so the middle segment is 50 on
        // one side and 0.5 on the other.
        EXPECT_EQ(pane.positionSlider()->value(), 50);
        EXPECT_DOUBLE_EQ(item->externalSubtitleVerticalPosPercent(), 0.5);
        // Without this mark the stored fraction would not count as a position chosen by the user.
        EXPECT_TRUE(item->externalSubtitle()->useCustomSubPos);
        EXPECT_EQ(pane.positionLabel()->text(), QStringLiteral("Position: 50/100"));

        // Reset: no subtitle, transparency 0, the position back at the bottom; the title stays.
        const QString title = pane.choiceButton()->title();
        // Moves the transparency away from 0, so that the reset below has a value to put back.
        pane.transparencySlider()->setValue(30);
        EXPECT_EQ(item->externalSubtitleTrans(), 30);
        click(pane.resetButton());
        EXPECT_TRUE(item->isNoSubtitle());
        EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
        EXPECT_EQ(item->externalSubtitleTrans(), 0);
        EXPECT_EQ(pane.positionSlider()->value(), 100);
        EXPECT_EQ(pane.choiceButton()->title(), title);
    });
}

TEST_F(SubtitlePaneTest, AnItemWithoutSubtitlesShortensTheTrackWindowAndTipsAndSearchBehave)
{
    const auto item = LumivarFixtures::probed(LumivarFixtures::indexedClip());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // Links to local files are caught too, so a wrongly opened one is recorded by the test and
    // does not reach the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    run(item, [&](SubtitleViewController& pane) {
        EXPECT_TRUE(pane.rowTexts().isEmpty());
        EXPECT_FALSE(pane.keepAllBox()->isEnabled());
        EXPECT_LT(pane.trackWindow()->height(), pane.trackWindowFullHeight());
        // The window ends exactly where the Keep all box begins, which hides the box and what lies
        // below it when there is nothing to keep.
        EXPECT_EQ(pane.trackWindow()->height(), pane.keepAllBox()->geometry().top());

        click(pane.choiceButton());
        click(pane.embedTipsButton());
        ASSERT_TRUE(pane.tipWindow());
        EXPECT_TRUE(pane.tipWindow()->isVisible());
        EXPECT_TRUE(pane.tipWindow()->findChild<QLabel*>()->text().contains(QStringLiteral("printed on video")));

        // Search: nothing set logs only; a setting that is not a web address opens nothing.
        UserDefaults::standard().removeObject(kSubtitleSearchURLKey);
        click(pane.searchButton());
        // A setting can hold any text, so this one has a valid link form but another scheme; it
        // must be turned down before the desktop service is asked.
        UserDefaults::standard().setObject(QStringLiteral("file:///etc/passwd"), kSubtitleSearchURLKey);
        click(pane.searchButton());
        EXPECT_TRUE(catcher.opened.isEmpty());
        UserDefaults::standard().setObject(QStringLiteral("https://subtitles.example/"), kSubtitleSearchURLKey);
        click(pane.searchButton());
        ASSERT_EQ(catcher.opened.size(), 1);
        EXPECT_EQ(catcher.opened.first(), QUrl(QStringLiteral("https://subtitles.example/")));
        // The setting is stored outside the pane and would otherwise carry over into later tests.
        UserDefaults::standard().removeObject(kSubtitleSearchURLKey);
        // Tips and search leave the item alone, so run() finds the pane unchanged and does not
        // wait for a save question.
        EXPECT_FALSE(pane.isChanged());
    });
    // The handlers point to catcher, a local object, and are taken out before it is destroyed at
    // the end of the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "SubtitleViewControllerTest.moc"
