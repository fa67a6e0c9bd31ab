/*
 * Layers its own row painting around the base table's cells and routes mouse, key, wheel and drag
 * input to two delegates. Row geometry for painting, hover redraws and row pictures comes from
 * rowRect, in viewport coordinates. Optional abilities of a delegate are found by dynamic_cast at
 * the moment of use, so a delegate implements only the interfaces it wants. Hover state is
 * followed only while m_tracking is on, and that flag is recomputed when the ordinary delegate or
 * the enabled state changes. Code that changes the selection works on whole rows, because
 * selectedRowIndexes sees only fully selected ones.
 */
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/TableView/CustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/CustomerCornerView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableHeaderView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/TableViewCheckCell.h"
#include "Groundel/SliceAssistant.h"

#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {

constexpr int kHeaderHeight = 32;
constexpr qreal kPlayBarWidth = 10;
// The platform's alternate selected control colour, with which the drop target is tinted.
const QColor kDropHighlightColor(0x00, 0x63, 0xe1);

} // namespace

QVCustomTableView::QVCustomTableView(QWidget* parent) : QTableView(parent)
{
    // Defaults.
    m_highLightCellColor = ThemeColor::tableViewSelete_Color();
    m_playItemColor = QColor::fromRgbF(137 / 255.0, 209 / 255.0, 1 / 255.0, 1);
    setPlayIndex(-1);

    // The header must be installed before its height is set, since setHeaderViewHeight acts on
    // whichever header is current. The corner does not exist yet at that call, so it gets the same
    // height separately below.
    auto* header = new QVCustomTableHeaderView(this);
    setHorizontalHeader(header);
    setHeaderViewHeight(kHeaderHeight);
    verticalHeader()->hide();
    auto* corner = new CustomerCornerView;
    corner->setFixedHeight(kHeaderHeight);
    // This puts the corner into the scroll area's widget tree, which destroys it with the table;
    // m_cornerView is a guarded pointer and turns null if the corner goes earlier.
    addScrollBarWidget(corner, Qt::AlignTop);
    m_cornerView = corner;

    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The drop target is shown by drawDropHighlightOnRow instead of the base class's indicator.
    setDropIndicatorShown(false);
    // The selection is painted by the table under the cells; the cells draw none of their own.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
    updateTrackingAreas();
}

QVCustomTableView::~QVCustomTableView() = default;

// The hover interface may come or go with the delegate, so tracking is worked out again here.
void QVCustomTableView::setTableDelegate(QVCustomTableViewDelegate* delegate)
{
    m_tableDelegate = delegate;
    updateTrackingAreas();
}

void QVCustomTableView::setHighLightCellColor(const ThemeColor& color)
{
    m_highLightCellColor = color;
    viewport()->update();
}

void QVCustomTableView::setPlayItemColor(const QColor& color)
{
    m_playItemColor = color;
    viewport()->update();
}

void QVCustomTableView::setPlayIndex(int64_t index)
{
    m_playIndex = index;
    viewport()->update();
}

void QVCustomTableView::setEmptyRowImage(const QImage& image)
{
    m_emptyRowImage = image;
    viewport()->update();
}

QVCustomTableHeaderView* QVCustomTableView::customHeader() const
{
    return qobject_cast<QVCustomTableHeaderView*>(horizontalHeader());
}

// The header only stores the value, so the new look appears at its next repaint; the same holds
// for the header's colour, margin and line setters below.
void QVCustomTableView::setHeaderNeedDrawDivider(bool draw)
{
    if (auto* header = customHeader()) {
        header->setDrawDivider(draw);
    }
}

void QVCustomTableView::setHeaderDividerColor(const QColor& color)
{
    if (auto* header = customHeader()) {
        header->setDividerColor(color);
    }
}

void QVCustomTableView::setHeaderTextColor(const QColor& color)
{
    if (auto* header = customHeader()) {
        header->setTextColor(color);
    }
}

