/*
 * Checks how the converting list judges and carries out drags: its own rows reordered, rows of
 * another table, files, media browser picks, and rows dragged out of the table. The helpers at the
 * top build a pasteboard of each kind. The tests pass it to the list's validate, accept and write
 * methods, and in places send real Qt events to the table's viewport, so the rules and their
 * wiring are both covered. Building a rows pasteboard also changes the list's selection, so the
 * order of the steps in a test matters.
 */
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "ConvertListTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/View/ConverterTableView.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/LoadMedia/MediaAdderInfoObject.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/QVMediaLoader.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

namespace {

// A pasteboard of the list's own rows, as a drag of them writes it.
std::unique_ptr<QMimeData> rowsPasteboard(ConvertingViewCtrl& list, const QList<int>& rows)
{
    QList<int64_t> selection(rows.cbegin(), rows.cend());
    // The list refuses to write rows that are not all selected, so the selection has to be set
    // before the write below. It stays set afterwards, and the tests count on that.
    list.selectRows(selection);
    auto pasteboard = std::make_unique<QMimeData>();
    // A failed EXPECT is recorded but does not stop the helper, so the caller then gets a
    // pasteboard without the rows.
    EXPECT_TRUE(list.tableViewWriteRowsWithIndexes(list.tableView(), rows, *pasteboard));
    return pasteboard;
}

std::unique_ptr<QMimeData> filesPasteboard(const QStringList& paths)
{
    // This pasteboard carries URLs alone, as a file drag from outside the program does, with
    // neither the list's row type nor the browser's type on it.
    auto pasteboard = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    pasteboard->setUrls(urls);
    return pasteboard;
}

std::unique_ptr<QMimeData> browserPasteboard(const QStringList& paths)
{
    QList<std::shared_ptr<MediaAdderInfoObject>> picks;
    for (const QString& path : paths) {
        // Each pick is named by the last part of its path, so "/clips/a.mp4" is named "a.mp4".
        picks << std::make_shared<MediaAdderInfoObject>(path, QFileInfo(path).fileName());
    }
    auto pasteboard = std::make_unique<QMimeData>();
    MediaAdderInfoObject::writeToPasteboard(picks, *pasteboard);
    return pasteboard;
}

// A folder the loader takes for a DVD folder: VIDEO_TS.IFO among more than two entries.
QString dvdFolder()
{
    const QString folder = TestHome::path() + QStringLiteral("/DropDVD");
    // mkpath also succeeds when the folder is already there, so the helper can run more than once.
    QDir().mkpath(folder);
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_1.VOB"}) {
        TestHome::writeFile(folder + QLatin1Char('/') + QLatin1String(name), "x");
    }
    return folder;
}

// Whether the table takes a drag entering it with that pasteboard, through the table's own event.
bool tableTakesDrag(ConvertingViewCtrl& list, const QMimeData& pasteboard)
{
    // An item view gets its drag events on its viewport, so the event is sent there and not to the
    // table itself.
    QWidget* viewport = list.tableView()->viewport();
    // Qt creates the event in the ignored state, so it reads as accepted afterwards only if a
    // handler took it. Copy and move are both offered, since the list answers with a copy for
    // files and a move for its own rows.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &pasteboard, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    return enter.isAccepted();
}

} // namespace

// The drop row is a gap in the order before the move, so dragged rows above it have to be
// subtracted. Dropping {0, 1} at 4 lands at 4 - 2 = 2 and gives c d a b e with 2 and 3 selected.
// Dropping {0, 4} at 2 has one dragged row above the gap, so the block starts at 1 and gives b a e
// c d. For {1, 2, 3} the gaps 1, 3 and 4 all work out to 1, where the block already is.
TEST(ConvertingDragDrop, ReorderMovesTheDraggedRowsAsOneBlock)
{
    const struct {
        QList<int> dragged;
        int row;
        bool moved;
        QStringList order;
        QList<int64_t> selection;
    } cases[] = {
        {{0, 1}, 4, true, {"c", "d", "a", "b", "e"}, {2, 3}},
        {{3}, 0, true, {"d", "a", "b", "c", "e"}, {0}},
        {{0, 4}, 2, true, {"b", "a", "e", "c", "d"}, {1, 2}},
        {{2}, 0, true, {"c", "a", "b", "d", "e"}, {0}},
        // A contiguous block dropped onto itself, or just below its last row, moves nothing.
        {{1, 2, 3}, 1, false, {"a", "b", "c", "d", "e"}, {1, 2, 3}},
        {{1, 2, 3}, 4, false, {"a", "b", "c", "d", "e"}, {1, 2, 3}},
        {{1, 2, 3}, 3, false, {"a", "b", "c", "d", "e"}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // A new list for each case keeps the order left by one case out of the next.
        ListFixture fixture;
        fixture.addTitles({"a", "b", "c", "d", "e"});
        const auto pasteboard = rowsPasteboard(*fixture.list, c.dragged);
        ConverterTableView* table = fixture.list->tableView();
        // Validation answers with a move even for the drops that change nothing. Only the result
        // of the accept call tells the two apart.
        EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *pasteboard, table, c.row), Qt::MoveAction);
        EXPECT_EQ(fixture.list->tableViewAcceptDrop(table, *pasteboard, table, c.row), c.moved) << c.row;
        EXPECT_EQ(fixture.titles(), c.order) << c.row;
        EXPECT_EQ(fixture.list->selectedRowIndexes(), c.selection) << c.row;
    }
}

