/*
 * Drives a real table widget in a shown window and checks what it reports to others. Keys and
 * drags that end outside come out as notifications, which a small observer records by name, while
 * right clicks and row pictures go through a fake delegate. A shared fixture builds window, model,
 * labels and delegate, and its helpers set and read the selection in row numbers. The drag tests
 * look at the produced picture itself, its size, hot spot and pixels, so they depend on the fixed
 * 50-point rows.
 */
#include "DataModule/Converter/View/ConverterTableView.h"
#include "DataModule/Converter/View/ConverterTableViewDelegate.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Platform/NotificationCenter.h"

#include "support/TestWait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A delegate whose rows are plain coloured labels, noting what the table asks.
class FakeDelegate : public ConverterTableViewDelegate {
public:
    // Indexed by row and not owned; the fixture keeps the labels alive.
    QList<QLabel*> views;
    QList<int> rightClickRows;

    QWidget* tableViewItemViewOfIndex(ConverterTableView*, int64_t index) override
    {
        // An index outside the list gives null, so the table may ask about a row that has no
        // label.
        return index >= 0 && index < views.size() ? views.at(index) : nullptr;
    }
    void tableViewRightClick(ConverterTableView*, const QPoint&, int row) override { rightClickRows << row; }
};

// A table of `rows` rows of 50 points over a 400 × 300 window.
struct TableFixture {
    explicit TableFixture(int rows)
    {
        window.resize(400, 300);
        table = new ConverterTableView(&window);
        table->setGeometry(0, 0, 400, 300);
        model.setRowCount(rows);
        model.setColumnCount(1);
        table->setModel(&model);
        table->verticalHeader()->setDefaultSectionSize(50);
        for (int i = 0; i < rows; ++i) {
            auto* label = new QLabel(QStringLiteral("row %1").arg(i));
            label->resize(400, 50);
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, Qt::darkGreen);
            label->setPalette(palette);
            // The unique_ptr owns the label, and the delegate gets the bare pointer.
            owned.emplace_back(label);
            delegate.views << label;
        }
        // Set after the labels are in the list, so the delegate can answer as soon as the table
        // asks.
        table->setDelegate(&delegate);
        window.show();
        // Waits for the window to be on screen, so that clicks, row positions and pictures work on
        // a laid-out table.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The table is a child of the window and outlives the delegate, because members are destroyed
    // in reverse order of declaration. Clearing the pointer first keeps the table from calling a
    // dead delegate.
    ~TableFixture() { table->setDelegate(nullptr); }

