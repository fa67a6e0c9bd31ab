// The device media list and grid: thumbnail fetching, the select-all box, sorting, the play
// button and play rectangle, the selection border and the empty state.
#include "CastravoAltivo/MainModule/LoadMobileDevice/DeviceMediaTestSupport.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "MainModule/LoadMobileDevice/DeviceMediaPreviewDelegate.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserCell.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserView.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewCrtl.h"
#include "Questrel/IM_MediaItem.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Appends one entry per call, so the tests can check the number and order of plays, and last()
// gives the newest selection.
class Recorder : public DeviceMediaPreviewDelegate {
public:
    void controlDidClickAtIndex(QObject*, int index) override { plays << index; }
    void controlSelectionDidChanged(QObject*, const QList<int>& indexes) override { selections << indexes; }
    QList<int> plays;
    QList<QList<int>> selections;
};

// Adds a shown host widget to the rig, since hover, clicks and cell rectangles need a view that
// has been laid out.
class DeviceMediaViews : public ::testing::Test, public DeviceMediaRig {
protected:
    // Without margins the view fills the whole 800x500 host.
    DeviceMediaViews()
    {
        host.resize(800, 500);
        new QVBoxLayout(&host);
        host.layout()->setContentsMargins(0, 0, 0, 0);
    }
    // Call this before asking for cell rectangles or sending mouse events: processing the events
    // lets the layout give the view its real size.
    void place(QWidget* view)
    {
        host.layout()->addWidget(view);
        host.show();
        QApplication::processEvents();
    }
    // The nodes come back as shared pointers, in the order the phone's video node lists them.
    DeviceMediaTableViewCtrl::NodeList phoneNodes(const QString& serial, int videos)
    {
        return connected(phone(serial, videos))->cameraVideoNode()->mediaItems();
    }
    QWidget host;
    Recorder recorder;
};

} // namespace

// Thumbnails are fetched after reloadDataWithItems returns. The table is refreshed at rows whose
// index divides by five, and at the last row, instead of once per picture.
TEST_F(DeviceMediaViews, TwelvePhoneVideosReloadAfterEveryFifthRowAndTheLast)
{
    const auto nodes = phoneNodes(QStringLiteral("V12"), 12);
    ASSERT_EQ(nodes.size(), 12);
    DeviceMediaTableViewCtrl list;
    place(list.view());
    list.reloadDataWithItems(nodes);
    ASSERT_TRUE(TestWait::until([&] { return !list.isFetchingThumbnails(); }, 60000));
    // For twelve rows, 0 to 11, this gives 0, 5 and 10, and then 11 because it is the last.
    EXPECT_EQ(list.thumbnailReloadRows(), (QList<int>{0, 5, 10, 11}));
    for (const auto& node : nodes) {
        // Each node has both the picture in memory and a file for it on disk.
        EXPECT_EQ(node->artworkImage().size(), QSize(110, 110));
        EXPECT_TRUE(QFileInfo::exists(node->artworkPath()));
    }
    // The same array again: nothing is reloaded or fetched.
    list.reloadDataWithItems(nodes);
    // Checked right after the call without waiting, so a fetch merely started again would show.
    // The reload record also stays as it was.
    EXPECT_FALSE(list.isFetchingThumbnails());
    EXPECT_EQ(list.thumbnailReloadRows(), (QList<int>{0, 5, 10, 11}));
}

// These nodes carry an IM_MediaItem and have no phone behind them, so the list shows three rows
// without starting a fetch.
TEST_F(DeviceMediaViews, ACamcorderListFetchesNothing)
{
    DeviceMediaTableViewCtrl::NodeList nodes;
    for (int i = 0; i < 3; ++i) {
        auto node = std::make_shared<QVMediaNode>();
        node->setTitle(QStringLiteral("clip%1").arg(i));
        node->setMediaItem(std::make_shared<IM_MediaItem>());
        nodes << node;
    }
    DeviceMediaTableViewCtrl list;
    list.reloadDataWithItems(nodes);
    EXPECT_FALSE(list.isFetchingThumbnails());
    EXPECT_TRUE(list.thumbnailReloadRows().isEmpty());
    EXPECT_EQ(list.tableView()->model()->rowCount(), 3);
}