void QVCustomTableView::setHeaderTextMarginLeft(uint64_t margin)
{
    if (auto* header = customHeader()) {
        header->setLeftMargin(margin);
    }
}

// The corner is updated only inside the header test, so with another kind of header installed
// neither of them changes.
void QVCustomTableView::setHeaderNeedDrawTopLine(bool draw)
{
    if (auto* header = customHeader()) {
        header->setDrawTopLine(draw);
        if (auto* corner = qobject_cast<CustomerCornerView*>(m_cornerView)) {
            corner->setDrawTopLine(draw);
        }
    }
}

void QVCustomTableView::setHeaderTopLineColor(const QColor& color)
{
    if (auto* header = customHeader()) {
        header->setTopLineColor(color);
        if (auto* corner = qobject_cast<CustomerCornerView*>(m_cornerView)) {
            corner->setToplineColor(color);
        }
    }
}

void QVCustomTableView::setHeaderNeedDrawBottomLine(bool draw)
{
    if (auto* header = customHeader()) {
        header->setDrawBottomLine(draw);
        if (auto* corner = qobject_cast<CustomerCornerView*>(m_cornerView)) {
            corner->setDrawBottomLine(draw);
        }
    }
}

void QVCustomTableView::setHeaderBottomLineColor(const QColor& color)
{
    if (auto* header = customHeader()) {
        header->setBottomLineColor(color);
        if (auto* corner = qobject_cast<CustomerCornerView*>(m_cornerView)) {
            corner->setBottomlineColor(color);
        }
    }
}

void QVCustomTableView::setHeaderBackgroundColor(const QColor& color)
{
    if (auto* header = customHeader()) {
        header->setBackgroundColor(color);
        if (auto* corner = qobject_cast<CustomerCornerView*>(m_cornerView)) {
            corner->setBackgroundColor(color);
        }
    }
}

// Works on any header, with no cast, and keeps the corner equally high so that the lines of the
// two meet.
void QVCustomTableView::setHeaderViewHeight(int32_t height)
{
    horizontalHeader()->setFixedHeight(height);
    if (m_cornerView) {
        m_cornerView->setFixedHeight(height);
    }
}

// Returns the fully selected rows in ascending order. The selection model lists them in no
// promised order, hence the sort, and there is no selection model until the table has a model.
QList<int> QVCustomTableView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel()) {
        return rows;
    }
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rectangle starts at the viewport's left edge and reaches the end of the columns or of the
// viewport, whichever is farther. With columns 900 long, scrolled by 200 in a viewport of 600, the
// width is max(700, 600) = 700. A row outside the model gives an empty rectangle, which callers
// can test or fill without effect.
QRect QVCustomTableView::rowRect(int row) const
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) {
        return {};
    }
    const int width = std::max(horizontalHeader()->length() - horizontalOffset(), viewport()->width());
    return QRect(0, rowViewportPosition(row), width, rowHeight(row));
}

bool QVCustomTableView::rowHasContent(int row) const
{
    if (!model()) {
        return false;
    }
    for (int column = 0; column < model()->columnCount(rootIndex()); ++column) {
        // Validity is tested, not text: an empty string is still a valid value and counts as
        // content.
        if (model()->index(row, column, rootIndex()).data(Qt::DisplayRole).isValid()) {
            return true;
        }
    }
    return false;
}

void QVCustomTableView::drawRowBackground(QPainter& painter, int row, const QRect& rowRect)
{
    (void)painter, (void)row, (void)rowRect;
}

void QVCustomTableView::drawRowForeground(QPainter& painter, int row, const QRect& rowRect)
{
    (void)painter, (void)row, (void)rowRect;
}