TEST(ConvertingDragDrop, TheRowBeingPlayedKeepsItsIndexThroughAReorder)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b", "c", "d", "e"});
    // Two steps from a list that has not played yet land on index 1, which is row b.
    fixture.list->nextPlayItem();
    fixture.list->nextPlayItem();
    ASSERT_EQ(fixture.list->playIndex(), 1);
    const auto pasteboard = rowsPasteboard(*fixture.list, {0, 1});
    ASSERT_TRUE(
        fixture.list->tableViewAcceptDrop(fixture.list->tableView(), *pasteboard, fixture.list->tableView(), 4));
    // The drop gives c d a b e, so the index goes from 1 to 3 along with row b. Left at 1 it would
    // point at d.
    EXPECT_EQ(fixture.list->playIndex(), 3);
    EXPECT_EQ(fixture.list->rowAt(3)->displayName(), QStringLiteral("b"));
}

TEST(ConvertingDragDrop, RowIndexesAreTakenOnlyFromThisTableAndOnlyForItsRows)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b", "c", "d", "e"});
    ConverterTableView* table = fixture.list->tableView();
    const QStringList order = fixture.titles();

    // Rows of another table (another list's, or another application's) mean nothing here.
    ListFixture other;
    other.addTitles({"x", "y"});
    const auto foreign = rowsPasteboard(*other.list, {0, 1});
    // The row type alone is not enough: the drag's source must be this table. A null source stands
    // for a drag from another application.
    for (const QObject* source : {static_cast<const QObject*>(other.list->tableView()), (const QObject*)nullptr}) {
        EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *foreign, source, 4), Qt::IgnoreAction);
        EXPECT_FALSE(fixture.list->tableViewAcceptDrop(table, *foreign, source, 4));
        EXPECT_FALSE(tableTakesDrag(*fixture.list, *foreign));
    }
    EXPECT_EQ(fixture.titles(), order);

    // A drag that outlived its rows: indexes 3 and 4 of a list now three rows long.
    const auto stale = rowsPasteboard(*fixture.list, {3, 4});
    // The higher row goes first. Deleting row 3 first would move e up to 3 and leave no row 4 to
    // look up.
    fixture.list->mediaItemDidDelete(fixture.list->rowAt(4).get());
    fixture.list->mediaItemDidDelete(fixture.list->rowAt(3).get());
    EXPECT_FALSE(fixture.list->tableViewAcceptDrop(table, *stale, table, 0));
    EXPECT_EQ(fixture.titles(), (QStringList{"a", "b", "c"}));
    // One call has a source row below 0 and the other a target past the end of three rows. The
    // order is compared once more at the end of the test, so neither call may move a row before it
    // gives up.
    EXPECT_FALSE(fixture.list->moveRowsToRow({-1}, 0));
    EXPECT_FALSE(fixture.list->moveRowsToRow({0}, 9));

    // An archive that cannot be read moves nothing, and the drop counts as taken.
    QMimeData junk;
    junk.setData(kMediaListDragType, "not an archive");
    EXPECT_TRUE(fixture.list->tableViewAcceptDrop(table, junk, table, 0));
    EXPECT_EQ(fixture.titles(), (QStringList{"a", "b", "c"}));
}

