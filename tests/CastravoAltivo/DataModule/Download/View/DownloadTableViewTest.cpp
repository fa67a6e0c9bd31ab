#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Platform/NotificationCenter.h"
#include "support/ModalWait.h"
#include "support/TestWait.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRowHeight = 40;

// The owning list: its own row widgets, and what it heard of the mouse.
class FakeList : public DownloadTableViewDataSource, public DownloadTableViewMouseListener {
public:
    int numberOfRowsInTableView(DownloadTableView*) override { return int(rows.size()); }
    QWidget* tableViewViewForRow(DownloadTableView*, int row) override { return rows.at(size_t(row)).get(); }
    int tableViewHeightOfRow(DownloadTableView*, int) override { return kRowHeight; }

    void tableViewMouseEntered(DownloadTableView*, const QPointF& position) override
    {
        heard.append(QStringLiteral("entered %1,%2").arg(position.x()).arg(position.y()));
    }
    void tableViewMouseMoved(DownloadTableView*, const QPointF& position) override
    {
        heard.append(QStringLiteral("moved %1,%2").arg(position.x()).arg(position.y()));
    }
    void tableViewMouseExited(DownloadTableView*) override { heard.append(QStringLiteral("exited")); }

    void makeRows(int count)
    {
        rows.clear();
        for (int i = 0; i < count; ++i) {
            auto row = std::make_unique<QWidget>();
            row->setObjectName(QStringLiteral("row%1").arg(i));
            rows.push_back(std::move(row));
        }
    }

    std::vector<std::unique_ptr<QWidget>> rows;
    QStringList heard;
};

// Names of the table's notifications posted while it lives, with their objects.
class PostLog {
public:
    PostLog()
    {
        for (const QString& name : {kDeleteNotification, kSpaceDownNotification}) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& note) {
                posts.append(note.name);
                objects.append(note.object);
            });
        }
    }
    ~PostLog() { NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList posts;
    QVariantList objects;
};

// A window holding the table, 300 x 200, shown, with the fake list as its source and listener.
// The list is declared first so that the table goes first and hands its rows back.
class TableTest : public ::testing::Test {
protected:
    void setUpTable(int rows)
    {
        list.makeRows(rows);
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        table = new DownloadTableView;
        layout->addWidget(table);
        table->setDataSource(&list);
        table->setMouseListener(&list);
        table->setCmMenu(std::make_shared<CMMenu>());
        table->reloadData();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        table->setFocus();
    }
    void TearDown() override
    {
        if (table && table->cmMenu()) {
            table->cmMenu()->cancelTracking();
        }
    }
    QPoint rowCentre(int row) const { return {150, row * kRowHeight + kRowHeight / 2}; }

    FakeList list;
    std::unique_ptr<QWidget> window;
    DownloadTableView* table = nullptr;
};

} // namespace

TEST_F(TableTest, RightClickAppliesTheMenuRule)
{
    const struct {
        const char* name;
        int rows;
        bool emptyTableFlag;
        QList<int> selection;
        int clickY;
        bool menu;
        QList<int> after;
        int selectionSignals; // a change of selection, or the one selected row announced again
    } cases[] = {
        {"unselected row of a multiple selection", 3, false, {0, 2}, 60, true, {1}, 1},
        {"row inside a multiple selection", 3, false, {0, 2}, 100, true, {0, 2}, 0},
        {"the one selected row", 3, false, {1}, 60, true, {1}, 1},
        {"another row than the one selected", 3, false, {1}, 20, true, {0}, 1},
        {"a row with nothing selected", 3, false, {}, 100, true, {2}, 1},
        {"below the last row", 3, false, {1}, 150, false, {1}, 0},
        {"an empty table", 0, false, {}, 20, false, {}, 0},
        {"below the last row, flag on", 3, true, {1}, 150, true, {1}, 0},
        {"an empty table, flag on", 0, true, {}, 20, true, {}, 0},
    };
    for (const auto& c : cases) {
        setUpTable(c.rows);
        table->setIsShowMenuWithEmptyTable(c.emptyTableFlag);
        table->selectRowIndexes(c.selection, false);
        QSignalSpy announced(table, &DownloadTableView::selectionDidChange);
        const int row = table->rowAtPoint(QPointF(150, c.clickY));
        // Clicks land on the row's own widget where there is one, as the user's would.
        QWidget* target = row >= 0 ? table->viewAtRow(row) : table->viewport();
        const QPoint at = target->mapFrom(table->viewport(), QPoint(150, c.clickY));
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        EXPECT_EQ(table->cmMenu()->isOpen(), c.menu) << c.name;
        EXPECT_EQ(table->selectedRowIndexes(), c.after) << c.name;
        EXPECT_EQ(announced.count(), c.selectionSignals) << c.name;
        table->cmMenu()->cancelTracking();
    }
}

