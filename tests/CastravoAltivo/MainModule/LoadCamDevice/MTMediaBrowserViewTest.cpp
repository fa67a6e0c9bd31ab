/*
 * Drives the media grid through real widgets: a controller takes a table of clips by day, the grid
 * lays them out, and the tests read back frames, cells and the delegate's log. The fixture sizes
 * and shows the controller's view before it hands over the data, because the grid's width and
 * visible area follow the scroll view. Scrolling goes in through the scroll bar and selection
 * through the cells' own buttons, so one click runs from cell to controller to recorder. The later
 * tests leave the controller out and use a bare data source, a bare grid or a single cell.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserView.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserHeaderView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewControllerDelegate.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewDataSource.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewDelegate.h"
#include "MainModule/LoadCamDevice/MTScrollView.h"
#include "Questrel/IM_MediaItem.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Recorder : public MTMediaBrowserViewControllerDelegate {
public:
    // Entries stay in order of arrival, so comparing the whole list also proves that nothing else
    // was reported in between.
    QStringList log;
    void allVideoDidSelected() override { log << QStringLiteral("all"); }
    void anyVideoDidDiselected() override { log << QStringLiteral("any"); }
    void playMediaItem(const std::shared_ptr<IM_MediaItem>& item) override
    {
        log << QStringLiteral("play ") + item->mediaPath();
    }
};

// The name serves as both path and title, so a test can tell a clip by its check box text or by
// its media path. The true makes the clip start out checked.
std::shared_ptr<MTMediaItem> item(const QString& name)
{
    auto clip = std::make_shared<IM_MediaItem>(name);
    clip->setDstTitle(name);
    return std::make_shared<MTMediaItem>(MTMediaItem{clip, true});
}

// Nine clips on an older day, two on a newer one.
std::shared_ptr<MTMediaDayTable> twoDays()
{
    // The older day goes in first, so the newest-first order on screen does not follow the order
    // of insertion.
    auto table = std::make_shared<MTMediaDayTable>();
    for (int i = 0; i < 9; ++i) {
        (*table)[QStringLiteral("2026-03-01")].append(item(QStringLiteral("old%1").arg(i)));
    }
    (*table)[QStringLiteral("2026-03-02")] = {item(QStringLiteral("new0")), item(QStringLiteral("new1"))};
    return table;
}

// A grid 782 wide (beside room for its scroller) showing 300 points at a time.
struct GridFixture : ::testing::Test {
    MTMediaBrowserViewController controller;
    Recorder recorder;
    // Borrowed from the controller, which is declared above and so is already built when this
    // initialiser runs.
    MTMediaBrowserView* grid = controller.mediaBrowserView();
    void SetUp() override
    {
        // The scroll bar's width is added so that 782 is left for the grid. Four items of 178 take
        // 712 of it, and the remaining 70 makes five gaps of 14.
        const int scroller = controller.view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        controller.view()->resize(782 + scroller, 300);
        // Shown, so that the scroll view follows the grid's size.
        controller.view()->show();
        controller.setDelegate(&recorder);
        controller.changedDataSource(twoDays());
    }
    // The recorder is declared after the controller and is destroyed before it, so the controller
    // must let go of the pointer first.
    void TearDown() override { controller.setDelegate(nullptr); }
    MTMediaBrowserItemView* cell(int section, int index) const
    {
        // The cast gives null for a header or for a place without a view. Tests use the result
        // unchecked, so the item has to be in view when they ask.
        return qobject_cast<MTMediaBrowserItemView*>(grid->viewAtIndexPath({section, index}));
    }
    // Counts hidden children too, so a cell that waits in the pool as a child of the grid is
    // included.
    int itemViews() const { return static_cast<int>(grid->findChildren<MTMediaBrowserItemView*>().size()); }
    void scrollTo(int value) { controller.view()->verticalScrollBar()->setValue(value); }
};

} // namespace

TEST_F(GridFixture, ShowsNewestDayFirstWithViewsOnlyForWhatIsVisible)
{
    EXPECT_EQ(controller.getSortedKeys(), (QStringList{QStringLiteral("2026-03-02"), QStringLiteral("2026-03-01")}));
    // 70 + 143, then 70 + 3 × 143: taller than the 300 shown.
    EXPECT_EQ(grid->size(), QSize(782, 70 + 143 + 70 + 3 * 143));
    // Second column: one item and two gaps, 178 + 28 = 206. Down the page, the header's 70 and the
    // 5 above a line make 75.
    EXPECT_EQ(grid->frameForRowAtIndexPath({0, 1}), QRectF(178 + 2 * 14, 75, 178, 138));
    // At the top: the newer day's header and both clips, the older day's header and first line.
    const QList<MTMediaBrowserIndexPath> top{{0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
    // The newer day takes 70 + 143 = 213 and the older header ends at 283. The first line below it
    // starts at 288, just inside the 300 shown, while the second starts at 431 and gets no views.
    EXPECT_EQ(grid->visibleIndexPaths(), top);
    EXPECT_EQ(itemViews(), 6);
    auto* header = qobject_cast<MTMediaBrowserHeaderView*>(grid->viewAtIndexPath(MTMediaBrowserIndexPath{0, -1}));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(cell(0, 1)->checkBox()->text(), QStringLiteral("new1"));

    // Scrolled to the end: the views of the top go, their cells are reused below.
    scrollTo(controller.view()->verticalScrollBar()->maximum());
    // The grid is 712 high, so the end of the scroll shows 412 to 712 and the newer day, which
    // ends at 213, is well above it.
    EXPECT_FALSE(grid->hasViewAtIndexPath({0, 0}));
    EXPECT_FALSE(grid->hasViewAtIndexPath(MTMediaBrowserIndexPath{0, -1}));
    EXPECT_EQ(cell(1, 8)->checkBox()->text(), QStringLiteral("old8"));
    EXPECT_EQ(cell(1, 8)->geometry(), QRect(14, grid->height() - 138, 178, 138));
    // The older day's first line reaches down to 426 and is still touched, so nine cells are
    // needed. Four stay, the two from the newer day can be reused and three are new. Without reuse
    // the two left over would raise the count to eleven.
    EXPECT_LE(itemViews(), 9);
    // Guards against stale entries: a path that stayed listed after its view left the visible area
    // would fail here.
    for (const MTMediaBrowserIndexPath& path : grid->visibleIndexPaths()) {
        EXPECT_TRUE(grid->frameForRowAtIndexPath(path).intersects(grid->visibleRect()));
    }
}

TEST_F(GridFixture, CheckBoxesReportSelectionAndKeepTheirStateThroughReuse)
{
    cell(1, 2)->checkBox()->click();
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("any")});
    // Eleven clips less the one just cleared.
    EXPECT_EQ(controller.getSelectedItems().size(), 10);
    cell(1, 2)->checkBox()->click();
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("any"), QStringLiteral("all")}));

    // Two boxes cleared: checking one again is not yet all of them.
    recorder.log.clear();
    cell(0, 0)->checkBox()->click();
    // The second cleared box logs nothing different from the first: "any" is sent for each box
    // that is cleared, while "all" waits until none is left clear.
    cell(1, 0)->checkBox()->click();
    cell(0, 0)->checkBox()->click();
    EXPECT_EQ(recorder.log, (QStringList{QStringLiteral("any"), QStringLiteral("any")}));

    // The cleared box scrolls away and comes back in a reused cell, still cleared.
    scrollTo(controller.view()->verticalScrollBar()->maximum());
    scrollTo(0);
    EXPECT_FALSE(cell(1, 0)->checkBox()->isChecked());
    // The newer day was out of view at the end of the scroll, so this box had to be filled again
    // from the clip's stored state.
    EXPECT_TRUE(cell(0, 0)->checkBox()->isChecked());
    const auto selected = controller.getSelectedItems();
    ASSERT_EQ(selected.size(), 10);
    // Selected clips come in the order of the grid: new0, new1, then old1 at index 2, because old0
    // is the one left out.
    EXPECT_EQ(selected.first()->mediaPath(), QStringLiteral("new0"));
    EXPECT_EQ(selected.at(2)->mediaPath(), QStringLiteral("old1"));

    // Both calls must reach the stored state and the cells in view alike. The count covers clips
    // on lines that have no cell at the moment, and the boxes show that visible cells are
    // refreshed.
    controller.unSelectAllVideos();
    EXPECT_TRUE(controller.getSelectedItems().isEmpty());
    EXPECT_FALSE(cell(0, 1)->checkBox()->isChecked());
    controller.selectAllVideos();
    EXPECT_EQ(controller.getSelectedItems().size(), 11);
    EXPECT_TRUE(cell(1, 0)->checkBox()->isChecked());

    // Shown by hand, as no pointer hovers over the cell. Otherwise the button would be hidden from
    // the start and the last check would prove nothing about the click.
    cell(0, 1)->playButton()->show();
    cell(0, 1)->playButton()->click();
    EXPECT_EQ(recorder.log.last(), QStringLiteral("play new1"));
    EXPECT_TRUE(cell(0, 1)->playButton()->isHidden());
}

TEST_F(GridFixture, AClipWithoutPictureOrTitleShowsTheDefaultIconAndAnEmptyBox)
{
    auto table = std::make_shared<MTMediaDayTable>();
    auto bare =
        std::make_shared<MTMediaItem>(MTMediaItem{std::make_shared<IM_MediaItem>(QStringLiteral("a.MTS")), true});
    // Cleared explicitly, so the empty box text does not depend on a title the clip may have got
    // from its path.
    bare->mediaItem->setDstTitle(QString());
    // 240 × 135 has the same proportions as the 176 × 99 picture area, so the sample at (10, 10)
    // falls on the picture and not on a border.
    QImage picture(240, 135, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto pictured = item(QStringLiteral("b.MTS"));
    pictured->mediaItem->setImage(picture);
    (*table)[QStringLiteral("2026-01-01")] = {bare, pictured};
    // Replaces the two days set up by the fixture, so index paths now refer to this one day.
    controller.changedDataSource(table);
    // Short content fills the scroll view from its top.
    EXPECT_EQ(grid->size(), controller.view()->viewport()->size());
    // One header and one line take 213 of the 300 available. The grid grows to the full height,
    // and the spare room must end up below the content, not above it.
    EXPECT_EQ(grid->frameForSectionAtIndex(0).top(), 0);
    EXPECT_TRUE(cell(0, 0)->checkBox()->text().isEmpty());
    const QImage icon = imageNamed(QStringLiteral("VideoDefaultIcon"));
    // Two null images would compare equal, so a missing icon has to stop the test here.
    ASSERT_FALSE(icon.isNull());
    // A trip through a pixmap can change the pixel format, so both sides are brought to one format
    // before the comparison.
    EXPECT_EQ(cell(0, 0)->imageView()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              icon.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(cell(0, 1)->imageView()->pixmap().toImage().pixelColor(10, 10), QColor(Qt::red));
}

namespace {

// Three sections of five items with no cells, no header views and no selection answers.
class BareSource : public MTMediaBrowserViewDataSource, public MTMediaBrowserViewDelegate {
public:
    int numberOfSectionsInMediaBrowser(MTMediaBrowserView*) override { return 3; }
    int mediaBrowserNumberOfRowsInSection(MTMediaBrowserView*, int) override { return 5; }
    // Five items of 100 would fill the 500 wide grid with no room for gaps, so four go on a line
    // with gaps of 20 and the fifth takes a second line.
    QSizeF sizeForRowItemInMediaBrowser(MTMediaBrowserView*) override { return {100, 40}; }
    // Both callbacks raise it, so zero proves that neither was called.
    int selections = 0;
    void mediaBrowserDidSelectedRowAtIndexPath(MTMediaBrowserView*, MTMediaBrowserIndexPath) override { ++selections; }
    void mediaBrowserDidDiselectedRowAtIndexPath(MTMediaBrowserView*, MTMediaBrowserIndexPath) override
    {
        ++selections;
    }
};

} // namespace

TEST(MTMediaBrowserView, WithoutCellsOrHeaderViewsItLeavesPlacesAndMakesDefaultHeaders)
{
    // Declared before the scroll view and so destroyed after it.
    BareSource source;
    MTScrollView scroll;
    scroll.resize(500, 1000);
    auto* grid = new MTMediaBrowserView;
    grid->resize(500, 10);
    grid->setDataSource(&source);
    grid->setDelegate(&source);
    scroll.setWidget(grid);
    grid->observeBoundsOf(&scroll);
    EXPECT_TRUE(grid->needReload());
    // Nothing is shown in this test, so the drawing step is called by hand. It carries out the
    // pending reload and clears the flag.
    grid->viewWillDraw();
    EXPECT_FALSE(grid->needReload());
    // Default heights: headers 30, lines of items 40 + 5.
    EXPECT_EQ(grid->frameForSectionAtIndex(1).top(), 30 + 2 * 45);
    // A section takes 30 + 2 × 45 = 120, so all three fit into the 1000 high scroll view and the
    // last item is in view. Its place is recorded even though the source gave no cell: the path is
    // known while its view is null.
    EXPECT_TRUE(grid->hasViewAtIndexPath({2, 4}));
    EXPECT_EQ(grid->viewAtIndexPath({2, 4}), nullptr);
    auto* header = qobject_cast<MTMediaBrowserHeaderView*>(grid->viewAtIndexPath(MTMediaBrowserIndexPath{2, -1}));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), QStringLiteral("section : 2"));
    // There is no section 7; an index out of range gives an empty rectangle.
    EXPECT_EQ(grid->frameForRowAtIndexPath({7, 0}), QRectF());

    // A cell handed in directly reports nothing to a delegate that does not take selections.
    auto* cell = new MTMediaBrowserItemView(MTMediaBrowserViewCell::StyleThumbnail, QStringLiteral("x"));
    // The grid becomes the parent of a view handed to it, so the cell needs no delete of its own.
    grid->addView(cell, {0, 0});
    EXPECT_EQ(cell->parentWidget(), grid);
    cell->checkBox()->click();
    EXPECT_EQ(source.selections, 0);
    // Both pointers refer to a local object, so they are dropped before the test ends.
    grid->setDataSource(nullptr);
    grid->setDelegate(nullptr);
}

TEST(MTMediaBrowserView, PoolsTakeOnlyCellsWithAnIdentifierAndDequeueResets)
{
    MTMediaBrowserView grid;
    auto* cell = new MTMediaBrowserItemView(MTMediaBrowserViewCell::StyleThumbnail, QStringLiteral("thumbcell"), &grid);
    // Leaves the cell in a used state, text set and box cleared, so that the reset on dequeue can
    // be seen.
    cell->checkBox()->setText(QStringLiteral("old"));
    cell->checkBox()->setChecked(false);
    grid.addCellToReuseable(cell);
    // The second call must not store the cell twice, or two places in the grid could be given the
    // same widget.
    grid.addCellToReuseable(cell);
    // Without an identifier no dequeue could ask for this cell, so the pool does not take it.
    auto* anonymous = new MTMediaBrowserViewCell(MTMediaBrowserViewCell::StylePlain, QString(), &grid);
    grid.addCellToReuseable(anonymous);
    // Lives on the stack although the grid is its parent. It is declared after the grid, so it is
    // destroyed first and leaves the list of children before the grid deletes them.
    QWidget notACell(&grid);
    grid.addCellToReuseable(&notACell);
    EXPECT_EQ(grid.reuseableCount(QStringLiteral("thumbcell")), 1);
    EXPECT_EQ(grid.reuseableCount(QString()), 0);
    EXPECT_EQ(grid.dequeueReuseableCellWithIdentify(QStringLiteral("thumbcell")), cell);
    EXPECT_TRUE(cell->checkBox()->text().isEmpty());
    EXPECT_TRUE(cell->checkBox()->isChecked());
    // Dequeued but not shown: still pooled.
    EXPECT_EQ(grid.reuseableCount(QStringLiteral("thumbcell")), 1);
    // Only placing the cell in the grid takes it out of the pool; dequeuing alone hands out a cell
    // that is still counted.
    grid.addView(cell, {0, 0});
    EXPECT_EQ(grid.reuseableCount(QStringLiteral("thumbcell")), 0);
    EXPECT_EQ(grid.dequeueReuseableCellWithIdentify(QStringLiteral("none")), nullptr);
}

TEST(MTMediaBrowserItemView, ThePlayButtonShowsOverThePictureOnly)
{
    MTMediaBrowserItemView cell;
    cell.resize(178, 138);
    cell.show();
    // Picture from 10 to 109 points down; the box along the bottom.
    EXPECT_EQ(cell.imageView()->geometry(), QRect(1, 10, 176, 99));
    EXPECT_EQ(cell.checkBox()->geometry(), QRect(0, 119, 178, 19));
    // Compares centres, so the button stays over the middle of the picture and not of the whole
    // cell, whose lower part is the check box.
    EXPECT_EQ(cell.playButton()->geometry().center(), cell.imageView()->geometry().center());
    EXPECT_EQ(cell.playButton()->size(), QSize(52, 55));
    // Sent straight to the cell with no button held, so hovering is tested without the real
    // pointer.
    const auto move = [&](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, cell.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&cell, &event);
    };
    move({20, 20});
    EXPECT_FALSE(cell.playButton()->isHidden());
    // The point (20, 125) is still inside the cell but in the check box strip, which begins at
    // 119.
    move({20, 125});
    EXPECT_TRUE(cell.playButton()->isHidden());
    move({20, 20});
    // The pointer was last over the picture, so here the button can only be hidden by the leave
    // event.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&cell, &leave);
    EXPECT_TRUE(cell.playButton()->isHidden());
}
