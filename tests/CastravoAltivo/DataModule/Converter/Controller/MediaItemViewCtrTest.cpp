/*
 * Checks one row of the converter list: how its status number decides labels and buttons, which
 * requests its controls send to the list, and how title, thumbnail and information texts follow
 * the item. The status rules are tested first, without a widget. Most widget tests then build a
 * row over plainItem and call its setters directly, with RecordingList noting the requests and
 * answering the row's questions. The engine tests hand the row to a real convert task, whose
 * messages change the status while a watcher notes the result. The last test measures the geometry
 * of the controls that are shown.
 */
#include "RowTestSupport.h"

#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "Foundation/CocoaControl/Control/CustomPopUpButton.h"
#include "Foundation/CocoaControl/Control/CustomerProgressView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/Velmora.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace RowTestSupport;

namespace {

// One line of the status table. The shown flags mean that the widget isn't explicitly hidden, and
// progressPane tells which of the two pages of displayBox is current.
struct LookCase {
    int32_t status;
    bool progressPane;
    const char* text;
    bool icon;
    const char* colour; // palette name of the status text
    bool convertShown;
    bool convertEnabled;
    bool cancelShown;
    bool cancelEnabled;
};

// Any name other than the two listed falls through to the common text colour, so a mistyped name
// in the table would be compared with that colour instead of being reported.
QColor named(const char* colour)
{
    const QString name = QString::fromLatin1(colour);
    if (name == QLatin1String("color_F9745F")) {
        return ThemeColor::color_F9745F().color();
    }
    if (name == QLatin1String("color_A26EEA")) {
        return ThemeColor::color_A26EEA().color();
    }
    return ThemeColor::commonTextColor().color();
}

void expectLook(const MediaItemViewCtr& row, const LookCase& c, const char* where)
{
    SCOPED_TRACE(testing::Message() << where << " status " << c.status);
    EXPECT_EQ(row.converterStatus(), c.status);
    EXPECT_EQ(row.displayBox()->currentWidget(), c.progressPane ? row.progressView() : row.subTitleView());
    EXPECT_EQ(row.statusLabel()->text(), QString::fromLatin1(c.text));
    // isHidden is used instead of isVisible because the row itself may never have been shown.
    // Children of such a row all answer false to isVisible, while isHidden still tells whether the
    // row hid them.
    EXPECT_EQ(!row.statusImage()->isHidden(), c.icon);
    EXPECT_EQ(textColour(row.statusLabel()), named(c.colour));
    EXPECT_EQ(!row.convertButton()->isHidden(), c.convertShown);
    EXPECT_EQ(row.convertButton()->isEnabled(), c.convertEnabled);
    EXPECT_EQ(!row.cancelButton()->isHidden(), c.cancelShown);
    EXPECT_EQ(row.cancelButton()->isEnabled(), c.cancelEnabled);
}

} // namespace

// At 59 and below the text counts seconds, with 0 raised to 1. The values 60 to 62 give a plain "1
// min". For 63, 210 and 3600 minutes get one decimal: 63 / 60 = 1.05 is shown as 1.1, 210 / 60 as
// 3.5 and 3600 / 60 as 60.0.
TEST(ConverterStatusTest, RemainedTimeTable)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {63, "1.1 min left"}, {62, "1 min left"}, {61, "1 min left"}, {60, "1 min left"}, {59, "59 s left"},
        {2, "2 s left"},      {1, "1 s left"},    {0, "1 s left"},    {3600, "60.0 min left"}, {210, "3.5 min left"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(MediaItemViewCtr::getConvertingRemainedTime(seconds), QString::fromLatin1(text)) << seconds;
    }
    // Without an estimate yet the status says so instead of "1 s left".
    EXPECT_EQ(ConverterStatusRules::progressStatusText(0, 0), QStringLiteral("Converting..."));
    EXPECT_EQ(ConverterStatusRules::progressStatusText(99, 0), QStringLiteral("Converting..."));
    // At 0 and 99 percent a remaining time of 0 means that there is no estimate. At 100 percent it
    // is a real zero and gets the lowest text of the table above.
    EXPECT_EQ(ConverterStatusRules::progressStatusText(100, 0), QStringLiteral("1 s left"));
    EXPECT_EQ(ConverterStatusRules::progressStatusText(42, 210), QStringLiteral("3.5 min left"));
}

