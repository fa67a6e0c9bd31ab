/*
 * Paints a 1000 by 560 picture of table looks: a filled table, an empty one and a strip of four
 * header cells. Both tables are real widgets that share one styling function and are grabbed as
 * images, while the header cells are painted straight onto a small image. Row states come from the
 * table's setters, its selection model and one synthetic mouse move, so all of them have to be in
 * place before the grab. Everything lands on a single page image, and the result tells whether
 * that image could be saved.
 */
#include "ControlKitPages.h"
#include "GalleryDrawing.h"

#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "Foundation/CocoaControl/TableView/HLOperationCell.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/QVTableViewHeaderCell.h"
#include "Foundation/CocoaControl/TableView/QVTableViewTokenCell.h"
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// The list's ordinary delegate: hover tracking on, hovered rows redrawn.
class HoverLook : public QVCustomTableViewDelegate,
                  public QVCustomTableViewMouseEnterDelegate,
                  public QVCustomTableViewWillDisplayCellDelegate {
public:
    // Empty because nothing on this page reacts to a row being entered; the hover ground comes
    // from HoverTextCell, which reads mouseOverRow() when it paints.
    void tableViewMouseEnterAtRow(QVCustomTableView*, int) override {}
    void tableViewWillDisplayCell(QVCustomTableView*, int, int) override {}
};

// A text cell that gives the hovered row a lighter ground, reading the table's mouseOverRow.
class HoverTextCell : public QStyledItemDelegate {
public:
    // The table is both the parent that deletes this delegate and the source of the hovered row,
    // so the raw pointer needs no ownership of its own.
    explicit HoverTextCell(QVCustomTableView* table) : QStyledItemDelegate(table), m_table(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A selected row is skipped so that the translucent white does not tint its highlight. The
        // fill comes before the base paint, which then puts the text on top of it.
        if (index.row() == m_table->mouseOverRow() && !m_table->selectionModel()->isRowSelected(index.row())) {
            painter->fillRect(option.rect, QColor(255, 255, 255, 24));
        }
        // The option is const, so the text colour is set on a copy.
        QStyleOptionViewItem plain = option;
        plain.palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    QVCustomTableView* m_table;
};

void styleTable(QVCustomTableView& table)
{
    QPalette palette = table.palette();
    palette.setColor(QPalette::Base, ThemeColor::backgroundColor().color());
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor().color());
    // The same colour as ordinary text, so selecting a row does not change its text colour where
    // this palette is used.
    palette.setColor(QPalette::HighlightedText, ThemeColor::commonTextColor().color());
    table.setPalette(palette);
    table.setShowGrid(false);
    table.setFrameShape(QFrame::NoFrame);
    table.setHeaderBackgroundColor(ThemeColor::titleBarColor().color());
    table.setHeaderTextColor(ThemeColor::commonTextColor().color());
    table.setHeaderDividerColor(ThemeColor::mediaInfoboxLineColor().color());
    table.setHeaderTopLineColor(ThemeColor::mediaInfoboxLineColor().color());
    table.setHeaderBottomLineColor(ThemeColor::mediaInfoboxLineColor().color());
}

} // namespace

