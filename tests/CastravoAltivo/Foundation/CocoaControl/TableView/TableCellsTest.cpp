/*
 * Checks how the check, token, operation and header cells and two table variants look and react.
 * Simple cells are drawn straight onto a white canvas, while those that need layout or mouse
 * events sit in a shown table whose picture is grabbed. Both ways end in single-pixel comparisons,
 * which work because the fixture first registers the slices as solid blocks of known colours. The
 * sample points follow from the frame, row and column sizes set in each test, so changing a size
 * means working out its points again.
 */
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/CocoaControl/TableView/HLOperationCell.h"
#include "Foundation/CocoaControl/TableView/MGTableViewCheckCell.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableHeaderView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableItemBottomLineView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/TableView/QVTableViewHeaderCell.h"
#include "Foundation/CocoaControl/TableView/QVTableViewTokenCell.h"
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"
#include "TableFixture.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// White is the untouched state: a pixel that still reads white was not painted, unless the cell
// itself paints white.
QImage canvas(QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

class TableCells : public ::testing::Test {
protected:
    void SetUp() override { registerTableSlices(); }
};

} // namespace

// One cell draws all the cases in turn, so the hidden flag is set afresh each time and must not
// carry over.
TEST_F(TableCells, CheckCellsHiddenDisabledAndMixed)
{
    struct Case {
        const char* name;
        bool hidden;
        Qt::CheckState state;
        bool enabled;
        QColor centre;
    };
    // Green (0, 1, 0) at half opacity over white gives 0.5 × 0 + 0.5 × 1 = 0.5 for red and blue,
    // and leaves green at 1.
    const QColor halfGreen = QColor::fromRgbF(0.5, 1, 0.5);
    const Case cases[] = {
        {"on", false, Qt::Checked, true, Qt::green},
        {"off", false, Qt::Unchecked, true, Qt::blue},
        {"mixed counts as on", false, Qt::PartiallyChecked, true, Qt::green},
        {"disabled at half opacity", false, Qt::Checked, false, halfGreen},
        {"hidden", true, Qt::Checked, true, Qt::white},
    };
    TableViewCheckCell cell;
    for (const Case& c : cases) {
        cell.setHidden(c.hidden);
        QImage image = canvas();
        QPainter painter(&image);
        cell.drawCell(painter, QRectF(0, 0, 40, 30), c.state, c.enabled);
        // The painter has to end before the image is read.
        painter.end();
        // Centred: the 10-point slice starts at trunc(15), trunc(10).
        const QColor centre = image.pixelColor(20, 15);
        // An eight-bit channel cannot hold exactly 0.5, so the comparison allows 0.01.
        EXPECT_NEAR(centre.redF(), c.centre.redF(), 0.01) << c.name;
        EXPECT_NEAR(centre.greenF(), c.centre.greenF(), 0.01) << c.name;
        EXPECT_NEAR(centre.blueF(), c.centre.blueF(), 0.01) << c.name;
        // One pixel left of the slice, which covers x 15 to 24, so this fails if the slice is off
        // centre or stretched.
        EXPECT_EQ(image.pixelColor(14, 15), QColor(Qt::white)) << c.name;
    }
    // The twin uses its own slices; both answer the check-box hit inside and nothing outside.
    MGTableViewCheckCell twin;
    QImage image = canvas();
    QPainter painter(&image);
    twin.drawCell(painter, QRectF(0, 0, 40, 30), Qt::Checked, true);
    painter.end();
    // Yellow is the block registered as Slice-picture-121_, whereas the first cell's checked state
    // used the green Slice-picture-113_.
    EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::yellow));
    // The point (5, 5) lies outside the drawn slice but inside the frame, so the whole cell
    // answers the hit. The next point, x 45, is past the 40-point frame.
    EXPECT_EQ(cell.hitTestForPoint(QPointF(5, 5), QRectF(0, 0, 40, 30)), 0x10004u);
    EXPECT_EQ(twin.hitTestForPoint(QPointF(45, 5), QRectF(0, 0, 40, 30)), 0u);
}