TEST(ConvertingDragDrop, NoDropWhileDragsAreOffOrASheetShows)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b"});
    // Both pasteboards are made while drags are still on, because the list refuses to write rows
    // once they are off.
    const auto rows = rowsPasteboard(*fixture.list, {0});
    const auto files = filesPasteboard({MediaFixtures::videoWithAudio()});
    ConverterTableView* table = fixture.list->tableView();
    fixture.list->setCanDrog(false);
    EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *files, nullptr, 0), Qt::IgnoreAction);
    EXPECT_FALSE(fixture.list->tableViewAcceptDrop(table, *rows, table, 2));
    QMimeData writeRefused;
    // Row 0 is still selected from the helper, so this refusal comes from the switch and not from
    // the selection.
    EXPECT_FALSE(fixture.list->tableViewWriteRowsWithIndexes(table, {0}, writeRefused));
    fixture.list->setCanDrog(true);
    // The same files are taken as soon as the switch is back on, which shows that nothing else
    // caused the refusal above.
    EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *files, nullptr, 0), Qt::CopyAction);
    // Rows that are not all selected are not dragged.
    fixture.list->selectRows({0});
    EXPECT_FALSE(fixture.list->tableViewWriteRowsWithIndexes(table, {0, 1}, writeRefused));

    fixture.list->view()->show();
    // The dialog is a stack object with a parent. Declared after the fixture, it is destroyed
    // first and takes itself off its parent's list of children.
    QDialog sheet(fixture.list->view()->window());
    sheet.setWindowModality(Qt::WindowModal);
    // show() returns at once, where exec() would block, so the drop can be validated while the
    // sheet is up.
    sheet.show();
    EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *files, nullptr, 0), Qt::IgnoreAction);
}

TEST(ConvertingDragDrop, FileAndMediaBrowserDropsAreJudgedByTheLoader)
{
    ListFixture fixture;
    ConverterTableView* table = fixture.list->tableView();
    const QString movie = MediaFixtures::videoWithAudio();
    const QString text = TestHome::path() + QStringLiteral("/notes.txt");
    TestHome::writeFile(text, "plain text");
    const QString dvd = dvdFolder();
    // The same movie is taken as a file but refused as a browser pick, and a DVD folder is taken
    // alone but not twice. So both the kind of pasteboard and the number of picks count.
    const struct {
        std::unique_ptr<QMimeData> pasteboard;
        bool taken;
        const char* what;
    } cases[] = {
        {filesPasteboard({movie}), true, "a video file"},
        {filesPasteboard({text}), false, "a text file"},
        {browserPasteboard({movie}), false, "a browser pick of a plain video"},
        {browserPasteboard({dvd}), true, "a browser pick of a DVD folder"},
        {browserPasteboard({dvd, dvd}), false, "two browser picks"},
        {std::make_unique<QMimeData>(), false, "nothing the list knows"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixture.list->tableViewValidateDrop(table, *c.pasteboard, nullptr, 0) != Qt::IgnoreAction, c.taken)
            << c.what;
        // The table's own event must give the same answer as the direct call, or the pointer would
        // show something other than what the list decides.
        EXPECT_EQ(tableTakesDrag(*fixture.list, *c.pasteboard), c.taken) << c.what;
    }
    // Browser objects of another class are not read: with no paths the drop is refused.
    QMimeData unreadable;
    unreadable.setData(kMediaBrowserAdderPasteboardType, "junk");
    EXPECT_FALSE(fixture.list->tableViewAcceptDrop(table, unreadable, nullptr, 0));
}

TEST(ConvertingDragDrop, ADroppedFolderOfClipsLoadsAMomentLater)
{
    UserDefaults::standard().setBool(false, KUDKeyShowLoadDVDPreferencesWindow);
    UserDefaults::standard().setBool(false, KUDKeyShowCommercialDVDWaringWindow);
    const QString folder = TestHome::path() + QStringLiteral("/DroppedClips");
    QDir().mkpath(folder);
    for (const char* name : {"one.mp4", "two.mp4"}) {
        // QFile::copy does not overwrite and returns false when the target exists, so a clip left
        // by an earlier run is removed first.
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio(), folder + QLatin1Char('/') + QLatin1String(name)));
    }
    ListFixture fixture;
    QWidget window;
    window.resize(600, 400);
    window.show();
    fixture.list->setLoaderWindow(&window);
    const auto pasteboard = filesPasteboard({folder});
    // Through the table's own drop handling.
    QWidget* viewport = fixture.list->tableView()->viewport();
    // The enter event comes before the drop, as in a real drag.
    ASSERT_TRUE(tableTakesDrag(*fixture.list, *pasteboard));
    // The event holds only a pointer to the pasteboard, which therefore has to live until the
    // event has been handled.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, pasteboard.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The load starts after 0.1 s, not during the drop.
    EXPECT_EQ(fixture.list->mediaLoader(), nullptr);
    // sendEvent delivers directly, without running the event loop, so the delayed start gets its
    // turn only in this wait.
    EXPECT_TRUE(TestWait::until([&] { return fixture.list->mediaLoader() != nullptr; }, 10000));
    // The folder becomes two rows, one for each clip, and not one row for the folder itself.
    EXPECT_TRUE(TestWait::until([&] { return fixture.list->rows().size() == 2; }, 60000));
    EXPECT_EQ(fixture.list->strLoadType(), QStringLiteral("Mac"));
    // The default loader is shared by the whole process, so the test waits until its state reads 0
    // before the window and the list are destroyed.
    EXPECT_TRUE(TestWait::until([] { return QVMediaLoader::defaultMediaLoader().mediaLoadState() == 0; }, 30000));
}