TEST(ConverterStatusTest, TaskStateTableAndPredicates)
{
    // The position in the array is the task state, from 0 to 8, and the entry is the row status
    // expected for it when the second argument is 0.
    const int32_t expected[] = {1, 16, 4, 4, 16, 1, 8, 32, 1};
    for (int32_t state = 0; state <= 8; ++state) {
        EXPECT_EQ(ConverterStatusRules::statusForTaskState(state, 0), expected[state]) << state;
    }
    // The second argument changes the outcome only in the combination of state 7 with 2, which
    // gives 128 instead of 32. State 7 with 1 and state 6 with 2 give the same as with 0.
    EXPECT_EQ(ConverterStatusRules::statusForTaskState(7, 2), 128);
    EXPECT_EQ(ConverterStatusRules::statusForTaskState(7, 1), 32);
    EXPECT_EQ(ConverterStatusRules::statusForTaskState(6, 2), 8);

    // The statuses are powers of two from 1 to 4096. Between them the loops sort all thirteen
    // twice, as finished or not and as showing action buttons or not, so a new status needs a
    // place in both.
    for (int32_t status : {8, 32, 128, 512, 2048}) {
        EXPECT_TRUE(ConverterStatusRules::isFinished(status)) << status;
    }
    for (int32_t status : {1, 2, 4, 16, 64, 256, 1024, 4096}) {
        EXPECT_FALSE(ConverterStatusRules::isFinished(status)) << status;
    }
    for (int32_t status : {2, 4, 64}) {
        EXPECT_TRUE(ConverterStatusRules::isRunning(status)) << status;
        EXPECT_FALSE(ConverterStatusRules::isCanShowActionBtn(status)) << status;
    }
    for (int32_t status : {16, 1024, 4096}) {
        EXPECT_FALSE(ConverterStatusRules::isCanShowActionBtn(status)) << status;
    }
    for (int32_t status : {1, 8, 32, 128, 256, 512, 2048}) {
        EXPECT_TRUE(ConverterStatusRules::isCanShowActionBtn(status)) << status;
        EXPECT_FALSE(ConverterStatusRules::isRunning(status)) << status;
    }
    EXPECT_TRUE(ConverterStatusRules::isPaused(16));
    EXPECT_TRUE(ConverterStatusRules::isWaiting(2));
}

TEST(MediaItemViewCtrTest, StatusGivesLook)
{
    // The lines follow a few rules. On the progress page the cancel button takes the place of the
    // convert button, on the other page it is the reverse. The convert button is disabled only for
    // 32 and 128, so a failed conversion (8) can be started again. The cancel button is disabled
    // only for 1024 and 4096, where a cancel or delete is already under way.
    const LookCase cases[] = {
        {1, false, "", false, "", true, true, false, true},
        {2, true, "Waiting...", false, "", false, true, true, true},
        {4, true, "Converting...", false, "", false, true, true, true},
        {8, false, "Failed", true, "color_F9745F", true, true, false, true},
        {16, true, "Paused", false, "", false, true, true, true},
        {32, false, "Successful", true, "color_A26EEA", true, false, false, true},
        {64, true, "Add to Videos/Music...", false, "", false, true, true, true},
        {128, false, "Failed to add to Videos/Music", true, "color_F9745F", true, false, false, true},
        {1024, true, "Canceling...", false, "", false, true, true, false},
        {2048, false, "", false, "", true, true, false, true},
        {4096, true, "Deleting...", false, "", false, true, true, false},
    };
    for (const LookCase& c : cases) {
        // Each status gets a new row, so nothing can be left over from the line before.
        auto row = makeRow(plainItem());
        row->convertButton()->setEnabled(true); // as the list leaves a ready row
        row->setConverterStatus(c.status);
        expectLook(*row, c, "alone");
    }

    // 256 and 512 change the value only.
    for (int32_t status : {256, 512}) {
        auto row = makeRow(plainItem());
        row->setConverterStatus(ConverterStatusConverting);
        // Gives the row a text and a page that would visibly change if the next status redrew
        // anything. The predicates checked below do follow the new value.
        row->updateConvertProgress(42, 210);
        row->setConverterStatus(status);
        EXPECT_EQ(row->converterStatus(), status);
        EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("3.5 min left"));
        EXPECT_EQ(row->displayBox()->currentWidget(), row->progressView());
        EXPECT_FALSE(row->isRunning());
        EXPECT_TRUE(row->isCanShowActionBtn());
    }

    // In merge mode the buttons keep what they had, the convert button disabled.
    for (const LookCase& c : cases) {
        auto row = makeRow(plainItem());
        row->setMergerAll(true);
        row->setConverterStatus(c.status);
        // Page, text, icon and colour are still taken from the table. Only the four button fields
        // are replaced, by the state a new row's buttons have.
        LookCase merged = c;
        merged.convertShown = true;
        merged.convertEnabled = false;
        merged.cancelShown = false;
        merged.cancelEnabled = true;
        expectLook(*row, merged, "merge");
    }

    // A row to be deleted no longer swaps its buttons for the running look.
    auto row = makeRow(plainItem());
    row->setWillDelete();
    row->setConverterStatus(ConverterStatusConverting);
    EXPECT_FALSE(row->convertButton()->isHidden());
    EXPECT_TRUE(row->cancelButton()->isHidden());
    // The page still follows the status; only the exchange of the two buttons is held back.
    EXPECT_EQ(row->displayBox()->currentWidget(), row->progressView());
}

