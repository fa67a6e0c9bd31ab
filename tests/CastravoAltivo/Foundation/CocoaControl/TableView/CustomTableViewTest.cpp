/*
 * Drives a QVCustomTableView with synthetic Qt events and checks three things: the selection, what
 * the delegates and signals recorded, and the colour of single pixels in a grabbed picture. The
 * fixture shows a table of four 20-point rows with a check cell in column 0 and installs a
 * recorder as the external delegate. Tests that need an optional message install their own
 * delegate through setTableDelegate or setExtenalDelegate. Those delegates are locals while the
 * table belongs to the fixture, so each such test detaches or replaces them before it ends.
 */
#include "Foundation/CocoaControl/TableView/CustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"
#include "TableFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The section sizes and the click points both use this height, so four rows cover y 0 to 79 and a
// click at y 180 lies below them.
constexpr int kRowHeight = 20;

// Records every message of the second delegate.
class Recorder : public CustomTableViewDelegate {
public:
    void tableViewDidClickedRow(QVCustomTableView*, int row) override { clicked.append(row); }
    void tableViewDoubleClickRow(QVCustomTableView*, int row) override { doubleClicked.append(row); }
    // An empty list is recorded too, so a delete without a selection still leaves an entry.
    void tableViewWillDeleteRowsAtIndexes(QVCustomTableView*, const QList<int>& rows) override { deletes.append(rows); }
    void tableViewScrollWheel(QVCustomTableView*, QWheelEvent*) override { ++wheels; }
    QList<int> clicked;
    QList<int> doubleClicked;
    QList<QList<int>> deletes;
    int wheels = 0;
};

// The same with both drag-picture messages.
class PictureRecorder : public Recorder, public CustomTableViewItemViewSource, public CustomTableViewDragImageSource {
public:
    // Only row 1 has a view, which lets row 2 stand for a valid row without one. The view is a
    // member, so the recorder keeps ownership.
    QWidget* tableViewItemViewAtIndex(QVCustomTableView*, int row) override { return row == 1 ? &rowView : nullptr; }
    QImage tableViewDragImageForRowsWithIndexes(QVCustomTableView*, const QList<int>&) override
    {
        // The picture is fully opaque, so any lower alpha in the result was applied by the table.
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }
    QLabel rowView;
};

// Adds the optional mouse-enter interface to the basic delegate by multiple inheritance;
// PlainDelegate is the counterpart without it.
class HoverDelegate : public QVCustomTableViewDelegate, public QVCustomTableViewMouseEnterDelegate {
public:
    void tableViewMouseEnterAtRow(QVCustomTableView*, int row) override { entered.append(row); }
    void tableViewMouseExist(QVCustomTableView*, QEvent*) override { ++exits; }
    QList<int> entered;
    int exits = 0;
};

class PlainDelegate : public QVCustomTableViewDelegate {};

class ValueDelegate : public QVCustomTableViewDelegate, public QVCustomTableViewSetObjectValueDelegate {
public:
    void tableViewSetObjectValue(QVCustomTableView*, const QVariant& value, int column, int row) override
    {
        // Stored as value, column, row: checking the box in row 0 gives {2, 0, 0}, as Qt::Checked
        // is 2.
        values.append({value.toInt(), column, row});
    }
    QList<QList<int>> values;
};

