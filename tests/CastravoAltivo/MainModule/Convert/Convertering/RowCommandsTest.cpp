/*
 * Drives the commands of the convert list mostly as a user would, with context menu events and
 * mouse clicks, and checks what reaches the rows, the tasks and the outside hooks. Rows get their
 * states from giveTasks, which attaches fake tasks. A menu command takes two steps in a fixed
 * order: rightClickRow opens the menu and leaves it open, then clickMenuItem clicks in that open
 * menu. The merge mode test instead reads the items of the rebuilt menu directly.
 */
#include "BasicModule/MediaInformation/IMediaInformationWindow.h"
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/ID3Info.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Velmora/IM_ConvertTaskManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

namespace {

// The task states of the rows, by letter: r no task, c converting, p paused, s succeeded.
std::vector<std::shared_ptr<FakeTask>> giveTasks(ConvertingViewCtrl& list, const QString& states)
{
    // Letter i belongs to row i, but rows marked r add no entry, so an index into the result is
    // not a row index: "rs" gives one task, for row 1, with the output /out/task1.mp4.
    std::vector<std::shared_ptr<FakeTask>> tasks;
    for (qsizetype i = 0; i < states.size(); ++i) {
        const QChar state = states.at(i);
        if (state == QLatin1Char('r')) {
            continue;
        }
        auto row = list.rowAt(i);
        // The row is passed as the task's delegate, so what the task reports goes back to that
        // row.
        auto task = std::make_shared<FakeTask>(row->mediaItem(), QStringLiteral("/out/task%1.mp4").arg(i), row);
        // A letter other than r, c and p also ends up as succeeded, so a typing slip in a case is
        // not reported.
        task->setState(state == QLatin1Char('c')   ? ConvertTaskStateConverting
                       : state == QLatin1Char('p') ? ConvertTaskStatePaused
                                                   : ConvertTaskStateSucceeded);
        list.convertTaskManager()->addTask(task);
        row->setConverterItem(task);
        tasks.push_back(task);
    }
    return tasks;
}

// Right-clicks the table's row and answers the shown menu's items by title with their state.
QMap<QString, bool> rightClickRow(ConvertingViewCtrl& list, int row)
{
    // The event is sent to the viewport because visualRect answers in viewport coordinates. On an
    // empty list the index is invalid and the rectangle empty, but an event is sent all the same.
    QTableView* table = list.tableView();
    const QPoint point = table->visualRect(table->model()->index(row, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, table->viewport()->mapToGlobal(point));
    QApplication::sendEvent(table->viewport(), &event);
    QMap<QString, bool> enabled;
    QMenu* menu = list.clickedMenu()->qmenu();
    // An empty map therefore stands for "no menu shown". Otherwise the menu stays open on return,
    // for clickMenuItem to use or the caller to cancel.
    if (!menu || !menu->isVisible()) {
        return enabled;
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            enabled.insert(action->text(), action->isEnabled());
        }
    }
    return enabled;
}

// Needs the menu that rightClickRow left open. The click goes to the item's place in the menu
// rather than triggering the action directly, so it takes the same way as a real one. A failed
// assertion in here ends only this helper; the calling test carries on.
void clickMenuItem(ConvertingViewCtrl& list, const QString& title)
{
    QMenu* menu = list.clickedMenu()->qmenu();
    ASSERT_TRUE(menu && menu->isVisible());
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no item " << title.toStdString();
}

// Keeps the last item it was asked to show, so a test can compare it with the row's own item.
struct InformationWindow : IMediaInformationWindow {
    std::shared_ptr<IM_MediaItem> shown;
    void showInformation(const std::shared_ptr<IM_MediaItem>& item, const QRect&) override { shown = item; }
};

} // namespace

TEST(RowCommands, RightClickOnAnEmptyListShowsNoMenu)
{
    ListFixture fixture;
    fixture.list->view()->show();
    EXPECT_TRUE(rightClickRow(*fixture.list, 0).isEmpty());
}