// Order matters here: row backgrounds, selection, playing bar, the base class's cells, row
// foregrounds, drop highlight. A later layer covers an earlier one, so a subclass stripe lies
// under the selection and a subclass line lies over the cells.
void QVCustomTableView::paintEvent(QPaintEvent* event)
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const QRect clip = event->rect();
    // rowAt gives -1 where there is no row. With 5 rows of 20 points and a clip from 0 to 299, the
    // top gives row 0 and the bottom gives -1, which becomes row 4. With no rows, last ends at -1
    // and the loops do not run.
    int first = rowAt(clip.top());
    int last = rowAt(clip.bottom());
    if (first < 0) {
        first = 0;
    }
    if (last < 0) {
        last = rows - 1;
    }
    {
        // This painter lives in its own block because the base class opens another on the same
        // viewport, and a device takes only one active painter at a time.
        QPainter painter(viewport());
        // The empty list's picture, centred at its own size.
        if (rows < 1 && !m_emptyRowImage.isNull()) {
            const QSizeF size = m_emptyRowImage.deviceIndependentSize();
            const QPointF origin((viewport()->width() - size.width()) / 2, (viewport()->height() - size.height()) / 2);
            painter.drawImage(QRectF(origin, size), m_emptyRowImage);
        }
        for (int row = first; row <= last && row < rows; ++row) {
            drawRowBackground(painter, row, rowRect(row));
        }
        // The selection, then the now-playing bar over it.
        if (!m_highLightCellColor.isNull()) {
            for (int row : selectedRowIndexes()) {
                if (row >= first && row <= last) {
                    painter.fillRect(rowRect(row), m_highLightCellColor.color());
                }
            }
        }
        // The range check comes before the narrowing to int, so a stale or huge index draws
        // nothing. The bar begins at the viewport's left edge and stays there when the columns are
        // scrolled sideways.
        if (m_playItemColor.isValid() && m_playIndex >= 0 && m_playIndex < rows) {
            QRect bar = rowRect(int(m_playIndex));
            bar.setWidth(int(kPlayBarWidth));
            painter.fillRect(bar, m_playItemColor);
        }
    }
    QTableView::paintEvent(event);
    // Opened only after the base class has finished, so what follows lies on top of the cells.
    QPainter painter(viewport());
    for (int row = first; row <= last && row < rows; ++row) {
        drawRowForeground(painter, row, rowRect(row));
    }
    // The value -2 means no target and skips this; -1 passes and marks the whole viewport.
    if (m_dropRow >= -1) {
        drawDropHighlightOnRow(painter, m_dropRow, kDropHighlightColor);
    }
}

// Draws the slice picture first and the translucent tint over it. The alpha values replace any
// alpha in the given colour, and the painter's state is restored for the caller.
void QVCustomTableView::drawDropHighlightOnRow(QPainter& painter, int row, const QColor& color) const
{
    painter.save();
    QRectF target = row >= 0 ? QRectF(rowRect(row)) : QRectF(viewport()->rect());
    // The platform's intercell spacing: one point across, two down.
    target.adjust(1, 1, -1, -1);
    SliceAssistant::draw9PartImage(painter, target, QStringLiteral("toolbox-160_"), QStringLiteral("ToolboxSlice"),
                                   QPainter::CompositionMode_SourceOver, 1, false);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(target, 4, 4);
    QColor fill = color;
    fill.setAlphaF(0.4);
    painter.fillPath(path, fill);
    QColor stroke = color;
    stroke.setAlphaF(0.8);
    // The pen is 2 wide and centred on the path, so it reaches 1 point outwards and regains the
    // inset made above: for a row at y 40 the path starts at 41 and the stroke at 40.
    painter.strokePath(path, QPen(stroke, 2));
    painter.restore();
}

void QVCustomTableView::setDropHighlightRow(int row)
{
    m_dropRow = row;
    // The old and the new target both change their look, so the whole viewport is redrawn.
    viewport()->update();
}

QImage QVCustomTableView::imageForRow(int32_t row) const
{
    // A drag with no selection asks for row -1: there is no picture for it.
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) {
        return {};
    }
    auto* source = dynamic_cast<CustomTableViewItemViewSource*>(m_extenalDelegate);
    // The source interface takes a non-const table, hence the cast. A null delegate or one without
    // this interface leaves the view null and ends in a null image.
    QWidget* view = source ? source->tableViewItemViewAtIndex(const_cast<QVCustomTableView*>(this), row) : nullptr;
    if (!view) {
        return {};
    }
    const QRect rect = rowRect(row);
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, view->grab(view->rect()));
    painter.setPen(QPen(Qt::gray, 2));
    painter.drawRect(QRectF(0, 0, rect.width(), rect.height()));
    return image;
}