// A plain pointer move, no button held.
void moveTo(QWidget* widget, QPoint point)
{
    // The event goes straight to the widget and is handled before sendEvent returns, so a test can
    // assert at once and does not depend on the real cursor.
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

class CustomTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slices have to be registered before the table first paints its cells.
        registerTableSlices();
        model.setColumnCount(2);
        for (int row = 0; row < 4; ++row) {
            // The model takes ownership of the items with appendRow.
            auto* check = new QStandardItem;
            check->setCheckable(true);
            check->setCheckState(Qt::Unchecked);
            model.appendRow({check, new QStandardItem(QStringLiteral("Item %1").arg(row))});
        }
        // The model comes before the widths because a column width can only be set for a section
        // that exists.
        table.setModel(&model);
        // The view does not take ownership of an item delegate, so the parent is what frees the
        // cell.
        table.setItemDelegateForColumn(0, new TableViewCheckCell(&table));
        // Qt keeps the default section size at or above the minimum, so the minimum must be
        // lowered first or rows could end up taller than kRowHeight.
        table.verticalHeader()->setMinimumSectionSize(kRowHeight);
        table.verticalHeader()->setDefaultSectionSize(kRowHeight);
        // Column 0 spans x 0 to 29 and column 1 x 30 to 179, so x 15 hits the check cell and x 100
        // the text.
        table.setColumnWidth(0, 30);
        table.setColumnWidth(1, 150);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        table.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table.setExtenalDelegate(&recorder);
        table.resize(240, 200);
        table.show();
        // A fatal failure here makes gtest skip the test body, so no test runs on a table that was
        // never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }

    // Middle of a row in viewport points, for an unscrolled table: row 2 gives (100, 50).
    QPoint rowPoint(int row, int x = 100) const { return QPoint(x, row * kRowHeight + kRowHeight / 2); }
    // Selects through the selection model instead of clicking, so the recorder sees no click. The
    // Rows flag widens the column 0 index to the whole row, and an empty list just clears the
    // selection.
    void select(const QList<int>& rows)
    {
        table.clearSelection();
        for (int row : rows) {
            table.selectionModel()->select(model.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QImage viewportPicture() { return table.viewport()->grab().toImage(); }

    // Members are destroyed in reverse order, so the table goes before the model it shows.
    QStandardItemModel model;
    QVCustomTableView table;
    Recorder recorder;
};

} // namespace

// Row 1 is both selected and playing. The bar covers x 4, while x 12 already shows the selection
// fill.
TEST_F(CustomTable, SelectedRowCarriesThePlayBarOverItsFill)
{
    table.setHighLightCellColor(ThemeColor::plainColor(Qt::blue));
    select({1});
    table.setPlayIndex(1);
    QImage picture = viewportPicture();
    const int y = rowPoint(1).y();
    EXPECT_EQ(picture.pixelColor(4, y), QColor(137, 209, 1));
    EXPECT_EQ(picture.pixelColor(12, y), QColor(Qt::blue));
    // Past the rows, or at -1, no bar.
    for (int64_t index : {int64_t(-1), int64_t(4)}) {
        // The rows are 0 to 3, so 4 is the first index past the end. Row 1 stays selected, which
        // is why the bar's place turns blue.
        table.setPlayIndex(index);
        picture = viewportPicture();
        EXPECT_EQ(picture.pixelColor(4, y), QColor(Qt::blue)) << index;
    }
}

TEST_F(CustomTable, EmptyTableShowsItsImageAndNoGrid)
{
    QImage mark(20, 20, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::red);
    table.setEmptyRowImage(mark);
    // Gives the grid a pure green that nothing else here uses, so a single grid line would show up
    // in the count below.
    table.setStyleSheet(QStringLiteral("QTableView { gridline-color: #00ff00; }"));
    model.removeRows(0, model.rowCount());
    QImage picture = viewportPicture();
    const QPoint centre = table.viewport()->rect().center();
    EXPECT_EQ(picture.pixelColor(centre), QColor(Qt::red));
    int gridPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The comparison adds 1 for a green pixel and 0 otherwise.
            gridPixels += picture.pixelColor(x, y) == QColor(Qt::green);
        }
    }
    EXPECT_EQ(gridPixels, 0);
    // With a row the picture is gone.
    model.appendRow(new QStandardItem(QStringLiteral("one")));
    picture = viewportPicture();
    // The new row ends at y 20, well above the centre, so the red can only vanish because the
    // image is no longer drawn.
    EXPECT_NE(picture.pixelColor(centre), QColor(Qt::red));
}