TEST(RowCommands, MenuEnablingInNormalMode)
{
    // Each letter of states is one row. A command is enabled as soon as one selected row can take
    // it: "cp" offers Pause for the converting row and Resume for the paused one, and "rs" offers
    // Convert for the first and the output location for the second.
    const struct {
        const char* states;
        QList<int64_t> selected;
        bool convert, pause, resume, output;
    } cases[] = {
        {"r", {0}, true, false, false, false},    {"s", {0}, false, false, false, true},
        {"c", {0}, false, true, false, false},    {"p", {0}, false, false, true, false},
        {"cp", {0, 1}, false, true, true, false}, {"rs", {0, 1}, true, false, false, true},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.list->view()->show();
        QStringList titles;
        for (int i = 0; i < int(strlen(c.states)); ++i) {
            titles << QStringLiteral("clip%1").arg(i);
        }
        fixture.addTitles(titles);
        const auto tasks = giveTasks(*fixture.list, QString::fromLatin1(c.states));
        fixture.list->selectRows(c.selected);
        // The click lands on a row that is already selected, so the menu is asked for the
        // selection as set.
        const QMap<QString, bool> menu = rightClickRow(*fixture.list, int(c.selected.last()));
        // The count leaves out separators. It matters because value() answers false for a title
        // that is not there, just as for a disabled item; each of the four titles below is also
        // expected to be true in some case, which proves that it exists.
        ASSERT_EQ(menu.size(), 10) << c.states;
        EXPECT_EQ(menu.value("Convert"), c.convert) << c.states;
        EXPECT_EQ(menu.value("Pause"), c.pause) << c.states;
        EXPECT_EQ(menu.value("Resume"), c.resume) << c.states;
        EXPECT_EQ(menu.value("Open Output Location"), c.output) << c.states;
        EXPECT_TRUE(menu.value("Remove") && menu.value("Remove All") && menu.value("Play")) << c.states;
        // The menu is closed while its fixture is still alive, as the next round builds a new
        // list.
        fixture.list->clickedMenu()->cancelTracking();
    }
}

TEST(RowCommands, MenuEnablingInMergeMode)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b"});
    fixture.list->setMergerAll(true);
    fixture.list->selectRows({0});
    // Reads the state from the menu items themselves, so this test needs neither a shown view nor
    // an event.
    auto enabled = [&](const QList<std::shared_ptr<CMMenuItem>>& items) {
        QMap<QString, bool> map;
        for (const auto& item : items) {
            if (!item->isSeparatorItem()) {
                map.insert(item->title(), item->isEnabled());
            }
        }
        return map;
    };
    QMap<QString, bool> idle = enabled(fixture.list->resetMergerRightClickMenu());
    EXPECT_TRUE(idle.value("Convert") && idle.value("Remove") && idle.value("Remove All"));
    EXPECT_FALSE(idle.value("Pause") || idle.value("Resume") || idle.value("Open Output Location"));
    // The menu is reset again after the flag changes, since the states are read from what that
    // call returns. With the run going on, Pause is the one command checked here that stays
    // enabled, and even Remove is closed.
    fixture.list->setIsConvertingOrBurn(true);
    QMap<QString, bool> running = enabled(fixture.list->resetMergerRightClickMenu());
    EXPECT_FALSE(running.value("Convert") || running.value("Remove") || running.value("Remove All") ||
                 running.value("Open Output Location") || running.value("Resume"));
    EXPECT_TRUE(running.value("Pause"));
    fixture.list->setIsConvertingOrBurn(false);
}

TEST(RowCommands, RemoveCommandsAskOnlyForRunningRows)
{
    // Only row 0 is selected, so "Remove" with "cr" asks because that very row is converting.
    // "Remove All" with "rc" asks because of the other row, while "pr" shows that a paused row
    // does not count as running. The last column holds the titles left afterwards.
    const struct {
        const char* command;
        const char* states;
        bool asks;
        QStringList left;
    } cases[] = {{"Remove", "rr", false, {"clip1"}},
                 {"Remove", "cr", true, {"clip1"}},
                 {"Remove All", "rr", false, {}},
                 {"Remove All", "pr", false, {}},
                 {"Remove All", "rc", true, {}}};
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.list->view()->show();
        fixture.addTitles({"clip0", "clip1"});
        const auto tasks = giveTasks(*fixture.list, QString::fromLatin1(c.states));
        fixture.list->selectRows({0});
        rightClickRow(*fixture.list, 0);
        QString asked;
        if (c.asks) {
            // The answer is arranged before the click that raises the question. Without a question
            // the string stays empty, which is what the check on asked relies on.
            answerDefault(&asked);
        }
        clickMenuItem(*fixture.list, QString::fromLatin1(c.command));
        // Running rows go once the engine reports their cancellation.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(asked.isEmpty(), !c.asks) << c.command << " " << c.states;
        EXPECT_EQ(fixture.titles(), c.left) << c.command << " " << c.states;
    }
}