TEST_F(TableCells, TokenChipIsFiftyWideOrAsWideAsItsText)
{
    const QRectF title(2, 0, 200, 24);
    EXPECT_EQ(QVTableViewTokenCell::chipRect(title, QSizeF(14, 16)), QRectF(2, 4, 50, 18));
    // Exactly 50 is the boundary, where minimum and text width agree; from there on the chip grows
    // with the text.
    EXPECT_EQ(QVTableViewTokenCell::chipRect(title, QSizeF(50, 16)).width(), 50);
    EXPECT_EQ(QVTableViewTokenCell::chipRect(title, QSizeF(73, 16)).width(), 73);
    // The text sits on the chip, or in the whole title when centred and it fits.
    EXPECT_EQ(QVTableViewTokenCell::textRect(title, QSizeF(14, 16), false), QRectF(20, 4, 14, 16));
    // Centred in the whole title: 2 + (200 - 14) / 2 = 95.
    EXPECT_EQ(QVTableViewTokenCell::textRect(title, QSizeF(14, 16), true), QRectF(95, 4, 14, 16));

    // Drawn: a dark chip under a two-letter text, nothing for an empty one.
    QVTableViewTokenCell cell;
    QImage image = canvas(QSize(120, 24));
    QPainter painter(&image);
    // The empty text comes first, while the canvas is still white; after the second call the chip
    // would hide the difference.
    cell.drawCell(painter, QRectF(0, 0, 120, 24), QString(), QFont(), Qt::white, false);
    EXPECT_EQ(image.pixelColor(20, 12), QColor(Qt::white));
    cell.drawCell(painter, QRectF(0, 0, 120, 24), QStringLiteral("HD"), QFont(), Qt::white, false);
    painter.end();
    // x 48 is still on the chip but right of the short text, and x 56 is past the chip's end.
    EXPECT_EQ(image.pixelColor(48, 12), QColor(47, 43, 44));
    EXPECT_EQ(image.pixelColor(56, 12), QColor(Qt::white));
}

TEST_F(TableCells, OperationCellSlicesAndPressDraggedOut)
{
    HLOperationCell cell;
    EXPECT_TRUE(cell.isHidden());
    // With false the normal name serves as a fallback until a disable name is set, which then
    // takes its place.
    EXPECT_EQ(cell.currentSliceName(false), QStringLiteral("slice-775_"));
    cell.setDisableSliceName(QStringLiteral("off"));
    EXPECT_EQ(cell.currentSliceName(false), QStringLiteral("off"));
    cell.setMouseOver(true);
    EXPECT_EQ(cell.currentSliceName(true), QStringLiteral("slice-776_"));
    cell.setMouseOver(false);

    QStandardItemModel model(3, 2);
    QVCustomTableView table;
    table.setModel(&model);
    auto* operation = new HLOperationCell(&table);
    // The cell starts hidden, so it has to be shown before it can be pressed.
    operation->setHidden(false);
    table.setItemDelegateForColumn(1, operation);
    // These sizes fix the slice's place: column 1 starts at 60, plus 5 gives x 65, and a 12-point
    // slice in a 24-point row starts at (24 - 12) / 2 = 6.
    table.verticalHeader()->setDefaultSectionSize(24);
    table.setColumnWidth(0, 60);
    table.setColumnWidth(1, 60);
    table.resize(200, 150);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QSignalSpy clicks(operation, &HLOperationCell::clicked);

    // The slice lies 5 points in from the cell's left edge: x 65 to 77, y 6 to 18 in row 0.
    QWidget* viewport = table.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(70, 12));
    EXPECT_TRUE(operation->mouseDown());
    // (150, 60) is right of both columns and at the height of row 2, far from the pressed slice.
    QTest::mouseMove(viewport, QPoint(150, 60));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 60));
    ASSERT_EQ(clicks.count(), 1);
    // The signal carries the index of the pressed row 0, not of the place where the button was let
    // go.
    EXPECT_EQ(clicks.first().first().toModelIndex().row(), 0);
    EXPECT_FALSE(operation->mouseDown());

    // A press beside the slice sends nothing, wherever the release.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(110, 36));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(70, 36));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(TableCells, HeaderWithoutDividerAndLinesIsAPlainField)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    QVCustomTableView table;
    table.setModel(&model);
    table.setColumnWidth(0, 100);
    table.setColumnWidth(1, 100);
    table.setHeaderNeedDrawDivider(false);
    table.setHeaderNeedDrawTopLine(false);
    table.setHeaderNeedDrawBottomLine(false);
    table.setHeaderBackgroundColor(QColor(30, 30, 30));
    table.setHeaderTextColor(Qt::white);
    table.resize(260, 120);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QImage header = table.horizontalHeader()->grab().toImage();
    EXPECT_EQ(header.height(), 32);
    // Edges and the column border are the background; the title starts at the left margin.
    for (QPoint p : {QPoint(50, 0), QPoint(50, 31), QPoint(100, 5), QPoint(0, 5), QPoint(200, 5)}) {
        EXPECT_EQ(header.pixelColor(p), QColor(30, 30, 30)) << p.x() << "," << p.y();
    }
    // Scans column by column for the first pixel that differs from the background. It stays at -1
    // when no title was drawn, which fails the lower bound below.
    int firstText = -1;
    for (int x = 0; x < 100 && firstText < 0; ++x) {
        for (int y = 0; y < 32; ++y) {
            if (header.pixelColor(x, y) != QColor(30, 30, 30)) {
                firstText = x;
                break;
            }
        }
    }
    // A small range instead of one value, since the first inked pixel depends on the glyph and
    // font.
    EXPECT_GE(firstText, 4);
    EXPECT_LE(firstText, 6);

    // With the defaults the lines and dividers are back.
    QVCustomTableView plain;
    plain.setModel(&model);
    plain.setColumnWidth(0, 100);
    plain.setHeaderBackgroundColor(QColor(30, 30, 30));
    plain.resize(260, 120);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const QImage lined = plain.horizontalHeader()->grab().toImage();
    EXPECT_NE(lined.pixelColor(50, 0), QColor(30, 30, 30));
    EXPECT_NE(lined.pixelColor(50, 31), QColor(30, 30, 30));
}