// A right click on an unselected row selects just that row, and one on a selected row or below the
// rows keeps the selection.
TEST_F(CustomTable, RightClickRule)
{
    struct Case {
        const char* name;
        QList<int> selected;
        int row; // -1: below the rows
        QList<int> after;
        // Number of selectionDidChange signals the click itself causes. Only the click on the
        // single selected row posts one, although the selection stays the same there.
        int changePosts;
    };
    const Case cases[] = {
        {"no row", {1}, -1, {1}, 0},
        {"inside a multiple selection", {0, 2}, 2, {0, 2}, 0},
        {"the single selected row", {1}, 1, {1}, 1},
        {"another row", {1}, 3, {3}, 0},
        {"nothing selected", {}, 2, {2}, 0},
    };
    for (const Case& c : cases) {
        select(c.selected);
        // Created after select() and anew for each case, so neither the setup nor an earlier case
        // is counted.
        QSignalSpy changes(&table, &QVCustomTableView::selectionDidChange);
        const QPoint point = c.row < 0 ? QPoint(100, 180) : rowPoint(c.row);
        QTest::mouseClick(table.viewport(), Qt::RightButton, {}, point);
        EXPECT_EQ(table.selectedRowIndexes(), c.after) << c.name;
        EXPECT_EQ(changes.count(), c.changePosts) << c.name;
    }
}

TEST_F(CustomTable, RightClickOpensTheMenuOnlyOnARow)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Delete"));
    table.setTableMenu(&menu);
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, QPoint(100, 180));
    EXPECT_FALSE(menu.isVisible());
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, rowPoint(2));
    // The click returns with the menu still open, so the table must open it without blocking; a
    // nested menu loop would hang the test here.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(CustomTable, CheckCellTogglesItsRowAndKeepsTheOthers)
{
    select({0, 2});
    // The click adds row 1 to the selection although no modifier key is held; the same click on
    // the selected row 2 takes it out again.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(1, 15));
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{0, 1, 2}));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(2, 15));
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{0, 1}));
    // Without a value-taking delegate the check state is left alone.
    EXPECT_EQ(model.item(1, 0)->checkState(), Qt::Unchecked);
    // Both toggles report a click, whether the row was added or removed.
    EXPECT_EQ(recorder.clicked, (QList<int>{1, 2}));

    // A click in another column selects only that row.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{3}));

    // A value-taking delegate also gets the new check state.
    ValueDelegate values;
    table.setTableDelegate(&values);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(0, 15));
    // Row 0 joins row 3, which the ordinary click above left selected.
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{0, 3}));
    EXPECT_EQ(model.item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(values.values, (QList<QList<int>>{{int(Qt::Checked), 0, 0}}));
    // Detached because the delegate is a local; the rest of the test runs without one.
    table.setTableDelegate(nullptr);

    // In a single-selection table the check column is an ordinary click: the row is selected and
    // the box flips.
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, rowPoint(2, 15));
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{2}));
    // The box flips here even with no value-taking delegate, unlike in the extended mode above.
    EXPECT_EQ(model.item(2, 0)->checkState(), Qt::Checked);
}

TEST_F(CustomTable, KeysAndDoubleClicks)
{
    table.setFocus();
    // Nothing is selected yet, so this produces the empty list that comes first in the expected
    // deletes.
    QTest::keyClick(&table, Qt::Key_Delete);
    select({1, 3});
    QTest::keyClick(&table, Qt::Key_Backspace);
    EXPECT_EQ(recorder.deletes, (QList<QList<int>>{{}, {1, 3}}));

    // Letters and arrows do nothing at all.
    table.setCurrentIndex(model.index(1, 1));
    select({1});
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Down, Qt::Key_Return, Qt::Key_I}) {
        QTest::keyClick(&table, key);
    }
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{1}));
    EXPECT_EQ(table.currentIndex().row(), 1);
    EXPECT_EQ(recorder.deletes.size(), 2);

    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 180));
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, rowPoint(2));
    // A double click below the rows is still reported, with row -1.
    EXPECT_EQ(recorder.doubleClicked, (QList<int>{-1, 2}));
}