// The box has two states, and a partial selection does not set either: it keeps what was there
// before. The first half walks through that from both sides, the second checks that sorting moves
// the selection along with its nodes.
TEST_F(DeviceMediaViews, SelectAllBoxFollowsTheSelectionAndSortingKeepsIt)
{
    const auto nodes = phoneNodes(QStringLiteral("VS"), 4);
    DeviceMediaTableViewCtrl list;
    list.setDelegate(&recorder);
    place(list.view());
    list.reloadDataWithItems(nodes);
    QVCustomTableView* table = list.tableView();
    MGCheckButton* box = list.selectAllButton();
    EXPECT_EQ(box->state(), 0);

    // The box's click selects every row; all selected turns it on, some leave it on.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(table->selectedRowIndexes(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(box->state(), 1);
    // Takes one row out of a full selection. The box stays on, and the change reaches the node
    // itself, as the next two checks show.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(box->state(), 1);
    EXPECT_FALSE(nodes.at(0)->isSelected());
    EXPECT_TRUE(nodes.at(1)->isSelected());
    // Only an empty selection turns the box off here.
    table->clearSelection();
    EXPECT_EQ(box->state(), 0);
    table->selectRow(2);
    // The same partial selection as above in kind, but reached from an empty one, so the box stays
    // off.
    EXPECT_EQ(box->state(), 0);
    EXPECT_EQ(recorder.selections.last(), QList<int>{2});
    // With the box off and row 2 selected, the first click turns it on and selects all rows; the
    // second turns it off and clears them.
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(table->selectedRowIndexes().isEmpty());

    // Two ticked, then sorted by name, descending: the same nodes stay selected.
    const auto tick = [&](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(row, DeviceMediaTableViewCtrl::ColumnState)).center());
    };
    tick(0);
    tick(1);
    // The nodes are remembered, not the row numbers, because a row stands for another node after
    // sorting.
    const auto chosen = QList<std::shared_ptr<QVMediaNode>>{list.mediaTracks().at(0), list.mediaTracks().at(1)};
    QHeaderView* header = table->horizontalHeader();
    // A point 20 pixels into the name section, at half the header's height.
    const QPoint nameHeader(header->sectionViewportPosition(DeviceMediaTableViewCtrl::ColumnName) + 20,
                            header->height() / 2);
    // The first click sorts by name upwards and the second reverses it, so clip3 leads the four
    // clips clip0 to clip3.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
    const auto sorted = list.mediaTracks();
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted.first()->title(), QStringLiteral("clip3"));
    QList<std::shared_ptr<QVMediaNode>> selectedNow;
    // Turns the selected rows back into nodes through the sorted order, which makes them
    // comparable with the ones chosen before.
    for (int row : table->selectedRowIndexes()) {
        selectedNow << sorted.at(row);
    }
    EXPECT_EQ(selectedNow.size(), 2);
    for (const auto& node : chosen) {
        EXPECT_TRUE(selectedNow.contains(node));
        EXPECT_TRUE(node->isSelected());
    }
}

// One button serves the whole table and is moved to the hovered row's picture cell, so the index
// it plays has to follow the mouse.
TEST_F(DeviceMediaViews, PlayButtonOverThePictureCellOnly)
{
    const auto nodes = phoneNodes(QStringLiteral("VP"), 2);
    DeviceMediaTableViewCtrl list;
    list.setDelegate(&recorder);
    place(list.view());
    list.reloadDataWithItems(nodes);
    QVCustomTableView* table = list.tableView();
    QPushButton* play = list.playButton();
    // Row 1 is used instead of row 0, so that a wrong row or a default index of 0 would show.
    const QRect image = table->visualRect(table->model()->index(1, DeviceMediaTableViewCtrl::ColumnImage));
    const QRect name = table->visualRect(table->model()->index(1, DeviceMediaTableViewCtrl::ColumnName));
    QTest::mouseMove(table->viewport(), image.center());
    // The button appears in answer to the mouse move, hence the wait before its geometry is read
    // or it is clicked.
    ASSERT_TRUE(TestWait::until([&] { return play->isVisible(); }, 2000));
    EXPECT_EQ(play->size(), QSize(42, 42));
    const QPoint centre = image.center();
    // A centre in whole pixels can be off by one on each axis when a side is even, as the button's
    // 42 are, so a distance of 2 is accepted.
    EXPECT_LE((play->geometry().center() - centre).manhattanLength(), 2);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_EQ(recorder.plays, QList<int>{1});
    QTest::mouseMove(table->viewport(), name.center());
    EXPECT_TRUE(TestWait::until([&] { return !play->isVisible(); }, 2000));
    // A double click on a row plays it too.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, name.center());
    // The first 1 came from the button, the second from the double click in the name column, where
    // the button is hidden.
    EXPECT_EQ(recorder.plays, (QList<int>{1, 1}));
}