QImage QVCustomTableView::countBadgeImage(int count)
{
    const QString text = QString::asprintf("%d", count);
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const qreal height = 20;
    // The width never falls below the height, so short counts give a circle: a text 7 wide needs
    // 19 and gets 20, while one 21 wide gets 33.
    const qreal width = std::max(height, metrics.horizontalAdvance(text) + 12);
    QImage badge(QSize(int(std::ceil(width)), int(height)), QImage::Format_ARGB32_Premultiplied);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    // The inset of 0.75 is half the pen width, which keeps the outline inside the image. The
    // radius 10 - 0.75 = 9.25 is half of the remaining height 18.5, so the ends are full half
    // circles.
    painter.drawRoundedRect(QRectF(0.75, 0.75, badge.width() - 1.5, height - 1.5), height / 2 - 0.75,
                            height / 2 - 0.75);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, badge.width(), height), Qt::AlignCenter, text);
    return badge;
}

QImage QVCustomTableView::dragImageForRowsWithIndexes(const QList<int>& rows) const
{
    auto* self = const_cast<QVCustomTableView*>(this);
    if (rows.size() == 1 && dynamic_cast<CustomTableViewItemViewSource*>(m_extenalDelegate)) {
        const QList<int> selected = selectedRowIndexes();
        // The picture comes from the current selection, not from `rows`; unless exactly one row is
        // selected, -1 is asked for and the result is null.
        return imageForRow(selected.size() == 1 ? selected.first() : -1);
    }
    auto* source = dynamic_cast<CustomTableViewDragImageSource*>(m_extenalDelegate);
    if (rows.size() > 1 && source) {
        const QImage base = source->tableViewDragImageForRowsWithIndexes(self, rows);
        if (base.isNull()) {
            return {};
        }
        QImage image(base.size(), QImage::Format_ARGB32_Premultiplied);
        // The ratio must be set before painting begins so that the drawing below uses logical
        // points. A base of 400 by 200 pixels at ratio 2 is 200 by 100 points, and a 20-point
        // badge lands at (180, 80).
        image.setDevicePixelRatio(base.devicePixelRatio());
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setOpacity(0.8);
        painter.drawImage(QPointF(0, 0), base);
        // Full opacity again, so that only the delegate's picture is faded and the badge stays
        // solid.
        painter.setOpacity(1);
        const QImage badge = countBadgeImage(int(rows.size()));
        const QSizeF size = image.deviceIndependentSize();
        painter.drawImage(QPointF(size.width() - badge.width(), size.height() - badge.height()), badge);
        return image;
    }
    return {};
}

// Uses the custom picture when there is one and otherwise leaves the entire drag to the base
// class. A model that supplies no mime data for the selection starts no drag.
void QVCustomTableView::startDrag(Qt::DropActions supportedActions)
{
    const QList<int> rows = selectedRowIndexes();
    const QImage picture = dragImageForRowsWithIndexes(rows);
    if (picture.isNull() || !model()) {
        QTableView::startDrag(supportedActions);
        return;
    }
    QMimeData* data = model()->mimeData(selectedIndexes());
    if (!data) {
        return;
    }
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the mime data.
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->exec(supportedActions, defaultDropAction());
}

void QVCustomTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class decides first whether the drop is acceptable, and the highlight follows its
    // answer: -2 when refused, the row under the pointer when accepted, or -1 below the last row,
    // which marks the whole table. Comparing with the current target avoids a full redraw on every
    // small move.
    QTableView::dragMoveEvent(event);
    const int row = event->isAccepted() ? rowAt(event->position().toPoint().y()) : -2;
    if (row != m_dropRow) {
        setDropHighlightRow(row);
    }
}

void QVCustomTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTableView::dragLeaveEvent(event);
    setDropHighlightRow(-2);
}

void QVCustomTableView::dropEvent(QDropEvent* event)
{
    // The base class completes the drop before the highlight is cleared.
    QTableView::dropEvent(event);
    setDropHighlightRow(-2);
}

// Replaces the selection with exactly these rows; an empty list clears it. The caller must make
// sure that a model and a selection model exist.
void QVCustomTableView::selectOnly(const QList<int>& rows)
{
    QItemSelection selection;
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    for (int row : rows) {
        // Each range spans all columns, since a partly selected row would be missing from
        // selectedRowIndexes.
        selection.select(model()->index(row, 0, rootIndex()), model()->index(row, lastColumn, rootIndex()));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Decides what a right click does to the selection. With rows 2 and 5 selected, a click on 5 keeps
// both and a click on 7 leaves only 7. With only 5 selected, a click on 5 changes nothing but
// emits the signal, and a click on 7 selects 7. A click outside the rows leaves everything as it
// was.
void QVCustomTableView::applyRightClickRule(int row)
{
    if (row < 0 || !selectionModel()) {
        return;
    }
    const QList<int> selected = selectedRowIndexes();
    if (selected.size() != 1) {
        if (!selected.contains(row)) {
            selectOnly({row});
        }
        return;
    }
    if (selected.first() == row) {
        // The selection model reports nothing when the selection stays the same, so the signal is
        // sent by hand.
        emit selectionDidChange(this);
    } else {
        selectOnly({row});
    }
}

void QVCustomTableView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right press already applied the rule and opened the menu.
    event->accept();
}

void QVCustomTableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const int row = rowAt(event->position().toPoint().y());
        // The rule runs before the menu opens, so the menu's actions find the clicked row
        // selected. The base class does not see right presses.
        applyRightClickRule(row);
        if (row >= 0 && m_menu && !selectedRowIndexes().isEmpty()) {
            m_menu->popup(viewport()->mapToGlobal(event->position().toPoint()));
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTableView::mousePressEvent(event);
        return;
    }
    // A standard exception thrown during the press is logged and the press is passed to the base
    // class; other exception types are not caught.
    try {
        handleLeftPress(event);
    } catch (const std::exception& error) {
        IM_Logger::share().logError("QVCustomTableView mouseDown exception:%s", error.what());
        QTableView::mousePressEvent(event);
    }
}

// Handles a press on a check box as a toggle of that row and any other press as an ordinary one,
// then reports the row. A point outside the rows or columns gives an invalid index, so no check
// cell is looked up for it.
void QVCustomTableView::handleLeftPress(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int column = columnAt(point.x());
    const int row = rowAt(point.y());
    const QModelIndex index = model() ? model()->index(row, column, rootIndex()) : QModelIndex();
    auto* checkCell = index.isValid() ? qobject_cast<TableViewCheckCell*>(itemDelegateForIndex(index)) : nullptr;
    const bool multiple = selectionMode() == ExtendedSelection || selectionMode() == MultiSelection;
    if (checkCell && multiple &&
        (checkCell->hitTestForPoint(point, visualRect(index)) & SliceCheckCell::kHitCheckBox)) {
        // With rows 1 and 3 selected, a press on 3 leaves 1, and a press on 4 gives 1, 3 and 4.
        // The base class is bypassed, as its plain click would reduce the selection to the pressed
        // row.
        QList<int> rows = selectedRowIndexes();
        if (rows.contains(row)) {
            rows.removeAll(row);
        } else {
            rows.append(row);
        }
        selectOnly(rows);
        if (auto* valueDelegate = dynamic_cast<QVCustomTableViewSetObjectValueDelegate*>(m_tableDelegate)) {
            // The cell's own handling: its check state flips and the delegate takes the value.
            const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
            // Anything other than Unchecked, a partial state included, turns into Unchecked.
            const QVariant value = int(state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
            model()->setData(index, value, Qt::CheckStateRole);
            valueDelegate->tableViewSetObjectValue(this, value, column, row);
        }
    } else {
        QTableView::mousePressEvent(event);
    }
    // This runs after both branches, so the delegate finds the selection already updated. Only the
    // row is tested, so a press to the right of the last column still counts.
    if (row >= 0 && m_extenalDelegate) {
        m_extenalDelegate->tableViewDidClickedRow(this, row);
    }
}

void QVCustomTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_extenalDelegate) {
        // Unlike the single click, a double click below the last row is reported too, with row -1.
        m_extenalDelegate->tableViewDoubleClickRow(this, rowAt(event->position().toPoint().y()));
    }
}