TEST(RowCommands, RevealShowsTheTasksOutputAndTheSource)
{
    ListFixture fixture;
    fixture.list->view()->show();
    QStringList revealed;
    // This hook takes the place of opening a file browser and records the paths in the order they
    // were asked for.
    fixture.list->setRevealFile([&](const QString& path) { revealed << path; });
    fixture.addTitles({"clip"});
    const auto tasks = giveTasks(*fixture.list, QStringLiteral("s"));
    // The row's title was restored after the run; the output keeps its run-time name.
    fixture.list->rowAt(0)->setDisplayName(QStringLiteral("renamed"));
    fixture.list->selectRows({0});
    rightClickRow(*fixture.list, 0);
    clickMenuItem(*fixture.list, QStringLiteral("Open Output Location"));
    // The first command used up the menu, and clickMenuItem insists on a visible one, so it is
    // opened again.
    rightClickRow(*fixture.list, 0);
    clickMenuItem(*fixture.list, QStringLiteral("Open Source Location"));
    // The first path is the one giveTasks gave the task, not one built from the new title
    // "renamed".
    EXPECT_EQ(revealed, (QStringList{"/out/task0.mp4", fixture.list->rowAt(0)->mediaItem()->mediaPath()}));
}

TEST(RowCommands, InformationAndMetadataHandOffs)
{
    ListFixture fixture;
    fixture.list->view()->show();
    InformationWindow window;
    fixture.list->setMediaInformationWindow(&window);
    fixture.addTitles({"clip", "other"});
    auto row = fixture.list->rowAt(0);
    fixture.list->selectRows({0});
    rightClickRow(*fixture.list, 0);
    clickMenuItem(*fixture.list, QStringLiteral("Media Information"));
    EXPECT_EQ(window.shown, row->mediaItem());

    // The editor writes the tag title while the post is delivered; the list then offers it.
    const struct {
        const char* tagTitle;
        const char* thumbnail;
        const char* expectedTitle;
    } cases[] = {{"Tagged", "", "Tagged"}, {"", "/thumbs/clip.png", "clip"}, {"other", "", "clip"}};
    // "Tagged" is free and becomes the row's title, an empty tag leaves "clip" as it is, and
    // "other" is refused because the second row already has that title.
    for (const auto& c : cases) {
        // The title is set back each round, as the first case leaves "Tagged" behind.
        row->setDisplayName(QStringLiteral("clip"));
        row->mediaItem()->setThumbnailPath(QString::fromLatin1(c.thumbnail));
        QVariantMap received;
        bool delivered = false;
        // The window's address serves only as the observer's identity, for the removal below. That
        // removal must come before the round ends, because the callback refers to received and
        // delivered, which live for one round.
        NotificationCenter::defaultCenter().addObserver(
            &window, kToolBoxSwitchViewNotification, [&](const Notification& note) {
                received = note.userInfo;
                delivered = true;
                note.userInfo.value(kToolBoxMediaItemKey).value<std::shared_ptr<IM_MediaItem>>()->id3Info()->title =
                    QString::fromLatin1(c.tagTitle);
            });
        if (QString::fromLatin1(c.tagTitle) == QLatin1String("other")) {
            answerDefault(); // "This output title has already been used!"
        }
        rightClickRow(*fixture.list, 0);
        clickMenuItem(*fixture.list, QStringLiteral("Fix Video Metadata"));
        NotificationCenter::defaultCenter().removeObserver(&window);
        ASSERT_TRUE(delivered);
        EXPECT_EQ(received.value(kToolBoxItemTypeKey).toInt(), 3);
        EXPECT_TRUE(received.value(kToolBoxSyncKey).toBool());
        // The image key must be absent, not merely empty, when the item has no thumbnail path.
        EXPECT_EQ(received.contains(kToolBoxOriginImageKey), QString::fromLatin1(c.thumbnail).size() > 0);
        EXPECT_EQ(row->displayName(), QString::fromLatin1(c.expectedTitle));
    }
}

TEST(RowCommands, RowButtonsReachTheList)
{
    ListFixture fixture;
    std::vector<std::shared_ptr<FakeTask>> made;
    // The factory keeps a second reference to each task it hands out, so the test can look at the
    // task after the list has taken it.
    fixture.taskFactory = [&](std::shared_ptr<IM_MediaItem> item, const QString& output,
                              std::weak_ptr<IM_ConvertTaskDelegate> delegate) -> std::shared_ptr<IM_ConvertTask> {
        made.push_back(std::make_shared<FakeTask>(std::move(item), output, std::move(delegate)));
        return made.back();
    };
    fixture.list->view()->show();
    fixture.addTitles({"clip"});
    auto row = fixture.list->rowAt(0);
    QTest::mouseClick(row->convertButton(), Qt::LeftButton);
    // The size is asserted before made[0] is read. One click has to make one task, start it once
    // and report once to the power saving record.
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->starts, 1);
    EXPECT_EQ(fixture.powersave, QList<bool>{false});
    EXPECT_EQ(fixture.page.calls.last(), QStringLiteral("merge:0"));
}