// A click in a grid cell means play inside the play rectangle and plain selection elsewhere. The
// drawing is checked by rendering the viewport into images and comparing pixels.
TEST_F(DeviceMediaViews, GridPlaysFromThePlayRectangleOnlyAndDrawsTheSelectionBorder)
{
    const auto nodes = phoneNodes(QStringLiteral("VG"), 3);
    DeviceImageBrowserViewCrtl grid;
    grid.setDelegate(&recorder);
    place(grid.view());
    grid.reloadDataWithItems(nodes);
    DeviceImageBrowserView* view = grid.imageBrowserView();
    QApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    EXPECT_EQ(cell.size(), QSize(110, 110));
    // The rectangle starts 40 right and 30 down in the 110-pixel cell and is 40 on each side. The
    // click at (8, 8) below therefore lies outside it.
    EXPECT_EQ(DeviceImageBrowserView::playRect(cell), QRect(cell.left() + 40, cell.top() + 30, 40, 40));
    // Elsewhere in the cell: selected, not played.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(8, 8));
    EXPECT_TRUE(recorder.plays.isEmpty());
    EXPECT_TRUE(nodes.at(0)->isSelected());
    EXPECT_EQ(recorder.selections.last(), QList<int>{0});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, DeviceImageBrowserView::playRect(cell).center());
    EXPECT_EQ(recorder.plays, QList<int>{0});

    // The hovered playable cell shows the mark; the selected one its 3-point border.
    QTest::mouseMove(view->viewport(), cell.center());
    // The hovered row must be set before the picture is taken, or the mark would be missing from
    // it.
    EXPECT_TRUE(TestWait::until([&] { return view->hoveredRow() == 0; }, 2000));
    QImage shot(view->viewport()->size(), QImage::Format_ARGB32);
    view->viewport()->render(&shot);
    const QRect frame = DeviceImageBrowserCell::imageFrame(cell);
    // One pixel below the frame's top edge is within the 3-point border, and the horizontal middle
    // keeps clear of the corners.
    EXPECT_EQ(QColor(shot.pixel(frame.center().x(), frame.top() + 1)), DeviceImageBrowserCell::selectionColor());
    const QSize mark = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")).size();
    const QRect markFrame = DeviceImageBrowserCell::playMarkFrame(cell, mark);
    // The mark sits 14 pixels above the middle of the picture frame.
    EXPECT_EQ(markFrame.center().y(), frame.center().y() - 14);
    QImage noMark(view->viewport()->size(), QImage::Format_ARGB32);
    // The far corner of the viewport holds none of the three cells, so the hovered row becomes -1.
    QTest::mouseMove(view->viewport(), QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5));
    EXPECT_TRUE(TestWait::until([&] { return view->hoveredRow() == -1; }, 2000));
    view->viewport()->render(&noMark);
    // Both crops cover the same spot, and only the pointer was moved between the two pictures.
    EXPECT_NE(shot.copy(markFrame), noMark.copy(markFrame)) << "the mark is drawn only on the hovered cell";
}

// An empty array gives each view an illustration to show. For the grid it is also checked that it
// is painted, and that it goes away when a node arrives.
TEST_F(DeviceMediaViews, EmptyStateInBothViews)
{
    DeviceMediaTableViewCtrl list;
    list.reloadDataWithItems({});
    EXPECT_FALSE(list.tableView()->emptyRowImage().isNull());
    DeviceImageBrowserViewCrtl grid;
    place(grid.view());
    grid.reloadDataWithItems({});
    DeviceImageBrowserView* view = grid.imageBrowserView();
    ASSERT_FALSE(view->emptyImage().isNull());
    QImage shot(view->viewport()->size(), QImage::Format_ARGB32);
    view->viewport()->render(&shot);
    const QColor background = ThemeColor::backgroundColor();
    // A pixel near the corner is plain background, so the illustration does not fill the view.
    EXPECT_EQ(QColor(shot.pixel(2, 2)), background);
    bool drawn = false;
    const QPoint centre = view->viewport()->rect().center();
    // Scans 81 pixels across the middle and stops at the first that differs, because the
    // illustration may have background colour at its exact centre.
    for (int dx = -40; dx <= 40 && !drawn; ++dx) {
        drawn = QColor(shot.pixel(centre.x() + dx, centre.y())) != background;
    }
    EXPECT_TRUE(drawn) << "the illustration sits in the middle";
    // The same grid is filled again, which shows that the empty state is not kept from the earlier
    // reload.
    grid.reloadDataWithItems(phoneNodes(QStringLiteral("VE"), 1));
    EXPECT_TRUE(view->emptyImage().isNull());
}