// The label's right edge stays where it is. Without the icon the label starts at the icon's place
// with a width of 111; with the icon it starts 20 further right and is 111 - 20 = 91 wide.
TEST(MediaItemViewCtrTest, StatusTextMovesBesideTheIcon)
{
    auto row = makeRow(plainItem());
    const int iconX = row->statusImage()->x();
    row->setConverterStatus(ConverterStatusConverting);
    EXPECT_EQ(row->statusLabel()->x(), iconX);
    EXPECT_EQ(row->statusLabel()->width(), 111);
    row->setConverterStatus(ConverterStatusFailed);
    EXPECT_EQ(row->statusLabel()->x(), iconX + 20);
    EXPECT_EQ(row->statusLabel()->width(), 91);
}

TEST(MediaItemViewCtrTest, ProgressAndDeletedRowsIgnoreCallbacks)
{
    auto row = makeRow(plainItem());
    row->setConverterStatus(ConverterStatusConverting);
    row->updateConvertProgress(42, 210);
    EXPECT_EQ(row->progressLabel()->text(), QStringLiteral("42%"));
    EXPECT_FLOAT_EQ(row->progressBar()->value(), 42.0f);
    EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("3.5 min left"));
    // Leaving the converting status clears label and bar, so the 42 percent can't show up again at
    // the start of another conversion.
    row->setConverterStatus(ConverterStatusSuccessful);
    EXPECT_EQ(row->progressLabel()->text(), QStringLiteral("0%"));
    EXPECT_FLOAT_EQ(row->progressBar()->value(), 0.0f);
}

// The statuses are set by hand between the clicks because the same control asks for different
// things: clickPauseOrResume sends a pause while converting, a resume while paused and nothing
// while waiting. The cancel button is clicked in the waiting look, one of those in which it is
// shown.
TEST(MediaItemViewCtrTest, ButtonsMakeTheirRequests)
{
    auto row = makeRow(plainItem());
    RecordingList list;
    row->setDelegate(&list);
    row->convertButton()->setEnabled(true);
    row->view()->show();
    const auto click = [](QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); };

    click(row->convertButton());
    row->setConverterStatus(ConverterStatusConverting);
    row->clickPauseOrResume();
    row->setConverterStatus(ConverterStatusPaused);
    row->clickPauseOrResume();
    row->setConverterStatus(ConverterStatusWaiting);
    row->clickPauseOrResume(); // ignored while waiting
    click(row->cancelButton());
    row->setConverterStatus(ConverterStatusReady);
    for (const char* name : {"trim", "crop", "effect", "format", "metadata", "compress"}) {
        // A disabled button swallows the mouse click, so each one is enabled first, whatever the
        // row made of the item.
        row->button(QString::fromLatin1(name))->setEnabled(true);
        click(row->button(QString::fromLatin1(name)));
    }
    row->clickDeleteBtn();
    row->playButtonClick();
    row->clickEditSubtitle();
    // Thirteen requests in the order of the calls. The one made while waiting has left no entry,
    // and trim, crop, effect and subtitle editing differ only in the number after "edit".
    EXPECT_EQ(list.calls, (QStringList{"start", "pause", "resume", "cancel", "edit0", "edit1", "edit2", "format",
                                       "metadata", "compress", "delete", "play", "edit3"}));

    // The format request only goes out while its button is visible and enabled.
    list.calls.clear();
    row->setMergerAll(true);
    // Called directly instead of by a click, so it is the method itself that has to hold the
    // request back in merge mode.
    row->clickSeleteFormat();
    EXPECT_EQ(list.count(QStringLiteral("format")), 0);
}