bool renderTablesPage(const QString& output)
{
    QImage page(1000, 560, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("Format"), QString()});
    const QStringList names{QStringLiteral("Holiday clip.mp4"), QStringLiteral("Interview.mov"),
                            QStringLiteral("Birthday.mkv"), QStringLiteral("Concert.avi"),
                            QStringLiteral("Drone flight.mp4")};
    const QStringList formats{QStringLiteral("MP4"), QStringLiteral("HEVC"), QStringLiteral("MKV"),
                              QStringLiteral("AVI"), QStringLiteral("MP4 4K UHD")};
    for (int row = 0; row < names.size(); ++row) {
        auto* check = new QStandardItem;
        check->setCheckable(true);
        // Odd zero-based rows are checked, that is rows 1 and 3, the second and fourth files.
        check->setCheckState(row % 2 ? Qt::Checked : Qt::Unchecked);
        // The model takes ownership of the four items. The last one is blank because column 3 gets
        // its content from its own delegate.
        model.appendRow({check, new QStandardItem(names[row]), new QStandardItem(formats[row]), new QStandardItem});
    }
    QVCustomTableView table;
    styleTable(table);
    table.setModel(&model);
    table.setItemDelegateForColumn(0, new TableViewCheckCell(&table));
    table.setItemDelegateForColumn(1, new HoverTextCell(&table));
    table.setItemDelegateForColumn(2, new QVTableViewTokenCell(&table));
    auto* operation = new HLOperationCell(&table);
    operation->setHidden(false);
    table.setItemDelegateForColumn(3, operation);
    table.verticalHeader()->setMinimumSectionSize(30);
    // The fixed height of 30 lets the mouse position below be computed: zero-based row 2 covers y
    // 60 to 89.
    table.verticalHeader()->setDefaultSectionSize(30);
    table.setColumnWidth(0, 36);
    table.setColumnWidth(1, 220);
    table.setColumnWidth(2, 120);
    table.setColumnWidth(3, 60);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    HoverLook hover;
    table.setTableDelegate(&hover);
    // This gives 202 px: 150 for the five rows and 52 for the header and spare space. The columns
    // take 436 of the 460 px width.
    table.resize(460, 32 + 5 * 30 + 20);
    table.show();
    QApplication::processEvents();
    // The Rows flag spreads the selection from this one index over all four columns.
    table.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.setPlayIndex(1);
    table.setDropHighlightRow(4);
    // y is 2 * 30 + 15 = 75, the middle of zero-based row 2, and x 120 lies in the name column,
    // which starts at 36 and is 220 wide. The event goes straight to the viewport, so the real
    // pointer stays where it is. The caption counts rows from one and calls this row 3.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 2 * 30 + 15), table.viewport()->mapToGlobal(QPointF(120, 75)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
    QApplication::processEvents();
    galleryCaption(painter, {20, 24},
                   QStringLiteral("Selected and playing (row 2), hovered (row 3), drop target (row 5)"));
    painter.drawImage(QPoint(20, 34), table.grab().toImage());

    QStandardItemModel empty(0, 2);
    empty.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    QVCustomTableView emptyTable;
    styleTable(emptyTable);
    emptyTable.setModel(&empty);
    emptyTable.setColumnWidth(0, 300);
    // styleTable has already given this header its line colours, so the lines are switched off one
    // by one here.
    emptyTable.setHeaderNeedDrawDivider(false);
    emptyTable.setHeaderNeedDrawTopLine(false);
    emptyTable.setHeaderNeedDrawBottomLine(false);
    emptyTable.setHeaderTextMarginLeft(12);
    // The icon is fitted inside 96 by 96 with its proportions kept, so one that is not square ends
    // up smaller on one side.
    emptyTable.setEmptyRowImage(
        DockProcessSetter::applicationIcon().scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    emptyTable.resize(440, 220);
    emptyTable.show();
    QApplication::processEvents();
    galleryCaption(painter, {520, 24}, QStringLiteral("Empty list: its image, no grid, header without lines"));
    painter.drawImage(QPoint(520, 34), emptyTable.grab().toImage());

    // Header cells for tables with a plain header.
    galleryCaption(painter, {20, 300},
                   QStringLiteral("Header cells: plain, highlighted, sorted, lines without divider"));
    QImage cells(460, 26, QImage::Format_ARGB32_Premultiplied);
    cells.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the strip is drawn onto the page.
        QPainter cellPainter(&cells);
        QVTableViewHeaderCell cell;
        cell.setHeadTextMarginLeft(6);
        cell.drawWithFrame(cellPainter, QRectF(0, 0, 115, 26), false, QStringLiteral("Name"));
        cell.drawWithFrame(cellPainter, QRectF(115, 0, 115, 26), true, QStringLiteral("Duration"));
        cell.drawWithFrame(cellPainter, QRectF(230, 0, 115, 26), false, QStringLiteral("Size"));
        // Uses the rectangle of the "Size" cell and runs after its text, so the indicator is added
        // to that cell.
        cell.drawSortIndicatorWithFrame(cellPainter, QRectF(230, 0, 115, 26), true);
        // The cell object keeps its settings between draws, so these are changed only after the
        // first three cells are done.
        cell.setDrawDivider(false);
        cell.setDrawBottomLine(true);
        cell.drawWithFrame(cellPainter, QRectF(345, 0, 115, 26), false, QStringLiteral("Format"));
    }
    painter.drawImage(QPoint(20, 310), cells);
    // Painting has to be finished before the image is written.
    painter.end();
    return page.save(output);
}