TEST(ConvertingDragDrop, DeleteRequestsOfItsOwnTableRemoveTheSelectedRows)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b", "c"});
    fixture.list->selectRows({1});
    // Another table's request is not this list's.
    int otherTable = 0;
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification,
                                                         NotificationCenter::objectRef(&otherTable));
    EXPECT_EQ(fixture.titles(), (QStringList{"a", "b", "c"}));
    QTest::keyClick(fixture.list->tableView(), Qt::Key_Delete);
    EXPECT_EQ(fixture.titles(), (QStringList{"a", "c"}));
    // Rows dragged out of the table ask the same.
    fixture.list->selectRows({0});
    ConverterTableView* table = fixture.list->tableView();
    // The end point is a screen position, so a point 500 pixels above the viewport is mapped to
    // global coordinates first. IgnoreAction means that no target took the rows.
    table->draggedImageEndedAt(table->viewport()->mapToGlobal(QPoint(10, -500)), Qt::IgnoreAction);
    EXPECT_EQ(fixture.titles(), QStringList{"c"});
}

TEST(ConvertingDragDrop, HoverButtonsFollowThePointerAndSurviveTheirRow)
{
    ListFixture fixture;
    fixture.list->view()->resize(900, 400);
    fixture.list->view()->show();
    // A child widget counts as visible only while its parents are shown, so the window must be up
    // before the buttons are checked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.list->view()));
    fixture.addTitles({"a", "b"});
    ConverterTableView* table = fixture.list->tableView();
    QWidget* window = fixture.list->view()->window();
    // updateActionView takes a point in the window's coordinates, while visualRect answers in the
    // viewport's, so each point is converted here.
    auto windowPoint = [&](QPoint inViewport) { return table->viewport()->mapTo(window, inViewport); };
    const QPoint overRow0 = table->visualRect(table->model()->index(0, 0)).center();

    fixture.list->updateActionView(windowPoint(overRow0));
    // A QPointer turns null when its widget is deleted, so the checks further down can tell
    // whether the buttons are still there without touching freed memory.
    QPointer<MGHoverButton> play = fixture.list->hoverPlayButton();
    QPointer<MGHoverButton> remove = fixture.list->hoverDeleteButton();
    EXPECT_EQ(play->parentWidget(), fixture.list->rowAt(0)->view());
    EXPECT_EQ(remove->parentWidget(), fixture.list->rowAt(0)->view());
    EXPECT_TRUE(play->isVisible());

    // A converting row does not take them.
    fixture.list->rowAt(1)->setConverterStatus(ConverterStatusConverting);
    const QPoint overRow1 = table->visualRect(table->model()->index(1, 0)).center();
    fixture.list->updateActionView(windowPoint(overRow1));
    // Only the parent is checked: the buttons may stay where they were, as long as row 1 does not
    // get them.
    EXPECT_NE(play->parentWidget(), fixture.list->rowAt(1)->view());

    // Below the rows they go.
    fixture.list->updateActionView(windowPoint(QPoint(10, table->viewport()->height() - 2)));
    EXPECT_FALSE(play->isVisible());
    EXPECT_FALSE(remove->isVisible());

    // The hover delete button removes its row and stays with the list.
    fixture.list->updateActionView(windowPoint(overRow0));
    ASSERT_EQ(remove->parentWidget(), fixture.list->rowAt(0)->view());
    // The button sits inside the view of the row it deletes, and Qt destroys children together
    // with their parent. Both buttons therefore have to leave that view before it goes.
    remove->click();
    EXPECT_EQ(fixture.titles(), QStringList{"b"});
    ASSERT_TRUE(remove);
    ASSERT_TRUE(play);
    fixture.list->mouseExited(table);
    // Once the pointer leaves the table, the button belongs to the list's view again, so no later
    // row deletion can take it along.
    EXPECT_EQ(play->parentWidget(), fixture.list->view());
}