// Hover needs both a delegate that takes mouse-enter reports and an enabled table. Without mouse
// tracking, Qt delivers move events only while a button is held.
void QVCustomTableView::updateTrackingAreas()
{
    m_tracking = dynamic_cast<QVCustomTableViewMouseEnterDelegate*>(m_tableDelegate) && isEnabled();
    viewport()->setMouseTracking(m_tracking);
}

void QVCustomTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateTrackingAreas();
    }
}

// Repaints a row only when the delegate adjusts cells before display, as otherwise hovering
// changes no look. For row -1 the rectangle is empty and nothing happens.
void QVCustomTableView::redrawRow(int row)
{
    if (dynamic_cast<QVCustomTableViewWillDisplayCellDelegate*>(m_tableDelegate)) {
        const QRect rect = rowRect(row);
        if (!rect.isEmpty()) {
            viewport()->update(rect);
        }
    }
}

void QVCustomTableView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with a button held belong to the base class, which selects and starts drags with them;
    // plain hover moves stop here while tracking is on.
    if (event->buttons() != Qt::NoButton || !m_tracking) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    m_mouseOverView = true;
    if (!m_tableDelegate) {
        return;
    }
    const int row = rowAt(event->position().toPoint().y());
    m_mouseOverRow = row;
    // Going from row 3 to row 4 redraws both and reports 4 once; further moves inside row 4 do
    // nothing. Leaving the rows for the empty area below reports -1.
    if (row != m_lastOverRow) {
        redrawRow(m_lastOverRow);
        m_lastOverRow = row;
        redrawRow(row);
        if (auto* hover = dynamic_cast<QVCustomTableViewMouseEnterDelegate*>(m_tableDelegate)) {
            hover->tableViewMouseEnterAtRow(this, row);
        }
    }
}

bool QVCustomTableView::viewportEvent(QEvent* event)
{
    if (m_tracking && event->type() == QEvent::Enter) {
        m_mouseOverView = true;
    } else if (m_tracking && event->type() == QEvent::Leave) {
        m_mouseOverView = false;
        // The row is kept for the redraw while the members are reset first, so code asking for the
        // row under the mouse gets -1. Resetting m_lastOverRow makes a return to the same row
        // count as a new entry.
        const int row = m_mouseOverRow;
        m_mouseOverRow = -1;
        m_lastOverRow = -1;
        if (row >= 0) {
            viewport()->update(rowRect(row));
        }
        if (auto* hover = dynamic_cast<QVCustomTableViewMouseEnterDelegate*>(m_tableDelegate)) {
            hover->tableViewMouseExist(this, event);
        }
    }
    return QTableView::viewportEvent(event);
}

void QVCustomTableView::keyPressEvent(QKeyEvent* event)
{
    // Only the two delete keys act; arrows, Return and type-select never reach the table.
    event->accept();
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (m_extenalDelegate) {
            // The table removes nothing itself. The list may be empty when no row is selected.
            m_extenalDelegate->tableViewWillDeleteRowsAtIndexes(this, selectedRowIndexes());
        }
    }
}

void QVCustomTableView::wheelEvent(QWheelEvent* event)
{
    if (m_extenalDelegate) {
        // The delegate sees the event before the table scrolls, and the scrolling follows whatever
        // the delegate does.
        m_extenalDelegate->tableViewScrollWheel(this, event);
    }
    QTableView::wheelEvent(event);
}