TEST_F(TableCells, HeaderCellHighlightAndLines)
{
    QVTableViewHeaderCell cell;
    const QRectF frame(0, 0, 80, 24);
    QImage normal = canvas(QSize(80, 24));
    QImage highlighted = canvas(QSize(80, 24));
    {
        QPainter painter(&normal);
        cell.drawWithFrame(painter, frame, false, QString());
        QPainter dark(&highlighted);
        cell.drawWithFrame(dark, frame, true, QString());
    }
    EXPECT_EQ(normal.pixelColor(20, 10), QColor(245, 245, 245));
    EXPECT_EQ(highlighted.pixelColor(20, 10), QColor(220, 220, 220));
    // The bottom strip stays undarkened; the divider is white at the right edge.
    EXPECT_EQ(highlighted.pixelColor(20, 23), QColor(Qt::white));
    EXPECT_EQ(highlighted.pixelColor(79, 10), QColor(Qt::white));

    // Without the divider: the lines in the theme's line colour.
    cell.setDrawDivider(false);
    cell.setDrawBottomLine(true);
    QImage lines = canvas(QSize(80, 24));
    {
        QPainter painter(&lines);
        cell.drawWithFrame(painter, frame, false, QStringLiteral("Title"));
    }
    // The theme's line colour is a faint black over the gradient.
    EXPECT_LT(lines.pixelColor(40, 0).red(), 245);
    EXPECT_EQ(lines.pixelColor(40, 23), lines.pixelColor(40, 0));
    EXPECT_EQ(lines.pixelColor(40, 3), QColor(245, 245, 245));
    // The same right-edge pixel was white while the divider was on.
    EXPECT_EQ(lines.pixelColor(79, 10), QColor(245, 245, 245));
}

TEST_F(TableCells, RowDecorationsAndASettableSelectionColour)
{
    // Row 2 is left without items and must get its bottom line all the same.
    QStandardItemModel model(3, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("a")));
    model.setItem(1, 0, new QStandardItem(QStringLiteral("b")));
    QVCustomTableItemBottomLineView lined;
    lined.setModel(&model);
    lined.verticalHeader()->setMinimumSectionSize(20);
    lined.verticalHeader()->setDefaultSectionSize(20);
    // With the grid off, a line at a row's bottom can only come from the view's own decoration.
    lined.setShowGrid(false);
    lined.resize(200, 120);
    lined.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lined));
    const QImage rows = lined.viewport()->grab().toImage();
    // With 20-point rows the last pixel of row 0 is y 19 and that of row 2 is y 59; y 10 is in the
    // middle of a row and must stay free.
    EXPECT_EQ(rows.pixelColor(100, 19), QColor(221, 225, 228));
    EXPECT_EQ(rows.pixelColor(100, 59), QColor(221, 225, 228));
    EXPECT_NE(rows.pixelColor(100, 10), QColor(221, 225, 228));

    CustomHighLightTableView plain;
    plain.setModel(&model);
    plain.setHighlightColor(ThemeColor::plainColor(Qt::red));
    plain.resize(200, 120);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    plain.selectRow(1);
    const QImage selected = plain.viewport()->grab().toImage();
    // This view keeps its default row height, so the position is asked from the view and not
    // calculated.
    const QRect cell = plain.visualRect(model.index(1, 0));
    // Two pixels in from the left keeps the sample off the cell's edge.
    EXPECT_EQ(selected.pixelColor(cell.left() + 2, cell.center().y()), QColor(Qt::red));
}
