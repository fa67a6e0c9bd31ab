/*
 * Tests the rows of finished, converted and transferred downloads at three levels. The static
 * functions of the row controller decide, from a record, its node and the list type, what a row
 * should show, and are checked through tables. Real rows are then built and clicked, and a click
 * travels from the button, in some cases by way of the action strip, through the row to the list
 * that is its delegate. State changes travel the other way, from a task through the record and its
 * node to the row. Rows need their display type before their content is worth checking, since the
 * type changes panes, icons and buttons.
 */
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrlDelegate.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/PauseConverterButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/HMClickTextField.h"
#include "Foundation/CocoaControl/View/MTImageView.h"
#include "Platform/NotificationCenter.h"

#include "ModelTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Look = DownloadedItemRowLook;
using Action = DownloadedRowActionState;

// Builds a record in memory and touches no file. Rows that must look complete therefore need a
// real path from ModelTest, while paths such as "/m/a.mp4" serve where existence is passed in or
// does not matter.
std::shared_ptr<DownloadedItem> record(const QString& path, uint64_t status = 0, const QString& page = {},
                                       int32_t resolution = 0)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(path);
    item->setTaskStatus(status);
    item->setPageURL(page);
    item->setResolution(resolution);
    item->setVideoSize(3 * 1000 * 1000);
    item->setTime(65);
    return item;
}

// A list that answers only some of the row's messages.
class FakeList : public DownloadedItemViewCtrlDelegate {
public:
    void downloadedItemWillDelete(const std::shared_ptr<DownloadNode>& node) override { heard("delete", node); }
    void downloadedItemAddToConverter(const std::shared_ptr<DownloadNode>& node) override { heard("convert", node); }
    void downloadedItemAddToTransfer(const std::shared_ptr<DownloadNode>& node) override { heard("transfer", node); }
    void downloadedItemStartTransfer(const std::shared_ptr<DownloadNode>& node) override { heard("start", node); }
    void taskItemWillDelete(const std::shared_ptr<DownloadNode>& node) override { heard("cancel", node); }
    void playWillStart(const std::shared_ptr<DownloadNode>& node) override { heard("play", node); }
    void changeDidEnd(const std::shared_ptr<DownloadNode>& node, const QString& title) override
    {
        // The new title is folded into the message, so one comparison of the list covers the order
        // of the messages and the typed text.
        heard("rename:" + title.toStdString(), node);
    }

    // Both vectors grow together: the node at an index belongs to the message at the same index.
    void heard(const std::string& what, const std::shared_ptr<DownloadNode>& node)
    {
        messages.push_back(what);
        nodes.push_back(node);
    }
    std::vector<std::string> messages;
    std::vector<std::shared_ptr<DownloadNode>> nodes;
};

// A list of the converted kind: it answers none but playing.
class PlayOnlyList : public DownloadedItemViewCtrlDelegate {
public:
    // Overriding a single method is enough to create this class, so the other messages of the
    // interface have default bodies.
    void playWillStart(const std::shared_ptr<DownloadNode>&) override { ++plays; }
    int plays = 0;
};

class ActionRecorder : public DownloadedActionViewCtrlDelegate {
public:
    void downloadedActionChangedWithType(uint64_t type) override { codes.push_back(type); }
    std::vector<uint64_t> codes;
};

// Keeps the node and its row controller together, so that both live as long as the test uses
// either.
struct Row {
    std::shared_ptr<DownloadNode> node;
    std::shared_ptr<DownloadedItemViewCtrl> row;
};

// The order matters: the controller needs the node, the node is then told of its controller, and
// the type is set before the record is displayed because what is shown depends on it.
Row makeRow(const std::shared_ptr<DownloadedItem>& item, uint64_t type = DownloadedItemDisplayDownloaded)
{
    Row made;
    made.node = std::make_shared<DownloadNode>(item);
    made.row = std::make_shared<DownloadedItemViewCtrl>(made.node);
    made.node->setDownloadViewCtrl(made.row);
    made.row->setDisplayType(type);
    made.row->displayViewCtroller(item);
    return made;
}

} // namespace