TEST_F(TableTest, WithoutAThemedMenuTheTablesOwnMenuOpens)
{
    setUpTable(3);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    table->addAction(new QAction(QStringLiteral("Paste"), table));

    // Below the last row the rule gives no themed menu: the table's own opens instead.
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, QPoint(150, 150));
    auto* standard = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(standard, nullptr);
    EXPECT_FALSE(table->cmMenu()->isOpen());
    EXPECT_EQ(standard->actions().value(0)->text(), QStringLiteral("Paste"));
    standard->close();

    // On a row the themed menu opens, and only it.
    QTest::mouseClick(table->viewAtRow(1), Qt::RightButton, {}, QPoint(150, 20));
    EXPECT_TRUE(table->cmMenu()->isOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), table->cmMenu()->qmenu());
    table->cmMenu()->cancelTracking();

    // A custom menu is asked for once, on the release, at the click's place: not for the
    // context-menu event the window system sends on the press.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asked(table, &QWidget::customContextMenuRequested);
    QContextMenuEvent onPress(QContextMenuEvent::Mouse, QPoint(150, 150),
                              table->viewport()->mapToGlobal(QPoint(150, 150)));
    QApplication::sendEvent(table->viewport(), &onPress);
    EXPECT_EQ(asked.count(), 0);
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, QPoint(150, 150));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.first().first().toPoint(), QPoint(150, 150));
}

TEST_F(TableTest, ArrowsMoveTheSingleSelectionWithinTheTable)
{
    const struct {
        const char* name;
        QList<int> selection; // the last one is the current row
        Qt::Key key;
        QList<int> after;
    } cases[] = {
        {"down with no selection", {}, Qt::Key_Down, {0}},
        {"up with no selection", {}, Qt::Key_Up, {}},
        {"down on the last row", {9}, Qt::Key_Down, {9}},
        {"up on the first row", {0}, Qt::Key_Up, {0}},
        {"down from a middle row", {4}, Qt::Key_Down, {5}},
        {"up from a multiple selection", {7, 2}, Qt::Key_Up, {1}},
        {"down from a multiple selection", {2, 7}, Qt::Key_Down, {8}},
    };
    for (const auto& c : cases) {
        setUpTable(10); // more rows than the 200-point window shows
        table->selectRowIndexes(c.selection, false);
        QTest::keyClick(table, c.key);
        EXPECT_EQ(table->selectedRowIndexes(), c.after) << c.name;
        if (c.after.size() == 1) {
            // The new row is scrolled into view and its widget went with it.
            const QRect rowRect = table->viewAtRow(c.after.first())->geometry();
            EXPECT_TRUE(table->viewport()->rect().contains(rowRect)) << c.name;
        }
    }
}

TEST_F(TableTest, DeleteAndSpacePostWithTheTableAndOtherKeysDoNothing)
{
    setUpTable(3);
    table->selectRowIndexes({1}, false);
    const struct {
        Qt::Key key;
        QString posted; // empty: nothing
    } cases[] = {
        {Qt::Key_Backspace, kDeleteNotification},
        {Qt::Key_Delete, kDeleteNotification},
        {Qt::Key_Space, kSpaceDownNotification},
        {Qt::Key_A, QString()},
        {Qt::Key_Return, QString()},
        {Qt::Key_End, QString()},
        {Qt::Key_PageDown, QString()},
    };
    for (const auto& c : cases) {
        PostLog log;
        QTest::keyClick(table, c.key);
        EXPECT_EQ(log.posts, c.posted.isEmpty() ? QStringList() : QStringList{c.posted}) << c.key;
        if (!log.objects.isEmpty()) {
            EXPECT_EQ(log.objects.first(), NotificationCenter::objectRef(table)) << c.key;
        }
        EXPECT_EQ(table->selectedRowIndexes(), QList<int>{1}) << c.key;
    }
}

TEST_F(TableTest, NoKeyActsWhileAModalDialogRuns)
{
    setUpTable(3);
    table->selectRowIndexes({1}, false);
    PostLog log;
    QStringList heardInside;

    // Another window runs application-modally.
    QDialog appModal;
    ModalWait::whenShown<QDialog>([this](QDialog& dialog) {
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Down}) {
            QTest::keyClick(table, key);
        }
        dialog.reject();
    });
    appModal.exec();
    EXPECT_TRUE(log.posts.isEmpty());
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{1});

    // The table's own window shows a window-modal dialog: no keys and no menu either.
    QDialog sheet(window.get());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Space, Qt::Key_Up}) {
        QTest::keyClick(table, key);
    }
    QTest::mouseClick(table->viewAtRow(0), Qt::RightButton, {}, QPoint(150, 20));
    EXPECT_TRUE(log.posts.isEmpty());
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{1});
    EXPECT_FALSE(table->cmMenu()->isOpen());
    sheet.hide();
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(log.posts, QStringList{kDeleteNotification});
}