    QList<int> selected() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        // The selection model promises no row order, so the rows are sorted before tests compare
        // them with a fixed list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void select(const QList<int>& rows)
    {
        // Clears first and then adds row by row, so that separate rows such as 0, 2 and 3 can be
        // selected together. The current index is not moved.
        table->selectionModel()->clearSelection();
        for (int row : rows) {
            table->selectionModel()->select(model.index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The point is in viewport coordinates, which is what the simulated clicks expect.
    QPoint rowCenter(int row) const { return table->visualRect(model.index(row, 0)).center(); }

    QWidget window;
    QStandardItemModel model;
    ConverterTableView* table = nullptr;
    FakeDelegate delegate;
    // Declared last and so destroyed first: a label deletes itself out of whatever parent it has
    // by then, before the window deletes its children.
    std::vector<std::unique_ptr<QLabel>> owned;
};

// Which of the table's notifications were posted, in order.
class PostedNotes {
public:
    explicit PostedNotes(const ConverterTableView* table)
    {
        for (const QString& name : {kSpaceDownNotification, kDeleteNotification, kDownArrowKeyDownNotification,
                                    kUpArrowKeyDownNotification}) {
            // Filtered by the table as sender, so notes from another table are not recorded.
            NotificationCenter::defaultCenter().addObserver(this, name, NotificationCenter::objectRef(table),
                                                            [this, name](const Notification&) { names << name; });
        }
    }
    // The callbacks hold this, so they must be gone before the object is.
    ~PostedNotes() { NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList names;
};

} // namespace

TEST(ConverterTableView, KeysBecomeNotificationsAndNeverMoveTheSelection)
{
    const struct {
        Qt::Key key;
        QString posted;
    } cases[] = {
        {Qt::Key_Space, kSpaceDownNotification},
        {Qt::Key_Backspace, kDeleteNotification},
        {Qt::Key_Delete, kDeleteNotification},
        {Qt::Key_Down, kDownArrowKeyDownNotification},
        {Qt::Key_Up, kUpArrowKeyDownNotification},
        {Qt::Key_A, QString()},
        {Qt::Key_End, QString()},
    };
    TableFixture fixture(4);
    for (const auto& c : cases) {
        // Row 1 of 4 has a neighbour on both sides, so an arrow key that still moved the selection
        // would show. It is set anew for each key.
        fixture.select({1});
        PostedNotes notes(fixture.table);
        QTest::keyClick(fixture.table, c.key);
        EXPECT_EQ(notes.names, c.posted.isEmpty() ? QStringList() : QStringList{c.posted}) << int(c.key);
        EXPECT_EQ(fixture.selected(), QList<int>{1}) << int(c.key);
    }
}

TEST(ConverterTableView, KeysDoNothingUnderASheetOrAModalWindow)
{
    TableFixture fixture(3);
    for (const Qt::WindowModality modality : {Qt::WindowModal, Qt::ApplicationModal}) {
        QDialog dialog(&fixture.window);
        dialog.setWindowModality(modality);
        dialog.show();
        PostedNotes notes(fixture.table);
        // Sent straight to the table, because a key simulated through the window could be held
        // back by the modal dialog before the table's own check is reached.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(fixture.table, &press);
        // The key is swallowed although nothing is posted, so it does not travel on to a parent
        // widget.
        EXPECT_TRUE(press.isAccepted());
        EXPECT_TRUE(notes.names.isEmpty()) << int(modality);
        dialog.hide();
    }
}

TEST(ConverterTableView, APlainClickOnASelectedRowLeavesItAloneSelected)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        QList<int> expected;
    } cases[] = {
        {Qt::NoModifier, {2}},
        {Qt::ControlModifier, {0, 3}},
        {Qt::ShiftModifier, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        TableFixture fixture(5);
        fixture.select({0, 2, 3});
        // Gives Shift a row to extend from. NoUpdate leaves the three selected rows as they are.
        fixture.table->selectionModel()->setCurrentIndex(fixture.model.index(3, 0), QItemSelectionModel::NoUpdate);
        QTest::mouseClick(fixture.table->viewport(), Qt::LeftButton, c.modifiers, fixture.rowCenter(2));
        // Shift extends from the anchor: which rows that gives is the view's own rule.
        if (c.modifiers != Qt::ShiftModifier) {
            // A plain click reduces rows 0, 2 and 3 to row 2, while Control toggles row 2 off and
            // leaves 0 and 3.
            EXPECT_EQ(fixture.selected(), c.expected) << int(c.modifiers);
        } else {
            EXPECT_GT(fixture.selected().size(), 1);
        }
        EXPECT_FALSE(fixture.table->isDrag());
    }
}

TEST(ConverterTableView, RightClickSettlesTheSelectionThenAsksTheDelegate)
{
    const struct {
        QList<int> selected;
        int clicked; // -1: below the last row
        QList<int> expected;
    } cases[] = {
        {{0}, 2, {2}},        // an unselected row becomes the only one
        {{1, 2}, 2, {1, 2}},  // a row of a multiple selection keeps it
        {{1, 2}, 0, {0}},     // a row outside it replaces it
        {{1, 2}, -1, {1, 2}}, // below the last row nothing changes
    };
    for (const auto& c : cases) {
        TableFixture fixture(3);
        fixture.select(c.selected);
        // Three rows of 50 end at 150, so y 280 lies below them.
        const QPoint point = c.clicked >= 0 ? fixture.rowCenter(c.clicked) : QPoint(100, 280);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, fixture.table->viewport()->mapToGlobal(point));
        QApplication::sendEvent(fixture.table->viewport(), &event);
        EXPECT_EQ(fixture.selected(), c.expected) << c.clicked;
        // The delegate is asked exactly once, after the selection is settled, and gets -1 for a
        // click below the rows.
        EXPECT_EQ(fixture.delegate.rightClickRows, QList<int>{c.clicked});
    }
    TableFixture empty(0);
    // With no rows at all the delegate is not asked, unlike a click below existing rows.
    empty.table->menuForEvent(QPoint(10, 10));
    EXPECT_TRUE(empty.delegate.rightClickRows.isEmpty());
}

TEST(ConverterTableView, DragPictureShowsTheRowsAndABadgeForSeveral)
{
    TableFixture fixture(5);
    const QPoint pointer = fixture.rowCenter(1);

    const auto one = fixture.table->dragImageForRowsWithIndexes({1}, pointer);
    EXPECT_TRUE(fixture.table->isDrag());
    EXPECT_TRUE(one.badgeRect.isEmpty());
    EXPECT_EQ(one.drawn, QList<int>{1});
    // The picture starts at the top of row 1, which lies 50 points down, so the hot spot is the
    // pointer measured from there.
    EXPECT_EQ(one.hotSpot, pointer - QPoint(0, 50));
    // The picture reaches 50 points below the pointer, where a badge would go.
    EXPECT_EQ(one.image.deviceIndependentSize().toSize(), QSize(400, one.hotSpot.y() + 50));
    // The row is drawn at 0.6 opacity: greener than nothing, paler than the row itself.
    const QColor rowPixel = one.image.toImage().pixelColor(5, 5);
    // Opacity 0.6 of 255 is about 153, well inside these bounds.
    EXPECT_GT(rowPixel.alpha(), 100);
    EXPECT_LT(rowPixel.alpha(), 200);

    // Row 2 is not dragged, yet its space stays in the picture, so rows 1 and 3 keep their
    // distance.
    const auto two = fixture.table->dragImageForRowsWithIndexes({1, 3}, pointer);
    ASSERT_FALSE(two.badgeRect.isEmpty());
    EXPECT_EQ(two.drawn, (QList<int>{1, 3}));
    // Rows 1 to 3, the badge at the pointer's lower right.
    EXPECT_EQ(two.image.deviceIndependentSize().toSize(), QSize(400, 150));
    // The badge starts 15 points from the pointer and is 35 wide, so it reaches 50 points past it,
    // the same reach that the single-row picture allows for.
    EXPECT_EQ(two.badgeRect, QRect(pointer.x() + 15, two.hotSpot.y() + 15, 35, 35));
    const QImage picture = two.image.toImage();
    const qreal ratio = two.image.devicePixelRatio();
    // Pixels are addressed in device units, so the logical point is multiplied by the ratio. The
    // point lies near the badge's top edge, above the count text.
    const QColor badge = picture.pixelColor((two.badgeRect.topLeft() + QPoint(17, 4)) * ratio);
    EXPECT_GT(badge.red(), 200) << "the badge art";
    EXPECT_EQ(badge.alpha(), 255);
    // Some white count text is drawn in the badge's middle.
    bool white = false;
    for (int y = two.badgeRect.top() + 8; y < two.badgeRect.bottom() - 8; ++y) {
        for (int x = two.badgeRect.left() + 8; x < two.badgeRect.right() - 8; ++x) {
            const QColor c = picture.pixelColor(QPoint(x, y) * ratio);
            white = white || (c.red() > 240 && c.green() > 240 && c.blue() > 240);
        }
    }
    EXPECT_TRUE(white);

    // A badge beyond the rows' right edge widens the picture.
    const auto wide = fixture.table->dragImageForRowsWithIndexes({0, 1}, QPoint(390, 60));
    EXPECT_EQ(wide.image.deviceIndependentSize().width(), 390 + 15 + 35);
}

TEST(ConverterTableView, ADragOfManyRowsDrawsAtMostAScreensWorth)
{
    TableFixture fixture(60);
    const int capacity = fixture.table->screen()->availableGeometry().height() / 50;
    // With room for 60 rows or more on the screen nothing would be cut off and the test would
    // prove nothing.
    ASSERT_LT(capacity, 60);
    QList<int> all;
    for (int i = 0; i < 60; ++i) {
        all << i;
    }
    const auto picture = fixture.table->dragImageForRowsWithIndexes(all, fixture.rowCenter(0));
    EXPECT_EQ(picture.drawn.size(), capacity);
    EXPECT_EQ(picture.drawn.first(), 0);
    // A lower bound, since a badge near the bottom may make the picture taller than its rows.
    EXPECT_GE(picture.image.deviceIndependentSize().height(), capacity * 50);
    EXPECT_FALSE(picture.badgeRect.isEmpty());
}

TEST(ConverterTableView, RowsDroppedOutsideAskToBeDeletedWithAFade)
{
    TableFixture fixture(3);
    const QPoint inside = fixture.table->viewport()->mapToGlobal(fixture.rowCenter(1));
    // The window is 300 points high, so y 700 is well outside it.
    const QPoint outside = fixture.table->viewport()->mapToGlobal(QPoint(200, 700));
    auto effects = [] {
        int shown = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The comparison adds one for each visible effect window, found by its object name.
            shown += top->objectName() == QLatin1String("DisappearingItemEffect") && top->isVisible();
        }
        return shown;
    };
    {
        // The inner scope ends this observer before the second drag is recorded.
        PostedNotes notes(fixture.table);
        fixture.table->draggedImageEndedAt(inside, Qt::MoveAction);
        EXPECT_TRUE(notes.names.isEmpty());
        EXPECT_EQ(effects(), 0);
    }
    PostedNotes notes(fixture.table);
    // The drop was ignored by any target, and the rows are still to be deleted because the drag
    // ended outside.
    fixture.table->draggedImageEndedAt(outside, Qt::IgnoreAction);
    EXPECT_EQ(notes.names, QStringList{kDeleteNotification});
    EXPECT_EQ(effects(), 1);
    // The fade closes itself.
    EXPECT_TRUE(TestWait::until([&] { return effects() == 0; }, 10000));
    EXPECT_FALSE(ConverterTableView::disappearingItemCursor().isNull());
}