TEST(MediaItemViewCtrTest, ListCommands)
{
    auto item = plainItem();
    auto row = makeRow(item);
    row->setIsConvertOrBurn(true);
    for (const char* name : {"trim", "crop", "effect", "format"}) {
        EXPECT_FALSE(row->button(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_FALSE(row->subtitlePullDown()->isEnabled());
    // Set before the controls are released. The row must not simply enable everything again but
    // has to look at the item's record, so trim comes back and crop does not.
    item->encodeParam()->VideoDisable = 1;
    row->setIsConvertOrBurn(false);
    EXPECT_TRUE(row->button(QStringLiteral("trim"))->isEnabled());
    EXPECT_FALSE(row->button(QStringLiteral("crop"))->isEnabled()); // the video goes nowhere
    EXPECT_TRUE(row->subtitlePullDown()->isEnabled());

    // The list's shared buttons are lent only while the row shows its action buttons.
    QWidget elsewhere;
    // Lives on the stack and is declared after both widgets that become its parent. It is
    // therefore destroyed first and takes itself out of its parent, which would otherwise delete
    // it as a child.
    QPushButton play(&elsewhere);
    row->setConverterStatus(ConverterStatusConverting);
    row->addPlayBtn(&play);
    EXPECT_EQ(play.parentWidget(), &elsewhere);
    row->setConverterStatus(ConverterStatusReady);
    row->addPlayBtn(&play);
    EXPECT_EQ(play.parentWidget(), row->view());
    // The lent button is laid exactly over the row's own play button, whose geometry therefore has
    // to be kept up even where the lent one is used.
    EXPECT_EQ(play.geometry(), row->button(QStringLiteral("play"))->geometry());
    play.setParent(&elsewhere);

    row->setWillDelete();
    // Marking the row for deletion leaves its delete button showing. That button and the play
    // button are found hidden once the row has been selected.
    EXPECT_FALSE(row->button(QStringLiteral("delete"))->isHidden());
    row->setIsSelected(true);
    EXPECT_TRUE(row->isSelected());
    EXPECT_TRUE(row->button(QStringLiteral("delete"))->isHidden());
    EXPECT_TRUE(row->button(QStringLiteral("play"))->isHidden());
    row->setAllowMetadata(false);
    EXPECT_TRUE(row->button(QStringLiteral("metadata"))->isHidden());
}

TEST(MediaItemViewCtrTest, MergeChainMarks)
{
    // One row: no mark.
    auto only = makeRow(plainItem());
    only->setMergerAll(true);
    // The type is the row's place in the merge chain: 0 first, 1 in between, 2 last and 3 alone.
    // Each mark points to a neighbour, so the first row has only the lower one and the last only
    // the upper one.
    only->setMediaItemType(3);
    EXPECT_TRUE(only->lockUpImgView()->isHidden());
    EXPECT_TRUE(only->lockBelowImgView()->isHidden());

    // Three rows: lower mark, both, upper mark.
    const std::tuple<int32_t, bool, bool> chain[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto& [type, up, below] : chain) {
        auto row = makeRow(plainItem());
        row->setMergerAll(true);
        row->setMediaItemType(type);
        EXPECT_EQ(!row->lockUpImgView()->isHidden(), up) << type;
        EXPECT_EQ(!row->lockBelowImgView()->isHidden(), below) << type;
        // The type stays set, so the marks have to depend on merge mode as well and not on the
        // type alone.
        row->setMergerAll(false);
        EXPECT_TRUE(row->lockUpImgView()->isHidden());
        EXPECT_TRUE(row->lockBelowImgView()->isHidden());
    }
}

TEST(MediaItemViewCtrTest, InformationTexts)
{
    struct Case {
        const char* path;
        const char* format;
    } cases[] = {{"/media/dvd/VTS_01_0.ifo", "VOB"}, {"/media/dvd/VTS_01_0.ifo:x", "VOB"}, {"/media/clip.mov", "MOV"}};
    // The format is read from the path text, so these files need not exist. An .ifo path counts as
    // VOB, also with a part after a colon; the .mov path gives its extension in capitals.
    for (const Case& c : cases) {
        auto item = plainItem();
        item->setMediaPath(QString::fromLatin1(c.path));
        auto row = makeRow(item);
        EXPECT_EQ(row->label(QStringLiteral("lblOriginalFormat_"))->text(), QString::fromLatin1(c.format)) << c.path;
    }

    auto video = plainItem();
    auto row = makeRow(video);
    EXPECT_EQ(row->label(QStringLiteral("lblOriginalResolutian_"))->text(), QStringLiteral("640*360"));
    EXPECT_FALSE(row->label(QStringLiteral("lblOriginalResolutian_"))->isHidden());

    // Audio only: no resolution on either side, the sound illustration.
    auto audio = plainItem();
    audio->setHasVideo(false);
    audio->mediaInfo()->srcWidth = 0;
    audio->mediaInfo()->srcHeight = 0;
    auto audioRow = makeRow(audio);
    for (const char* name : {"lblOriginalResolutian_", "lblTargetResolutian_"}) {
        // The text is replaced as well as hidden, so an old size can't come back if the label is
        // shown again.
        EXPECT_EQ(audioRow->label(QString::fromLatin1(name))->text(), QStringLiteral("--")) << name;
        EXPECT_TRUE(audioRow->label(QString::fromLatin1(name))->isHidden()) << name;
    }
    EXPECT_TRUE(audioRow->label(QStringLiteral("TargetResolutianImgView_"))->isHidden());

    // Video switched off in the record: no target resolution even with a size known.
    auto noVideo = plainItem();
    noVideo->encodeParam()->VideoDisable = 1;
    auto noVideoRow = makeRow(noVideo);
    EXPECT_EQ(noVideoRow->label(QStringLiteral("lblTargetResolutian_"))->text(), QStringLiteral("--"));

    // With the accelerated mark, a quarter of the length gives a quarter of the size.
    const QString file = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(file.isEmpty());
    auto real = ConverterTestSupport::probedWithFormat(file, ConverterTestSupport::kMP4FormatId);
    ASSERT_TRUE(real);
    real->setLength(8.0);
    real->setTrimLength(2.0);
    auto realRow = makeRow(real);
    // The mark is set after the row was made, so updateMediaItem is needed to work out the target
    // size again.
    realRow->setIsSmartCovert(true);
    realRow->updateMediaItem();
    const int64_t size = MediaItemExtended::getMediaSize(*real);
    // The expected text is worked out from the item's own media size, so it doesn't depend on how
    // large ffmpeg made the file. The cast drops the fraction: 1000001 bytes would give 1000001 *
    // 2 / 8 = 250000.25, shown as the text for 250000.
    EXPECT_EQ(realRow->label(QStringLiteral("lblTargetSize_"))->text(),
              convertSizeToMacOSString(static_cast<int64_t>(static_cast<double>(size) * real->trimLength() / 8.0)));
}

TEST(MediaItemViewCtrTest, Thumbnails)
{
    QTemporaryDir folder;
    auto item = plainItem();
    auto row = makeRow(item);
    // Kept to show that a path to a missing file leaves the picture untouched although the path
    // itself is stored.
    const QImage before = row->thumbnailView()->pixmap().toImage();

    // Missing file: only the path is noted.
    row->setThunmbnailPath(folder.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(row->thunmbnailPath(), folder.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(row->thumbnailView()->pixmap().toImage(), before);

    // Unreadable file: a black thumbnail, also the item's picture.
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("not a picture");
    // Closed before the row reads it, because written data may still sit in the buffer of the open
    // file.
    brokenFile.close();
    row->setThunmbnailPath(broken);
    const QImage black = row->thumbnailView()->pixmap().toImage();
    EXPECT_EQ(black.pixelColor(black.width() / 2, black.height() / 2), QColor(Qt::black));
    EXPECT_EQ(item->thumbnailPath(), broken);
    EXPECT_FALSE(item->image().isNull());

    // A real picture is centred on black.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture));
    row->setThunmbnailPath(picture);
    const QImage shown = row->thumbnailView()->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(2, shown.height() / 2), QColor(Qt::black));
    EXPECT_EQ(item->thumbnailPath(), picture);
}

TEST(MediaItemViewCtrTest, TitleEditing)
{
    auto item = plainItem();
    item->setDstTitle(QStringLiteral("Holiday"));
    auto row = makeRow(item);
    RecordingList list;
    row->setDelegate(&list);
    HMEditTitle* field = row->titleField();
    row->view()->show();
    // Mouse and key events are sent to the field next, so the test waits until the window system
    // has really put the window up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row->view()));

    // A click starts editing; the same title in other letters ends it without asking.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(field->isEditable());
    // Differs from "Holiday" only in case, which counts as no change, so the list isn't asked at
    // all.
    field->setText(QStringLiteral("HOLIDAY"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isEditable());
    EXPECT_EQ(list.count(QStringLiteral("didChange:HOLIDAY")), 0);

    // A refused title brings the current one back.
    list.acceptTitle = false;
    row->renameDisplayName();
    field->setText(QStringLiteral("Other"));
    QTest::keyClick(field, Qt::Key_Return);
    // The list is asked with the typed title and its answer decides. On a refusal both the field
    // and the item have to end up with the old title.
    EXPECT_EQ(list.count(QStringLiteral("didChange:Other")), 1);
    EXPECT_EQ(field->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Holiday"));

    // An accepted one becomes the item's.
    list.acceptTitle = true;
    row->renameDisplayName();
    field->setText(QStringLiteral("Trip"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Trip"));

    // While a batch runs the list says no and nothing changes.
    list.allowChange = false;
    row->renameDisplayName();
    // setText works on a field that isn't editable too. Return is thus pressed with a changed text
    // in the field, and the title must still not be taken over.
    field->setText(QStringLiteral("Later"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(item->dstTitle(), QStringLiteral("Trip"));
    EXPECT_FALSE(field->isEditable());
}

// At rest the field shows the title with its suffix, while being edited only the item's own title.
// Otherwise the suffix would be typed back into the title and added once more.
TEST(MediaItemViewCtrTest, VRSuffixHiddenWhileEditing)
{
    auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kHTCViveFormatId);
    item->setDstTitle(QStringLiteral("Dive"));
    auto row = makeRow(item);
    row->updateVideoMode(1);
    ASSERT_TRUE(MediaItemExtended::shouldHandleVRSuffix(*item));
    EXPECT_EQ(row->titleField()->text(), MediaItemExtended::dstVRTitle(*item));
    // Makes sure that the suffix really changes the text; without it the check after the click
    // would prove nothing.
    EXPECT_NE(row->titleField()->text(), QStringLiteral("Dive"));
    row->view()->show();
    QTest::mouseClick(row->titleField(), Qt::LeftButton);
    EXPECT_EQ(row->titleField()->text(), QStringLiteral("Dive"));
}

TEST(MediaItemViewCtrTest, VRPlaceholderStaysForModeZero)
{
    auto item = plainItem();
    auto row = makeRow(item);
    CMMenu* menu = row->vrModePopUp()->menu();
    const QString placeholder = QStringLiteral("Video Mode...");
    row->updateVideoMode(0);
    // A negative index means that the menu has no such entry. Mode 0 is the state without a
    // choice, so the placeholder has to stay and be selected.
    EXPECT_GE(menu->indexOfItemWithTitle(placeholder), 0);
    EXPECT_EQ(row->vrModePopUp()->titleOfSelectedItem(), placeholder);

    RecordingList list;
    row->setDelegate(&list);
    // The click writes the mode into the item and asks the list for a reset. The placeholder is
    // checked after updateVideoMode has been given the new mode.
    row->clickVRVideoModeSetting(menu->itemWithTitle(QStringLiteral("3D 360 LR")).get());
    EXPECT_EQ(MediaItemExtended::getVRMode(*item), 3);
    EXPECT_EQ(list.count(QStringLiteral("reset")), 1);
    row->updateVideoMode(3);
    EXPECT_LT(menu->indexOfItemWithTitle(placeholder), 0);
    EXPECT_EQ(row->vrModePopUp()->titleOfSelectedItem(), QStringLiteral("3D 360 LR"));

    auto other = makeRow(plainItem());
    // Opening the menu is enough to remove the placeholder, even though no mode has been chosen
    // yet.
    other->menuWillOpen();
    EXPECT_LT(other->vrModePopUp()->menu()->indexOfItemWithTitle(placeholder), 0);
}

// ---- real engine tasks

namespace {

// Notes the row's status each time the task reports, after the row has handled the message.
class StatusWatcher : public IM_ConvertTaskDelegate {
public:
    // Keeps a bare pointer, so the row has to live at least until the task's last message.
    // RunningRow sees to that by holding both.
    explicit StatusWatcher(MediaItemViewCtr* row) : m_row(row) {}
    QList<int32_t> seen;
    bool ended = false;
    void mediaConvertStartTask(IM_ConvertTask&) override { seen << m_row->converterStatus(); }
    void mediaConvertEndTask(IM_ConvertTask&) override
    {
        seen << m_row->converterStatus();
        ended = true;
    }

private:
    MediaItemViewCtr* m_row;
};

// Members are destroyed from the last to the first: the task is let go before the watcher it
// reports to, and the watcher before the row it points at.
struct RunningRow {
    std::shared_ptr<MediaItemViewCtr> row;
    std::shared_ptr<StatusWatcher> watcher;
    std::shared_ptr<IM_ConvertTask> task;
};

// Gets everything ready but does not start the task, so the caller can look at the waiting row
// first. If the item or the task can't be made, task stays null, which is why callers assert it
// before anything else.
RunningRow startRow(const QString& output)
{
    RunningRow running;
    const QString source = MediaFixtures::videoWithAudio();
    auto item = ConverterTestSupport::probedWithFormat(source, ConverterTestSupport::kMP4FormatId);
    if (!item) {
        return running;
    }
    running.row = makeRow(item);
    running.watcher = std::make_shared<StatusWatcher>(running.row.get());
    running.task = Velmora::createConvertTask(item, output, running.row, false);
    if (!running.task) {
        return running;
    }
    // The row was already handed to createConvertTask. The watcher joins after it and so reads the
    // status that the row has made of the same message.
    running.task->addDelegate(running.watcher);
    running.row->setConverterItem(running.task);
    running.row->setConverterStatus(ConverterStatusWaiting);
    return running;
}

} // namespace

TEST(MediaItemViewCtrEngineTest, RealTaskDrivesRowToSuccessful)
{
    QTemporaryDir folder;
    RunningRow running = startRow(folder.filePath(QStringLiteral("out.mp4")));
    ASSERT_TRUE(running.task);
    EXPECT_EQ(running.row->statusLabel()->text(), QStringLiteral("Waiting..."));
    running.task->start();
    // The task's messages need a running event loop, which this wait provides for up to two
    // minutes.
    QTRY_VERIFY_WITH_TIMEOUT(running.watcher->ended, 120000);
    ASSERT_EQ(running.task->state(), ConvertTaskStateSucceeded) << running.task->errorText().toStdString();
    // One entry from the start message and one from the end message are the least there can be.
    // The first has to be the converting status, not the waiting status set by startRow.
    ASSERT_GE(running.watcher->seen.size(), 2);
    EXPECT_EQ(running.watcher->seen.first(), ConverterStatusConverting);
    EXPECT_EQ(running.row->converterStatus(), ConverterStatusSuccessful);
    EXPECT_EQ(running.row->statusLabel()->text(), QStringLiteral("Successful"));
    EXPECT_FALSE(running.row->convertButton()->isEnabled());
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("out.mp4"))).size() > 0);
}

TEST(MediaItemViewCtrEngineTest, UnwritableFolderFailsWithTheReason)
{
    QTemporaryDir folder;
    // A plain file stands where the folder should be, so nothing can be created below it. Taking
    // away write permission would not stop a user with full rights.
    const QString notAFolder = folder.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RunningRow running = startRow(notAFolder + QStringLiteral("/out.mp4"));
    ASSERT_TRUE(running.task);
    running.task->start();
    QTRY_VERIFY_WITH_TIMEOUT(running.watcher->ended, 120000);
    EXPECT_EQ(running.row->converterStatus(), ConverterStatusFailed);
    EXPECT_EQ(running.row->statusLabel()->text(), QStringLiteral("Failed"));
    EXPECT_FALSE(running.row->statusLabel()->toolTip().isEmpty());
    // The label itself says only "Failed"; the task's error text is found in its tooltip.
    EXPECT_EQ(running.row->statusLabel()->toolTip(), running.task->errorText());
    EXPECT_TRUE(running.row->convertButton()->isEnabled());
}

TEST(MediaItemViewCtrEngineTest, CancelGivesReady)
{
    QTemporaryDir folder;
    RunningRow running = startRow(folder.filePath(QStringLiteral("out.mp4")));
    ASSERT_TRUE(running.task);
    running.task->start();
    // The row is put into the cancelling look before the task is told, so the status the task
    // reports at its end is what replaces it.
    running.row->setConverterStatus(ConverterStatusCancelling);
    running.task->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(running.watcher->ended, 120000);
    // A short conversion may finish before the cancel reaches it. The row is therefore compared
    // only if the task really ended as cancelled.
    if (running.task->state() == ConvertTaskStateCancelled) {
        EXPECT_EQ(running.row->converterStatus(), ConverterStatusReady);
        EXPECT_TRUE(running.row->statusLabel()->text().isEmpty());
        EXPECT_TRUE(running.row->convertButton()->isEnabled());
    }
}

namespace {

// The row's controls that show something of their own, in row coordinates: every text, picture,
// button and pop-up that is shown (containers and backgrounds only hold them).
QList<std::pair<QWidget*, QRect>> shownControls(QWidget* row)
{
    QList<std::pair<QWidget*, QRect>> controls;
    for (QWidget* child : row->findChildren<QWidget*>()) {
        const bool leaf = qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) ||
                          qobject_cast<HMEditTitle*>(child) || qobject_cast<CustomerProgressView*>(child);
        // isVisibleTo asks whether the child would show if the row did, and takes hidden parents
        // in between into account. Controls on the page of displayBox that isn't current are left
        // out this way.
        if (!leaf || !child->isVisibleTo(row)) {
            continue;
        }
        auto* label = qobject_cast<QLabel*>(child);
        // A label without text and picture takes up room but shows nothing, so lying over another
        // control does no harm.
        if (label && label->text().isEmpty() && label->pixmap().isNull()) {
            continue;
        }
        // The controls have different parents, so their positions are mapped to the row before
        // rectangles can be compared.
        controls.append({child, QRect(child->mapTo(row, QPoint(0, 0)), child->size())});
    }
    return controls;
}

} // namespace

// At the width it is made with and at a wide list's width, in the finished and the running look:
// nothing of the row overlaps anything else, texts are as high as their font, and the right-hand
// controls keep to the right edge, the convert button 4 points from it.
TEST(MediaItemViewCtrTest, NothingOverlapsAndTheRightHandControlsFollowTheRightEdge)
{
    for (const int32_t status : {ConverterStatusReady, ConverterStatusConverting, ConverterStatusFailed}) {
        auto row = makeRow(plainItem());
        QWidget* view = row->view();
        view->show(); // as the list shows its rows
        const int made = view->width();
        // Taken at the original width as the reference for the wider one: at made + 400 the button
        // has to have moved by exactly 400 and not at all in height.
        const QRect convertAtMade = row->convertButton()->geometry();
        row->setConverterStatus(status);
        if (status == ConverterStatusConverting) {
            row->updateConvertProgress(42, 210);
        }
        for (const int width : {made, made + 400}) {
            SCOPED_TRACE(QStringLiteral("status %1, width %2").arg(status).arg(width).toStdString());
            view->resize(width, view->height());
            // Delivers layout requests that the resize has only posted; without this the old
            // positions might be measured.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(view->width(), width);
            const QRect convert = row->convertButton()->geometry();
            // QRect::right() is the last column inside the rectangle, hence the + 1. In a row 900
            // wide it has to be 895, which leaves 4 free columns.
            EXPECT_EQ(convert.right() + 1, width - 4);
            EXPECT_EQ(convert.topLeft(), convertAtMade.topLeft() + QPoint(width - made, 0));
            // The two buttons share one rectangle. The overlap check passes because only one of
            // them is shown at a time and shownControls leaves out the hidden one.
            EXPECT_EQ(row->cancelButton()->geometry(), convert);
            // Only the running look moves the text to the icon's place. The ready look keeps the
            // distance of 20 although it shows no icon.
            EXPECT_EQ(row->statusLabel()->x() - row->statusImage()->x(), status == ConverterStatusConverting ? 0 : 20);
            const auto controls = shownControls(view);
            for (qsizetype i = 0; i < controls.size(); ++i) {
                const auto& [widget, frame] = controls[i];
                EXPECT_TRUE(view->rect().contains(frame)) << widget->objectName().toStdString();
                if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
                    EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
                }
                // Starts after i, so each pair is compared once and no control with itself.
                for (qsizetype j = i + 1; j < controls.size(); ++j) {
                    const auto& [other, otherFrame] = controls[j];
                    // A control inside another one always intersects it, so such pairs are no
                    // overlap.
                    if (widget->isAncestorOf(other) || other->isAncestorOf(widget)) {
                        continue;
                    }
                    EXPECT_FALSE(frame.intersects(otherFrame))
                        << widget->metaObject()->className() << " " << widget->objectName().toStdString() << " "
                        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " and "
                        << other->metaObject()->className() << " " << other->objectName().toStdString() << " "
                        << otherFrame.x() << "," << otherFrame.y() << " " << otherFrame.width() << "x"
                        << otherFrame.height();
                }
            }
        }
    }
}