TEST(DownloadTableViewInModalWindow, KeysStillActInsideTheModalWindowItself)
{
    FakeList list;
    list.makeRows(2);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new DownloadTableView;
    layout->addWidget(table);
    table->setDataSource(&list);
    table->reloadData();
    PostLog log;
    ModalWait::whenShown<QDialog>([table](QDialog& shown) {
        QTest::keyClick(table, Qt::Key_Space);
        shown.reject();
    });
    dialog.exec();
    EXPECT_EQ(log.posts, QStringList{kSpaceDownNotification});
}

TEST_F(TableTest, RowWidgetsFollowTheirRowsAndStayTheLists)
{
    setUpTable(10);
    for (int row = 0; row < 10; ++row) {
        QWidget* widget = table->viewAtRow(row);
        ASSERT_EQ(widget, list.rows.at(size_t(row)).get());
        EXPECT_EQ(widget->parentWidget(), table->viewport());
        EXPECT_EQ(widget->geometry(), QRect(0, row * kRowHeight, table->viewport()->width(), kRowHeight));
        EXPECT_EQ(table->rowAtPoint(QPointF(10, row * kRowHeight + 1)), row);
    }
    EXPECT_EQ(table->rowAtPoint(QPointF(10, -1)), -1);

    // A left click on a row's widget selects that row.
    QTest::mouseClick(table->viewAtRow(2), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{2});

    // The wheel scrolls the table, and the widgets move with their rows.
    QWheelEvent wheel(QPointF(20, 60), table->viewport()->mapToGlobal(QPointF(20, 60)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table->viewport(), &wheel);
    const int scrolled = table->verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(table->viewAtRow(3)->y(), 3 * kRowHeight - scrolled);
    EXPECT_EQ(table->rowAtPoint(QPointF(10, table->viewAtRow(3)->y() + 1)), 3);

    // Fewer rows: the rows that remain keep their selection, the others' widgets are handed back
    // unharmed.
    table->selectRowIndexes({1, 8}, false);
    QPointer<QWidget> dropped = list.rows.at(8).get();
    std::vector<std::unique_ptr<QWidget>> kept;
    for (int row = 5; row < 10; ++row) {
        kept.push_back(std::move(list.rows.at(size_t(row))));
    }
    list.rows.resize(5);
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 5);
    EXPECT_EQ(table->selectedRowIndexes(), QList<int>{1});
    ASSERT_FALSE(dropped.isNull());
    EXPECT_EQ(dropped->parentWidget(), nullptr);
    EXPECT_TRUE(dropped->isHidden());
    EXPECT_EQ(table->viewAtRow(5), nullptr);

    // Going away, the table leaves the rows' widgets to their owner.
    QPointer<QWidget> shown = list.rows.at(0).get();
    window.reset();
    table = nullptr;
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->parentWidget(), nullptr);
}

TEST_F(TableTest, PaintsTheListGroundAndTheSelectionUnderItsRows)
{
    setUpTable(3);
    table->selectRowIndexes({1}, false);
    QPalette palette = table->viewport()->palette();
    palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
    table->viewport()->setPalette(palette);
    const QImage picture = table->viewport()->grab().toImage();
    // The row widgets paint nothing: under them the table's cells show the theme's selection
    // colour for the selected row and the list colour for the others, never the palette's.
    EXPECT_EQ(picture.pixelColor(rowCentre(1)).rgb(), ThemeColor::tableViewSelete_Color().color().rgb());
    EXPECT_EQ(picture.pixelColor(rowCentre(0)).rgb(), ThemeColor::tableViewcommon_Color().color().rgb());
    EXPECT_EQ(picture.pixelColor(rowCentre(2)).rgb(), ThemeColor::tableViewcommon_Color().color().rgb());
}

TEST_F(TableTest, TellsTheListOfTheMouseOverItsRows)
{
    setUpTable(3);
    QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
    QApplication::processEvents();
    list.heard.clear();

    // Into the table straight onto a row's widget, along it, onto the empty area, and out.
    QTest::mouseMove(list.rows.at(1).get(), QPoint(30, 10));
    QTest::mouseMove(list.rows.at(1).get(), QPoint(40, 10));
    QTest::mouseMove(table->viewport(), QPoint(40, 150));
    QTest::mouseMove(window.get(), QPoint(-20, 300));
    ASSERT_TRUE(TestWait::until([this] { return list.heard.contains(QStringLiteral("exited")); }));
    EXPECT_EQ(list.heard.first(), QStringLiteral("entered 30,50"));
    EXPECT_TRUE(list.heard.contains(QStringLiteral("moved 40,50")));
    EXPECT_TRUE(list.heard.contains(QStringLiteral("moved 40,150")));
    EXPECT_EQ(list.heard.count(QStringLiteral("moved 40,50")), 1); // one report for one move
    EXPECT_EQ(list.heard.last(), QStringLiteral("exited"));
}