TEST(DownloadedItemRowLook, DecidesPanesButtonsSourceAndResults)
{
    const QString file = ModelTest::makeFile(ModelTest::folder(QStringLiteral("look")) + QStringLiteral("/clip.mp4"));
    const QString web = QStringLiteral("https://v.example/x");
    // One record and list type with the look they must give. In the table, type 1 is the
    // downloaded list, 2 the converted and 4 the transfer list; status 1 is waiting, 2 running and
    // 5 failed.
    struct Case {
        const char* name;
        uint64_t type;
        uint64_t status;
        bool exists;
        QString page;
        DownloadedRowPane pane;
        const char* source;
        bool start;
        bool cancel;
        bool showInFolder;
        const char* result; // empty: no result shown
        const char* resultIcon;
        const char* resultColour;
        Action action;
    };
    // Three characters are too short to count as a web page in the downloaded list, so the record
    // gets the icon of a local file. The converted list ignores the difference and shows the web
    // icon for the same page.
    const QString shortPage = QStringLiteral("a.b");
    const Case cases[] = {
        {"downloaded local, done", 1, 0, true, shortPage, DownloadedRowPane::Information, "Slice-picture-1063_", false,
         true, true, "", "", "", Action::Downloaded},
        {"downloaded web, done", 1, 0, true, web, DownloadedRowPane::Information, "Slice-picture-1055_", false, true,
         true, "", "", "", Action::Downloaded},
        {"downloaded web, missing", 1, 0, false, web, DownloadedRowPane::Information, "Slice-picture-1057_", false,
         true, false, "", "", "", Action::OnlyDelete},
        {"downloaded local, missing",
         1,
         4,
         false,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1065_",
         false,
         true,
         false,
         "",
         "",
         "",
         Action::OnlyDelete},
        {"downloaded, waiting", 1, 1, true, web, DownloadedRowPane::Progress, "Slice-picture-1055_", false, true, true,
         "", "", "", Action::Convertering},
        {"downloaded, running", 1, 2, true, web, DownloadedRowPane::Progress, "Slice-picture-1055_", false, true, true,
         "", "", "", Action::Convertering},
        {"downloaded, failed", 1, 5, true, web, DownloadedRowPane::Information, "Slice-picture-1055_", false, true,
         true, "", "", "", Action::OnlyDelete},
        {"converted, short page is still web", 2, 0, true, shortPage, DownloadedRowPane::Information,
         "Slice-picture-1055_", false, true, true, "", "", "", Action::Downloaded},
        {"converted, missing",
         2,
         0,
         false,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1057_",
         false,
         true,
         false,
         "",
         "",
         "",
         Action::OnlyDelete},
        {"transfer, new",
         4,
         0,
         true,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1055_",
         true,
         true,
         false,
         "",
         "",
         "",
         Action::Converter},
        {"transfer, new but missing",
         4,
         0,
         false,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1057_",
         false,
         true,
         false,
         "",
         "",
         "",
         Action::Converter},
        {"transfer, waiting",
         4,
         1,
         true,
         {},
         DownloadedRowPane::Progress,
         "Slice-picture-1055_",
         false,
         true,
         false,
         "",
         "",
         "",
         Action::Convertering},
        {"transfer, running hides cancel",
         4,
         2,
         true,
         {},
         DownloadedRowPane::Progress,
         "Slice-picture-1055_",
         false,
         false,
         false,
         "",
         "",
         "",
         Action::Convertering},
        {"transfer, done",
         4,
         4,
         true,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1055_",
         false,
         true,
         false,
         "Transfer successfully",
         "mainform-461",
         "color_A26EEA",
         Action::Converter},
        {"transfer, failed",
         4,
         5,
         true,
         {},
         DownloadedRowPane::Information,
         "Slice-picture-1055_",
         false,
         true,
         false,
         "Failed to transfer file.",
         "mainform-462",
         "orangeTextColor",
         Action::Converter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is made to agree with the flag: ".gone" names a file that was never created.
        // The flag is still passed on its own below.
        const auto item = record(c.exists ? file : file + QStringLiteral(".gone"), c.status, c.page);
        // No node is given, so playlist layout plays no part. The last argument permits the cancel
        // button, yet a running transfer hides it all the same.
        const Look look = DownloadedItemViewCtrl::lookFor(*item, nullptr, c.type, c.exists, true);
        EXPECT_EQ(look.pane, c.pane);
        // Playing goes with the information pane; a row that shows progress has no play button.
        EXPECT_EQ(look.showPlayButton, c.pane == DownloadedRowPane::Information);
        EXPECT_EQ(look.sourceIconSlice, QString::fromLatin1(c.source));
        EXPECT_EQ(look.startShown, c.start);
        EXPECT_EQ(look.cancelShown, c.cancel);
        EXPECT_EQ(look.showInFolderShown, c.showInFolder);
        EXPECT_EQ(look.resultShown, c.result[0] != 0);
        EXPECT_EQ(look.resultText, QString::fromLatin1(c.result));
        EXPECT_EQ(look.resultIconSlice, QString::fromLatin1(c.resultIcon));
        EXPECT_EQ(look.resultColourName, QString::fromLatin1(c.resultColour));
        EXPECT_EQ(look.actionState, c.action);
        // The title depends on the list type alone. It is set even where the start button is
        // hidden, as for a transfer whose file is missing.
        EXPECT_EQ(look.startTitle, c.type == 4 ? QStringLiteral("Transfer") : QString());
    }
}

TEST(DownloadedItemRowLook, InformationAndProgressTexts)
{
    auto item = record(QStringLiteral("/m/song.MP3"), 0, {}, 0);
    Look look = DownloadedItemViewCtrl::lookFor(*item, nullptr, 1, true, true);
    // A resolution of 0 means there is none to show, as for this audio file, so the label is
    // hidden instead of reading "0p".
    EXPECT_FALSE(look.resolutionShown);
    EXPECT_EQ(look.fileTypeText, QStringLiteral("MP3"));
    EXPECT_EQ(look.title, QStringLiteral("song"));
    EXPECT_EQ(look.illustrationSlice, QStringLiteral("illustration-36_"));
    EXPECT_EQ(look.timeText, item->timeString());

    item->setResolution(1080);
    look = DownloadedItemViewCtrl::lookFor(*item, nullptr, 1, true, true);
    EXPECT_TRUE(look.resolutionShown);
    EXPECT_EQ(look.resolutionText, QStringLiteral("1080p"));

    // Waiting: 0% and the list's waiting text; a short second status shows nothing.
    item->setTaskStatus(DownloadedItemTaskStatusWaiting);
    // One character is too short to be shown, whereas "2/3" further down is shown.
    item->setTask2StateStr(QStringLiteral("x"));
    look = DownloadedItemViewCtrl::lookFor(*item, nullptr, 1, true, true);
    EXPECT_EQ(look.percentText, QStringLiteral("0%"));
    EXPECT_EQ(look.statusText, QStringLiteral("Waiting for convert..."));
    EXPECT_TRUE(look.status2Text.isEmpty());
    // The same waiting record in the transfer list: the type picks the other wording, and the
    // false at the end takes the cancel button away.
    look = DownloadedItemViewCtrl::lookFor(*item, nullptr, 4, true, false);
    EXPECT_EQ(look.statusText, QStringLiteral("Waiting for transfer..."));
    EXPECT_FALSE(look.cancelShown);

    item->setTaskStatus(DownloadedItemTaskStatusRunning);
    item->setPercent(40);
    item->setTask2StateStr(QStringLiteral("2/3"));
    look = DownloadedItemViewCtrl::lookFor(*item, nullptr, 1, true, true);
    EXPECT_EQ(look.percentText, QStringLiteral("40%"));
    EXPECT_EQ(look.progressValue, 40);
    EXPECT_EQ(look.status2Text, QStringLiteral("2/3"));
}

TEST(DownloadedItemRowLook, ThumbnailFramesOfPlaylistMembersAndHeaders)
{
    // The group node carries no record of its own. The playlist's first entry is a child like the
    // others and becomes the header through setIsPlaylistNode.
    auto group = std::make_shared<DownloadNode>(nullptr, QStringLiteral("Mix"), QStringLiteral("PL"));
    auto header =
        std::make_shared<DownloadNode>(record(QStringLiteral("/m/1.mp4")), QStringLiteral("Mix"), QStringLiteral("PL"));
    auto member =
        std::make_shared<DownloadNode>(record(QStringLiteral("/m/2.mp4")), QStringLiteral("Mix"), QStringLiteral("PL"));
    group->addChildrenNode(header);
    group->addChildrenNode(member);
    header->setIsPlaylistNode(true);
    auto single = std::make_shared<DownloadNode>(record(QStringLiteral("/m/3.mp4")));

    const auto frameOf = [](const std::shared_ptr<DownloadNode>& node) {
        // The node has to be passed here, because whether a record is a header, a member or single
        // is known to the node and not to the record.
        return DownloadedItemViewCtrl::lookFor(*node->downloadData(), node.get(), 1, true, true);
    };
    EXPECT_EQ(frameOf(single).pictureFrame, QRect(28, 5, 126, 70));
    EXPECT_FALSE(frameOf(single).pictureIsMember);
    EXPECT_EQ(frameOf(header).pictureFrame, QRect(28, 5, 126, 70)); // collapsed
    // A member's picture is smaller but keeps the same right edge and middle as a single one: 44 +
    // 110 and 28 + 126 both make 154, and 10 + 30 and 5 + 35 both make 40.
    EXPECT_EQ(frameOf(member).pictureFrame, QRect(44, 10, 110, 60));
    EXPECT_EQ(frameOf(member).bottomLineOrigin, QPoint(30, -2));
    group->setIsExtend(true);
    // Expanding the group changes the look of its header, which now stands as the first of the
    // members, with their picture and indented line.
    EXPECT_TRUE(frameOf(header).pictureIsMember);
    EXPECT_EQ(frameOf(header).bottomLineOrigin, QPoint(30, -2));
}

TEST(DownloadedItemRowLook, ShowInFolderSitsAfterTheTitle)
{
    // The button follows the text with a gap of 10, giving 316. A text of 600 is wider than the
    // field's 380, so the button stops at the field's end, 566.
    EXPECT_EQ(DownloadedItemViewCtrl::showFileButtonX(186, 380, 120, false), 186 + 120 + 10);
    EXPECT_EQ(DownloadedItemViewCtrl::showFileButtonX(186, 380, 600, false), 186 + 380);
    // With the last argument true the width of the text no longer counts: the button stands 5 past
    // the end of the field, at 571.
    EXPECT_EQ(DownloadedItemViewCtrl::showFileButtonX(186, 380, 120, true), 186 + 380 + 5);
}

TEST(DownloadedPlaylistSummary, CountsAsTheHeaderAndItsMembersStand)
{
    // Holds the tasks for the whole test, so each one is still there when the summary reads its
    // state.
    std::vector<std::shared_ptr<FakeConvertTask>> tasks;
    const auto withTask = [&tasks](int state) {
        auto item = record(QStringLiteral("/m/p.mp4"));
        // A negative state leaves the record without a task, which the summary has to tell apart
        // from a task that is waiting, state 0.
        if (state >= 0) {
            tasks.push_back(std::make_shared<FakeConvertTask>());
            tasks.back()->progress(0, 0, ConvertTaskState(state));
            item->setConverterItem(tasks.back());
        }
        return item;
    };
    // One header with its members. The count takes in the header, so two members give 3.
    struct Case {
        const char* name;
        int own;
        std::vector<int> members; // -1: no task
        int count;
        QString total;
        QString failed;
        bool taskInfo;
        bool busy;
    };
    // The total has two forms. With a header in state 3 or 4 it counts what is running or waiting,
    // here the header and the member in state 0, and the text ends in a space. With a succeeded
    // header or one without a task it counts all entries and has no space at the end. The
    // comparison is exact, so the space matters.
    const Case cases[] = {
        {"running, waiting and failed", 3, {0, 6}, 3, "Total: 2Tasks ", "Failed: 1Tasks", true, true},
        {"no tasks at all", -1, {-1, -1}, 3, "Total: 3Tasks", "", false, false},
        // The header succeeded and a member failed: the total still counts them all.
        {"succeeded header", 7, {7, 6}, 3, "Total: 3Tasks", "Failed: 1Tasks", true, false},
        // A paused header counts as other, as a paused member does.
        {"paused header", 4, {-1}, 2, "Total: 0Tasks ", "", false, false},
        {"paused member and active header", 3, {4}, 2, "Total: 1Tasks ", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::shared_ptr<DownloadedItem>> members;
        for (int state : c.members) {
            members.append(withTask(state));
        }
        // The header's record is passed apart from the members because its own state decides which
        // form the total takes.
        const DownloadedPlaylistSummary summary = DownloadedItemViewCtrl::playlistSummary(withTask(c.own), members);
        EXPECT_EQ(summary.count, c.count);
        EXPECT_EQ(summary.totalText, c.total);
        EXPECT_EQ(summary.failedText, c.failed);
        EXPECT_EQ(summary.taskInfoShown, c.taskInfo);
        EXPECT_EQ(summary.busyShown, c.busy);
    }
}

TEST(DownloadedItemViewCtrl, CollapsedPlaylistShowsItsSummaryAndTheTextComesBack)
{
    auto group = std::make_shared<DownloadNode>(nullptr, QStringLiteral("Mix"), QStringLiteral("PL"));
    auto headerItem = record(QStringLiteral("/m/first.mp4"));
    auto memberItem = record(QStringLiteral("/m/second.mp4"));
    auto header = std::make_shared<DownloadNode>(headerItem, QStringLiteral("Mix"), QStringLiteral("PL"));
    auto member = std::make_shared<DownloadNode>(memberItem, QStringLiteral("Mix"), QStringLiteral("PL"));
    group->addChildrenNode(header);
    group->addChildrenNode(member);
    header->setIsPlaylistNode(true);
    // The accessor returns a reference, so this sets the group's own array. It lists the member
    // without the header, while the count label below reads 2 with the header included.
    group->displayNodeArray() = {member};
    DownloadedItemViewCtrl row(header);
    // Without this the isVisible() checks below would fail, as Qt calls a child visible only while
    // its ancestors are shown.
    row.view()->show();

    row.displayWithPlaylistNode();
    EXPECT_TRUE(row.playlistBox()->isVisible());
    EXPECT_TRUE(row.playlistInfoBox()->isVisible());
    EXPECT_EQ(row.firstTitleField()->text(), QStringLiteral("first"));
    EXPECT_EQ(row.secondTitleField()->text(), QStringLiteral("second"));
    EXPECT_EQ(row.playlistCountLabel()->text(), QStringLiteral("2"));
    // Neither record has a task yet, so there is nothing to say about progress and the text stays
    // hidden.
    EXPECT_FALSE(row.taskInfoField()->isVisible());
    EXPECT_EQ(row.rowHeight(), DownloadedItemViewCtrl::kHeaderRowHeight);

    // A member starts converting: the hidden task text shows again, with the busy mark.
    auto task = std::make_shared<FakeConvertTask>();
    task->progress(0, 0, ConvertTaskStateConverting);
    memberItem->setConverterItem(task);
    // The row is displayed anew by hand after the task is attached. This second pass must undo the
    // hiding done by the first one.
    row.displayWithPlaylistNode();
    EXPECT_TRUE(row.taskInfoField()->isVisible());
    EXPECT_TRUE(row.animationView()->isVisible());

    // Disclosure expands the group and asks the list to rebuild.
    int refreshes = 0;
    // The address of the counter serves as the observer's identity, which the removal at the end
    // of the test uses again.
    NotificationCenter::defaultCenter().addObserver(&refreshes, QStringLiteral("RefreshDownlodedDisplayData"),
                                                    [&](const Notification&) { ++refreshes; });
    QTest::mouseClick(row.disclosureButton(), Qt::LeftButton);
    EXPECT_TRUE(group->isExtend());
    // Exactly one request: a second one would make the list rebuild twice for one click.
    EXPECT_EQ(refreshes, 1);
    // Now that the group is expanded, the same call takes the other branch and drops the summary
    // in favour of a member's look.
    row.displayWithPlaylistNode();
    EXPECT_FALSE(row.playlistInfoBox()->isVisible());
    EXPECT_TRUE(row.picture()->isChildrenNode());
    EXPECT_EQ(row.disclosureButton()->property("state").toInt(), 1);
    // Turning the row back into a normal one must clear the playlist parts and bring back the
    // lower height, or traces of the header would remain.
    row.displayViewNormalNode();
    EXPECT_FALSE(row.playlistBox()->isVisible());
    EXPECT_EQ(row.rowHeight(), DownloadedItemViewCtrl::kRowHeight);
    // The centre is shared by the process and the closure refers to a local variable, so the
    // observer has to go before this function returns.
    NotificationCenter::defaultCenter().removeObserver(&refreshes);
}

TEST(DownloadedItemViewCtrl, EveryActionReachesTheListOnceWithTheNode)
{
    const QString file = ModelTest::makeFile(ModelTest::folder(QStringLiteral("act")) + QStringLiteral("/clip.mp4"));
    // An untouched record with an existing file in the transfer list is the one combination in the
    // look table that shows the start button.
    auto made = makeRow(record(file, 0), DownloadedItemDisplayTransfer);
    FakeList list;
    made.row->setDelegate(&list);
    DownloadedActionViewCtrl actions;
    made.row->view()->resize(900, DownloadedItemViewCtrl::kRowHeight);
    made.row->view()->show();
    made.row->addActionView(&actions);
    // The strip is 270 wide and sits against the right edge of the 900 wide row, so it begins at x
    // = 630.
    EXPECT_EQ(actions.view()->geometry(), QRect(900 - 270, 0, 270, 81));
    // Adding the strip also makes the row its delegate. That link carries the strip's clicks on to
    // the list.
    EXPECT_EQ(actions.delegate(), made.row.get());

    QTest::mouseClick(made.row->playMarker(), Qt::LeftButton);
    QTest::mouseClick(made.row->satrtTaskButton(), Qt::LeftButton);
    QTest::mouseClick(made.row->cancelButton(), Qt::LeftButton);
    // Each form of the strip offers only some buttons: this one has delete and convert, and the
    // form set further down has transfer.
    actions.displayWithDownloaed();
    QTest::mouseClick(actions.deleteButton(), Qt::LeftButton);
    QTest::mouseClick(actions.converterButton(), Qt::LeftButton);
    actions.displayWithConverterFinish();
    QTest::mouseClick(actions.transferButton(), Qt::LeftButton);
    made.row->getTitleTxtField()->setIsEditable(true);
    made.row->getTitleTxtField()->setText(QStringLiteral("renamed"));
    // Return ends the editing and reports the new title in one step, so the field must be
    // read-only again afterwards.
    QTest::keyClick(made.row->getTitleTxtField(), Qt::Key_Return);
    EXPECT_FALSE(made.row->getTitleTxtField()->isEditable());

    // One entry per action, in the order of the clicks. The row's cancel button and the strip's
    // delete button arrive as different messages.
    EXPECT_EQ(list.messages,
              (std::vector<std::string>{"play", "start", "cancel", "delete", "convert", "transfer", "rename:renamed"}));
    for (const auto& node : list.nodes) {
        // The list gets the very node the row was made from, compared by pointer, and not an equal
        // copy.
        EXPECT_EQ(node, made.node);
    }
    // Cancelling a transfer leaves delete only.
    EXPECT_TRUE(actions.deleteButton()->isVisibleTo(actions.view()));

    // A list that answers only play hears only play.
    PlayOnlyList converted;
    made.row->setDelegate(&converted);
    QTest::mouseClick(made.row->playMarker(), Qt::LeftButton);
    // The message goes to a list that does not override it, so nothing happens and the click must
    // do no harm.
    QTest::mouseClick(actions.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(converted.plays, 1);
    // The first list still has its seven messages: a delegate that was replaced hears nothing
    // more.
    EXPECT_EQ(list.messages.size(), 7u);
}

TEST(DownloadedItemViewCtrl, ShowsTheRecordAndFollowsItsStateFromAWorker)
{
    const QString file = ModelTest::makeFile(ModelTest::folder(QStringLiteral("state")) + QStringLiteral("/a.mp4"));
    auto item = record(file, 0, QStringLiteral("https://v.example/a"), 720);
    auto made = makeRow(item);
    // Completes the way for state reports: the record tells the node, and the node tells the row
    // registered with it. Without this line the progress checks below would have nothing to
    // deliver the changes.
    item->addDelegate(made.node);
    EXPECT_EQ(made.row->box()->currentWidget(), made.row->informationView());
    EXPECT_EQ(made.row->resolutionLabel()->text(), QStringLiteral("720p"));
    EXPECT_EQ(made.row->getTitleTxtField()->text(), QStringLiteral("a"));
    EXPECT_EQ(made.row->sourceIcon()->property("slice").toString(), QStringLiteral("Slice-picture-1055_"));

    // While the title is being edited a state report keeps the typed text.
    made.row->getTitleTxtField()->setIsEditable(true);
    // Stands for a half-finished edit; refreshing from the record, whose title is "a", must not
    // overwrite it.
    made.row->getTitleTxtField()->setText(QStringLiteral("typing"));
    made.row->displayViewCtroller(item);
    EXPECT_EQ(made.row->getTitleTxtField()->text(), QStringLiteral("typing"));
    // Editing is switched off again so that later refreshes are free to set the title.
    made.row->getTitleTxtField()->setIsEditable(false);

    auto task = std::make_shared<FakeConvertTask>();
    item->setConverterItem(task);
    // The task changes state on another thread, while Qt allows widgets to be touched on the GUI
    // thread alone. The change therefore has to be handed over before the row can show it.
    std::thread engine([&] { task->start(); });
    engine.join();
    // Joining only ends the worker. The handed-over update runs when this thread handles its
    // events, so the checks must come after this call.
    QApplication::processEvents();
    EXPECT_EQ(made.row->box()->currentWidget(), made.row->converterView());
    EXPECT_FALSE(made.row->showPlayButton());

    // Called from the GUI thread, the report is applied at once; the next line reads the label
    // without handling events first.
    task->progress(40, 12);
    EXPECT_EQ(made.row->percentLabel()->text(), QStringLiteral("40%"));
    EXPECT_EQ(made.row->progress()->doubleValue(), 40.0);

    // The file goes away outside the application: the missing form.
    task->end(ConvertTaskStateSucceeded);
    QFile::remove(file);
    // Nothing reports the removal of a file, so the row finds out when it is displayed again.
    made.row->displayViewCtroller(item);
    EXPECT_EQ(made.row->box()->currentWidget(), made.row->informationView());
    EXPECT_EQ(made.row->sourceIcon()->property("slice").toString(), QStringLiteral("Slice-picture-1057_"));
    // isVisibleTo asks whether the button would show if the row did, which works here although the
    // row itself is never shown.
    EXPECT_FALSE(made.row->showFinderButton()->isVisibleTo(made.row->view()));
}

TEST(DownloadedItemViewCtrl, SharedPlayButtonAndFlyInStart)
{
    auto item = record(QStringLiteral("/m/a.mp4"));
    auto made = makeRow(item);
    QWidget window;
    window.resize(1000, 400);
    // The row is placed inside a larger window so that coordinates in the row and in the window
    // differ.
    made.row->view()->setParent(&window);
    made.row->view()->setGeometry(20, 100, 900, DownloadedItemViewCtrl::kRowHeight);
    MGHoverButton play;
    // One button serves many rows: it is moved into this row's content and laid exactly over the
    // row's marker.
    made.row->addPlayBtn(&play);
    EXPECT_EQ(play.parentWidget(), made.row->contentView());
    EXPECT_EQ(play.geometry(), made.row->playMarker()->geometry());
    item->setTaskStatus(DownloadedItemTaskStatusRunning);
    made.row->addPlayBtn(&play);
    // A row that is busy has nothing to play, so it lets go of the shared button, which ends up
    // with no parent at all.
    EXPECT_EQ(play.parentWidget(), nullptr);

    // 210 in from the right, centred on the row's height, in window coordinates.
    EXPECT_EQ(made.row->getAminStartFrame(), QRect(20 + 900 - 210, 100 + 81 - 15 - 40, 40, 40));
}

TEST(DownloadedActionViewCtrl, CodesAndThePauseToggle)
{
    DownloadedActionViewCtrl actions;
    // No delegate: a click does nothing.
    actions.displayWithDownloaed();
    actions.view()->show();
    QTest::mouseClick(actions.converterButton(), Qt::LeftButton);

    ActionRecorder recorder;
    actions.setDelegate(&recorder);
    // The calls are made in the order of their codes, so the expected list is simply 1 to 6.
    // Resume comes before pause, which leaves the button offering resume for the next step.
    actions.clickDelete();
    actions.clickConverter();
    actions.clickTransfer();
    actions.resumeConverter();
    actions.pauseConverter();
    actions.clickStopConverter();
    EXPECT_EQ(recorder.codes, (std::vector<uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(actions.isPauseForm()); // after a pause it offers resume

    recorder.codes.clear();
    actions.pauseButton()->show();
    // The button offers resume at this point, so the first click sends 4 and turns it to the pause
    // form; the second sends 5 and turns it back.
    QTest::mouseClick(actions.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(actions.pauseButton()->normalSliceName(), QStringLiteral("mainform-761"));
    // The button swallows a second click that follows within the double-click interval. The wait,
    // with 50 ms to spare, makes the next click count as a new one.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(actions.pauseButton(), Qt::LeftButton);
    EXPECT_EQ(actions.pauseButton()->normalSliceName(), QStringLiteral("mainform-769"));
    EXPECT_EQ(recorder.codes, (std::vector<uint64_t>{4, 5}));

    // The display states.
    struct State {
        // A pointer to the member function lets one loop run through the display states, each
        // applied on top of the one before, so a state must also hide what the last one showed.
        void (DownloadedActionViewCtrl::*apply)();
        bool del, convert, transfer;
    };
    const State states[] = {
        {&DownloadedActionViewCtrl::displayWithDownloaed, true, true, false},
        {&DownloadedActionViewCtrl::displayWithOnlyDelete, true, false, false},
        {&DownloadedActionViewCtrl::displayWithConverter, true, false, false},
        {&DownloadedActionViewCtrl::displayWithConverterFinish, true, false, true},
        {&DownloadedActionViewCtrl::displayWithConvertering, false, false, false},
    };
    for (const State& s : states) {
        (actions.*s.apply)();
        // Asked relative to the strip, the answer depends on the buttons' own flags and not on
        // whether the window is on screen.
        EXPECT_EQ(actions.deleteButton()->isVisibleTo(actions.view()), s.del);
        EXPECT_EQ(actions.converterButton()->isVisibleTo(actions.view()), s.convert);
        EXPECT_EQ(actions.transferButton()->isVisibleTo(actions.view()), s.transfer);
    }
}

TEST(PauseConverterButton, ADoubleClickActsOnce)
{
    PauseConverterButton button;
    button.resize(20, 20);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    // Comes at once after the first click, so it is counted in clickCount() but sends no clicked
    // signal. A toggle would otherwise be undone straight away.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.clickCount(), 2);
    QTest::mouseDClick(&button, Qt::LeftButton);
    // A real double click soon after the others is swallowed too, so the signal has still been
    // sent just once.
    EXPECT_EQ(clicks, 1);
}

TEST(DownloadedItemViewCtrl, ATransferRowMadeWhileItsRecordRunsShowsItsOwnSource)
{
    // The row is made (as every row, of the first type) and then given the transfer type while its
    // record runs: no show-in-folder button, and the source icon of the transfer list.
    const QString file = ModelTest::makeFile(ModelTest::folder(QStringLiteral("transfer")) + QStringLiteral("/t.mp4"));
    auto item = record(file, DownloadedItemTaskStatusRunning);
    auto node = std::make_shared<DownloadNode>(item);
    auto row = std::make_shared<DownloadedItemViewCtrl>(node);
    node->setDownloadViewCtrl(row);
    // No record is displayed after this, unlike in makeRow, so setting the type has to bring a row
    // that is already busy up to date by itself.
    row->setDisplayType(DownloadedItemDisplayTransfer);
    // Works out the expected look directly for the transfer type. The row's widgets are then held
    // against it, so the icon's name need not be repeated.
    const Look look = DownloadedItemViewCtrl::lookFor(*item, node.get(), DownloadedItemDisplayTransfer, true, true);
    EXPECT_FALSE(look.showInFolderShown);
    EXPECT_EQ(row->box()->currentWidget(), row->converterView());
    EXPECT_FALSE(row->showFinderButton()->isVisibleTo(row->view()));
    EXPECT_EQ(row->sourceIcon()->property("slice").toString(), look.sourceIconSlice);
}

TEST(DownloadedItemViewCtrl, NamesThatLookLikeMarkupShowAsTyped)
{
    // Each name label drawn with a name in markup looks exactly like plain text of that name.
    const QString name = QStringLiteral("<font color=red size=7>Big red</font>.mp4");
    auto made = makeRow(record(QStringLiteral("/nowhere/a.mp4")));
    // Draws a label into an image of its own size. The black fill gives pixels the label leaves
    // untouched a fixed value, since a new QImage starts with undefined contents.
    const auto drawn = [](QLabel* label) {
        QImage image(label->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        label->render(&image);
        return image;
    };
    // The cast gives both entries of the list the same type, which the loop needs to deduce one.
    for (QLabel* label : {static_cast<QLabel*>(made.row->playlistNameField()), made.row->firstTitleField()}) {
        label->setText(name);
        // Copies font, palette, alignment and size from the label, so the handling of markup is
        // the one thing left that could make the pixels differ.
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(label->font());
        plain.setPalette(label->palette());
        plain.setAlignment(label->alignment());
        plain.resize(label->size());
        plain.setText(name);
        EXPECT_EQ(drawn(label), drawn(&plain)) << label->objectName().toStdString();
        // The counter-check: the same name drawn as rich text must look different. If a label were
        // too small to show anything, the comparison above would succeed without proving a thing,
        // and this one would fail.
        QLabel rich;
        rich.setTextFormat(Qt::RichText);
        rich.setFont(label->font());
        rich.setPalette(label->palette());
        rich.setAlignment(label->alignment());
        rich.resize(label->size());
        rich.setText(name);
        EXPECT_NE(drawn(label), drawn(&rich)) << "the comparison tells markup from text";
    }
}