TEST_F(CustomTable, DragPictures)
{
    // Without the optional messages there is no picture of our own.
    select({0, 1, 2});
    // The fixture's recorder implements neither picture interface, so both calls return a null
    // image.
    EXPECT_TRUE(table.dragImageForRowsWithIndexes({0, 1, 2}).isNull());
    EXPECT_TRUE(table.imageForRow(1).isNull());

    PictureRecorder pictures;
    table.setExtenalDelegate(&pictures);
    const QImage three = table.dragImageForRowsWithIndexes({0, 1, 2});
    ASSERT_EQ(three.size(), QSize(60, 40));
    // The opaque picture is drawn at 80 percent: 0.8 × 255 = 204, with 1 allowed for rounding.
    EXPECT_NEAR(three.pixelColor(2, 2).alpha(), 204, 1);
    // Every opaque pixel of the badge for 3 lies on the far corner, and the badge for 4 differs.
    const QImage badge = QVCustomTableView::countBadgeImage(3);
    // Puts the badge flush with the bottom right corner; a 20 × 20 badge would start at (40, 20).
    const QPoint corner(60 - badge.width(), 40 - badge.height());
    int opaque = 0;
    for (int y = 0; y < badge.height(); ++y) {
        for (int x = 0; x < badge.width(); ++x) {
            // Half-transparent edge pixels blend with the picture beneath, so only opaque ones can
            // be compared exactly.
            if (badge.pixelColor(x, y).alpha() == 255) {
                ++opaque;
                EXPECT_EQ(three.pixelColor(corner + QPoint(x, y)), badge.pixelColor(x, y));
            }
        }
    }
    // Keeps the loop from passing without having compared anything.
    EXPECT_GT(opaque, 100);
    EXPECT_NE(badge, QVCustomTableView::countBadgeImage(4));

    // One row: the selected row's view, framed; no row selected, or a row without a view: none.
    pictures.rowView.resize(180, kRowHeight);
    select({1});
    const QImage one = table.dragImageForRowsWithIndexes({1});
    // The picture takes the viewport's width and not the 180 points of the row's view.
    EXPECT_EQ(one.size(), QSize(table.viewport()->width(), kRowHeight));
    EXPECT_EQ(one.pixelColor(0, 5), QColor(Qt::gray));
    table.clearSelection();
    // Row 1 is still passed in, but the single-row picture depends on the selection, which is now
    // empty.
    EXPECT_TRUE(table.dragImageForRowsWithIndexes({1}).isNull());
    // Rows -1 and 4 lie just outside the range 0 to 3, while row 2 exists but has no view.
    EXPECT_TRUE(table.imageForRow(-1).isNull());
    EXPECT_TRUE(table.imageForRow(4).isNull());
    EXPECT_TRUE(table.imageForRow(2).isNull());
    // Puts the fixture's recorder back before the local one is destroyed.
    table.setExtenalDelegate(&recorder);
}

TEST_F(CustomTable, HoverNeedsTheMouseEnterDelegateAndAnEnabledTable)
{
    PlainDelegate plain;
    table.setTableDelegate(&plain);
    moveTo(table.viewport(), rowPoint(1));
    // Without the mouse-enter interface the hovered row is not tracked at all, not merely left
    // unreported.
    EXPECT_EQ(table.mouseOverRow(), -1);

    HoverDelegate hover;
    table.setEnabled(false);
    table.setTableDelegate(&hover);
    // Row 2 is visited only while the table is disabled, so a message that slipped through would
    // show as a 2 in the list.
    moveTo(table.viewport(), rowPoint(2));
    EXPECT_TRUE(hover.entered.isEmpty());

    table.setEnabled(true);
    moveTo(table.viewport(), rowPoint(1));
    // Still row 1, only at another x, so no second entry is expected; a message is sent when the
    // row changes.
    moveTo(table.viewport(), rowPoint(1, 40));
    moveTo(table.viewport(), rowPoint(3));
    EXPECT_EQ(hover.entered, (QList<int>{1, 3}));
    EXPECT_EQ(table.mouseOverRow(), 3);
    // Leaving the viewport resets the hovered row and sends one exit message.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table.viewport(), &leave);
    EXPECT_EQ(table.mouseOverRow(), -1);
    EXPECT_EQ(hover.exits, 1);
    table.setTableDelegate(nullptr);
}

TEST_F(CustomTable, WheelIsReportedBeforeScrolling)
{
    // An angle delta of -120 is one wheel notch downwards. The four rows fit the viewport, so the
    // report does not depend on anything scrolling.
    QWheelEvent wheel(QPointF(50, 50), table.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table.viewport(), &wheel);
    EXPECT_EQ(recorder.wheels, 1);
}
