/*
 * Turns keys, clicks, pointer moves and drags on a table of row widgets into notifications and
 * delegate calls. A drag of rows begins in startDrag, which has the delegate fill the data, paints
 * the picture and runs the drag; releasing it outside the viewport can then post the delete
 * notification. For a drag coming in, the delegate is asked at each move and again at the drop,
 * and its answer also places the line between the rows. The delegate's presence switches the
 * application-wide event filter on and off. The drag flag links the drag picture to the mouse
 * release, which would otherwise narrow the selection.
 */
#include "DataModule/Converter/View/ConverterTableView.h"

#include "DataModule/Converter/View/ConverterTableViewDelegate.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/TableView/RowWidgetTable.h"
#include "Platform/AppPaths.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kBadgeSide = 35;
constexpr double kDraggedRowOpacity = 0.6;
constexpr int kFadeMs = 250;

// A small cloud: the picture of an item that goes away.
void drawPuff(QPainter& painter, const QRectF& box)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    QPainterPath cloud;
    cloud.addEllipse(QRectF(box.x() + w * 0.05, box.y() + h * 0.35, w * 0.45, h * 0.45));
    cloud.addEllipse(QRectF(box.x() + w * 0.25, box.y() + h * 0.12, w * 0.5, h * 0.5));
    cloud.addEllipse(QRectF(box.x() + w * 0.5, box.y() + h * 0.32, w * 0.45, h * 0.45));
    cloud.addEllipse(QRectF(box.x() + w * 0.25, box.y() + h * 0.45, w * 0.5, h * 0.45));
    // The four ellipses overlap. The default odd-even rule would leave holes where two of them
    // meet, and without simplified() the pen would also draw the arcs inside the cloud.
    cloud.setFillRule(Qt::WindingFill);
    const QPainterPath outline = cloud.simplified();
    // The outline grows with the picture but stays at least one unit wide: about 1.8 for a box 44
    // wide, and 1 for one 18 wide.
    painter.setPen(QPen(QColor(90, 90, 90), std::max(1.0, w / 24)));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawPath(outline);
}

// The fade shown where rows were dropped out of the table. It fades by painting, so it needs no
// compositing window manager.
class DisappearingItemEffect : public QWidget {
public:
    // The window has no parent and nobody keeps a pointer to it: the end of the fade closes it,
    // and closing deletes it through WA_DeleteOnClose. It must therefore be created with new.
    DisappearingItemEffect()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          m_picture(ConverterTableView::disappearingItemPicture())
    {
        setObjectName(QStringLiteral("DisappearingItemEffect"));
        setAttribute(Qt::WA_TranslucentBackground);
        // The effect appears under the pointer, so it must neither take the focus nor catch the
        // clicks meant for what lies below.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_DeleteOnClose);
        resize(m_picture.deviceIndependentSize().toSize());
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QWidget::close);
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1.0;
};

QImage dragCountBadge()
{
    // Loaded from the resources at the first use and kept for later drags.
    static const QImage badge(AppPaths::resourcesDir() + QLatin1Char('/') + kDragCountBadgeFile);
    return badge;
}

} // namespace

ConverterTableView::ConverterTableView(QWidget* parent) : QTableView(parent)
{
    RowWidgetTable::setUpTable(*this);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The table draws its own line between the rows where a drop goes.
    setDropIndicatorShown(false);
    setAutoScroll(true);
}

ConverterTableView::~ConverterTableView()
{
    // Clearing the delegate also takes this view's filter off the application, by way of
    // updateTrackingAreas.
    setDelegate(nullptr);
}

void ConverterTableView::setDelegate(ConverterTableViewDelegate* delegate)
{
    m_delegate = delegate;
    updateTrackingAreas();
}

void ConverterTableView::updateTrackingAreas()
{
    // Moves over the rows' widgets stop at those widgets, so they are watched on their way through
    // the application while someone listens.
    const bool track = m_delegate != nullptr;
    // Replacing one delegate by another changes nothing here. The check keeps each installation of
    // the filter paired with one removal.
    if (track == m_tracking) {
        return;
    }
    m_tracking = track;
    // Without mouse tracking Qt reports moves only while a button is held.
    viewport()->setMouseTracking(track);
    if (track) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

int ConverterTableView::rowAtPoint(const QPoint& point) const
{
    // rowAt looks at the height alone, so a point beside the viewport would still name a row. The
    // result is also -1 below the last row.
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return -1;
    }
    return rowAt(point.y());
}

// Gives the place where dropped rows go, from 0 to the row count, and not the row under the
// pointer. A point above the viewport means the beginning, and one below the last row means the
// end.
int ConverterTableView::dropRowAtPoint(const QPoint& point) const
{
    const int rows = model() ? model()->rowCount() : 0;
    const int row = rowAt(point.y());
    if (row < 0) {
        return point.y() < 0 ? 0 : rows;
    }
    // For row 2 at y 40 with a height of 20 the middle is 50: a drop at 45 goes before it (2), one
    // at 55 after it (3).
    const int middle = rowViewportPosition(row) + rowHeight(row) / 2;
    return point.y() < middle ? row : row + 1;
}

// Needs a model and an existing row, which both callers check first.
void ConverterTableView::selectOnlyRow(int row)
{
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index along without touching the selection that was just made.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QRect ConverterTableView::rowContentRect(int row) const
{
    // Adding the scroll offset turns viewport positions into positions in the whole table. With
    // rows 40 high and scrolled by 100, row 5 sits at 100 in the viewport and at 200 here,
    // wherever the table is scrolled to.
    return QRect(0, rowViewportPosition(row) + verticalOffset(), viewport()->width(), rowHeight(row));
}

// ---- keys and clicks

void ConverterTableView::keyPressEvent(QKeyEvent* event)
{
    // Each key is accepted and none reaches QTableView, so its own arrow movement and keyboard
    // search do not run; what a key does is up to the observers of the notifications. While a
    // modal window blocks this one, keys are swallowed.
    event->accept();
    if (WindowCommon::isBlockedByModalWindow(window())) {
        return;
    }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The view goes along as the sender, so observers can tell one table from another.
    const QVariant self = NotificationCenter::objectRef(this);
    switch (event->key()) {
    case Qt::Key_Space:
        center.postNotification(kSpaceDownNotification, self);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        center.postNotification(kDeleteNotification, self);
        break;
    case Qt::Key_Down:
        center.postNotification(kDownArrowKeyDownNotification, self);
        break;
    case Qt::Key_Up:
        center.postNotification(kUpArrowKeyDownNotification, self);
        break;
    default:
        break;
    }
}

// The right button belongs to the menu, whose rule settles the selection when the menu is asked
// for: the view's own handling never sees it.
static bool takesRightButton(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        return false;
    }
    event->accept();
    return true;
}

void ConverterTableView::mousePressEvent(QMouseEvent* event)
{
    if (!takesRightButton(event)) {
        // A new press starts with no drag; dragImageForRowsWithIndexes sets the flag once rows are
        // really dragged.
        m_isDrag = false;
        QTableView::mousePressEvent(event);
    }
}

void ConverterTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!takesRightButton(event)) {
        QTableView::mouseDoubleClickEvent(event);
    }
}

void ConverterTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (takesRightButton(event)) {
        return;
    }
    QTableView::mouseReleaseEvent(event);
    // A plain click on one of several selected rows narrows the selection to that row. This waits
    // for the release, so that the press can still begin a drag of all of them. After a drag, or
    // with a modifier key held, the selection stays.
    if (!m_isDrag && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier) {
        const int row = rowAtPoint(event->position().toPoint());
        if (row >= 0 && selectionModel()->isRowSelected(row, QModelIndex())) {
            selectOnlyRow(row);
        }
    }
    m_isDrag = false;
}

void ConverterTableView::menuForEvent(const QPoint& point)
{
    const int rows = model() ? model()->rowCount() : 0;
    // No menu while a sheet is attached to the window, nor for an empty table.
    if (WindowCommon::hasAttachedSheet(window()) || rows == 0) {
        return;
    }
    const int row = rowAtPoint(point);
    QList<int> selected;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        selected << index.row();
    }
    // The selection is settled before the delegate hears of the click. With rows 2, 3 and 4
    // selected, a right click on 3 keeps all three and one on 7 selects only 7. A click below the
    // rows passes -1 and leaves the selection alone.
    if (row >= 0 && (selected.size() == 1 || !selected.contains(row))) {
        selectOnlyRow(row);
    }
    if (m_delegate) {
        m_delegate->tableViewRightClick(this, point, row);
    }
}

bool ConverterTableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        menuForEvent(static_cast<QContextMenuEvent*>(event)->pos());
        event->accept();
        return true;
    case QEvent::Leave:
        // Forgets the last position, so that coming back at the very same point is reported as a
        // move again.
        m_lastMove = QPoint(-1, -1);
        if (m_delegate) {
            m_delegate->mouseExited(this);
        }
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

bool ConverterTableView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of the whole application, so the cheap tests come first. Only
    // moves over the viewport or a widget inside it go on, and the event itself is not consumed
    // here.
    if (m_delegate && event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == viewport() || viewport()->isAncestorOf(widget)) {
            // One move passes here once for each widget it is offered to on its way up.
            const QPoint inWindow =
                window()->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // Window coordinates are the same for each widget the move is offered to, while local
            // ones differ, so equal values mean a repeat. The delegate gets this position in
            // window coordinates too.
            if (inWindow != m_lastMove) {
                m_lastMove = inWindow;
                m_delegate->mouseMoved(this, inWindow);
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---- dragging rows

ConverterTableView::DragImage ConverterTableView::dragImageForRowsWithIndexes(const QList<int>& rowList,
                                                                              const QPoint& point)
{
    // Paints the dragged rows as they lie in the table, with transparent gaps where rows between
    // them are not dragged. The list may be unsorted and hold duplicates. Without rows or a model
    // the result stays empty and the drag flag is not set.
    DragImage result;
    QList<int> rows = rowList;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty() || !model() || model()->rowCount() == 0) {
        return result;
    }
    // Read by mouseReleaseEvent, which must not narrow the selection after a drag.
    m_isDrag = true;
    const int first = rows.first();
    const int last = rows.last();
    // The span counts the gaps too: rows 2 and 9 make 8.
    const int span = last - first + 1;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    // How many rows fit the screen's height, taking the height of row 0 for all. The inner max
    // avoids a division by zero, and the outer one allows at least one row.
    const int capacity = std::max(1, screenHeight / std::max(1, rowHeight(0)));

    QList<int> drawn = rows;
    // The picture is kept to about one screen, so a selection spanning more than that loses some
    // of its rows here.
    if (capacity < span) {
        const int visibleFirst = std::max(0, rowAt(0));
        // The selection ends within the screen's worth of rows that starts at the first visible
        // one, so the rows nearest its end are kept. With a capacity of 20, first visible row 10
        // and rows 0 to 25 dragged, rows 6 to 25 remain.
        if (last + 1 < capacity + visibleFirst) {
            while (!drawn.isEmpty() && last - drawn.first() >= capacity) {
                drawn.removeFirst();
            }
        } else {
            // The selection reaches further down, so only the rows of that screen's worth are
            // kept: with the same numbers and rows 5 to 40 dragged, rows 10 to 29 remain.
            drawn.erase(
                std::remove_if(drawn.begin(), drawn.end(),
                               [&](int row) { return row < visibleFirst || row > visibleFirst + capacity - 1; }),
                drawn.end());
        }
        // Dragged rows all outside the screen's worth of rows: the last one stands for them.
        if (drawn.isEmpty()) {
            drawn << last;
        }
    }
    result.drawn = drawn;

    // The top of the first drawn row is the origin of the picture; what is painted below is moved
    // up by it.
    const QRect r0 = rowContentRect(drawn.first());
    int width = r0.width();
    int height = std::min(capacity, span) * r0.height();
    // The scroll offset brings the pointer into the same coordinates as rowContentRect.
    const QPoint pointer = point + QPoint(horizontalOffset(), verticalOffset());

    QFont font = QToolTip::font();
    font.setPixelSize(13);
    const QString count = QString::number(rows.size());
    const QRect textBounds = QFontMetrics(font).boundingRect(QRect(0, 0, 50, 10), Qt::AlignLeft | Qt::AlignTop, count);
    // The badge's place counts from the picture's bottom edge up, at the lower right of the pointer.
    const int badgeX = pointer.x() + 15;
    // This puts the badge's top 15 below the pointer. With the first row at 0, a height of 200 and
    // the pointer at y 40, badgeY is 110 and the top is 200 - 110 - 35 = 55.
    int badgeY = r0.y() + height - pointer.y() - 50;
    // Near the lower edge the badge would stick out, so the picture grows instead: with a height
    // of 40 and the pointer at 30, badgeY is -40, the height becomes 80 and the badge still starts
    // at 45.
    if (badgeY < 0) {
        height += -badgeY;
        badgeY = 0;
    }
    if (badgeX > width - kBadgeSide) {
        width = badgeX + kBadgeSide;
    }

    const qreal ratio = devicePixelRatioF();
    // The pixmap holds ratio times as many pixels, while setting its ratio lets the painting go on
    // in logical units. The picture thus stays sharp on dense screens.
    QPixmap image(QSize(width, height) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(kDraggedRowOpacity);
    for (const int row : drawn) {
        QWidget* view = m_delegate ? m_delegate->tableViewItemViewOfIndex(this, row) : nullptr;
        // A row for which the delegate has no widget stays transparent.
        if (!view) {
            continue;
        }
        const QRect rect = rowContentRect(row);
        const QPixmap snapshot = view->grab();
        painter.drawPixmap(QRect(rect.x(), rect.y() - r0.y(), rect.width(), rect.height()), snapshot);
    }
    painter.setOpacity(1.0);
    // The number counts all dragged rows, also those left out of the picture.
    if (rows.size() > 1) {
        result.badgeRect = QRect(badgeX, height - badgeY - kBadgeSide, kBadgeSide, kBadgeSide);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(result.badgeRect, dragCountBadge());
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QRect textRect(badgeX + (kBadgeSide - textBounds.width()) / 2,
                             height - (badgeY + 11) - textBounds.height(), textBounds.width(), textBounds.height());
        painter.drawText(textRect, Qt::AlignCenter, count);
    }
    painter.end();
    result.image = image;
    // The pointer keeps its place relative to the rows, so the picture starts out right on top of
    // them.
    result.hotSpot = QPoint(pointer.x() - r0.x(), pointer.y() - r0.y());
    return result;
}

void ConverterTableView::startDrag(Qt::DropActions)
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    auto mime = std::make_unique<QMimeData>();
    // The delegate may refuse the drag. Returning here frees the data, and as no picture was made,
    // the drag flag stays clear.
    if (rows.isEmpty() || !m_delegate || !m_delegate->tableViewWriteRowsWithIndexes(this, rows, *mime)) {
        return;
    }
    const DragImage picture = dragImageForRowsWithIndexes(rows, viewport()->mapFromGlobal(QCursor::pos()));
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(mime.release());
    drag->setPixmap(picture.image);
    drag->setHotSpot(picture.hotSpot);
    // Shown wherever no target accepts the drop, as a sign that letting go there may remove the
    // rows.
    drag->setDragCursor(disappearingItemCursor(), Qt::IgnoreAction);
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // exec returns only when the drag is over. The position is taken at once, since the pointer
    // may have moved by the time the queued call runs.
    const QPoint end = QCursor::pos();
    // What the end asks for (a confirmation, removing rows) runs once the drag's handling is over.
    QMetaObject::invokeMethod(
        this, [this, end, result] { draggedImageEndedAt(end, result); }, Qt::QueuedConnection);
}

bool ConverterTableView::isOutsideDragArea(const QPoint& globalPosition) const
{
    // Only the viewport counts as inside; headers and scroll bars are outside.
    return !viewport()->rect().contains(viewport()->mapFromGlobal(globalPosition));
}

void ConverterTableView::draggedImageEndedAt(const QPoint& globalPosition, Qt::DropAction)
{
    // The place of the release decides, together with shouldPostDeleteNotification, and the drop
    // action is not consulted. This view removes no rows itself; it only posts the notification.
    if (!isOutsideDragArea(globalPosition) || !shouldPostDeleteNotification()) {
        return;
    }
    showDisappearingItemEffect(globalPosition);
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification, NotificationCenter::objectRef(this));
}

// ---- drops

bool ConverterTableView::judgeDrop(QDropEvent* event)
{
    const int row = dropRowAtPoint(event->position().toPoint());
    const Qt::DropAction action =
        m_delegate && event->mimeData()
            ? m_delegate->tableViewValidateDrop(this, *event->mimeData(), event->source(), row)
            : Qt::IgnoreAction;
    // The delegate's action must also be one the drag's source offers. Otherwise the drop is
    // refused and the line disappears.
    if (action == Qt::IgnoreAction || !(event->possibleActions() & action)) {
        event->ignore();
        setDropIndicatorRow(-1);
        return false;
    }
    event->setDropAction(action);
    event->accept();
    // The line shows only for dragged media list rows, whose place matters; other accepted data
    // gets no line.
    setDropIndicatorRow(event->mimeData()->hasFormat(kMediaListDragType) ? row : -1);
    return true;
}

void ConverterTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (judgeDrop(event)) {
        // The inherited dragEnterEvent is not called, so the state is set here; leaving and
        // dropping set it back.
        setState(DraggingState);
    }
}

void ConverterTableView::dragMoveEvent(QDragMoveEvent* event)
{
    // The inherited handling scrolls near the edges; what the drop does is the delegate's answer.
    QTableView::dragMoveEvent(event);
    // Comes after the inherited handling, so that the delegate's answer replaces the one the base
    // class gave the event.
    judgeDrop(event);
}

void ConverterTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    stopAutoScroll();
    setState(NoState);
    setDropIndicatorRow(-1);
    event->accept();
}

void ConverterTableView::dropEvent(QDropEvent* event)
{
    // The inherited dropEvent is not called, so its tidying up is done here, before the delegate
    // runs and may change the rows.
    stopAutoScroll();
    setState(NoState);
    setDropIndicatorRow(-1);
    const int row = dropRowAtPoint(event->position().toPoint());
    const Qt::DropAction action =
        m_delegate && event->mimeData()
            ? m_delegate->tableViewValidateDrop(this, *event->mimeData(), event->source(), row)
            : Qt::IgnoreAction;
    // The delegate is asked afresh for the final point, and the drop succeeds only if it also
    // carries it out. An action other than IgnoreAction implies that the delegate is set.
    if (action != Qt::IgnoreAction && m_delegate->tableViewAcceptDrop(this, *event->mimeData(), event->source(), row)) {
        event->setDropAction(action);
        event->accept();
        return;
    }
    event->ignore();
}

void ConverterTableView::setDropIndicatorRow(int row)
{
    // Called at each drag move, so the viewport is repainted only when the line really changes
    // place.
    if (row != m_dropIndicatorRow) {
        m_dropIndicatorRow = row;
        viewport()->update();
    }
}

void ConverterTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (m_dropIndicatorRow < 0 || !model()) {
        return;
    }
    const int rows = model()->rowCount();
    // The line lies on the top edge of the row it precedes, on the bottom edge of the last row
    // when the place is the end, and at 0 in an empty table.
    int y = 0;
    if (m_dropIndicatorRow < rows) {
        y = rowViewportPosition(m_dropIndicatorRow);
    } else if (rows > 0) {
        y = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    }
    QPainter painter(viewport());
    // Two pixels across the border between the rows; the max keeps both visible at the very top.
    painter.fillRect(QRect(0, std::max(0, y - 1), viewport()->width(), 2), palette().color(QPalette::Highlight));
}

// ---- our art

QPixmap ConverterTableView::disappearingItemPicture()
{
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The box stays clear of the pixmap's edges, leaving room for the pen's width.
    drawPuff(painter, QRectF(2, 6, 44, 36));
    return picture;
}

QPixmap ConverterTableView::disappearingItemCursor()
{
    QPixmap cursor(32, 32);
    cursor.fill(Qt::transparent);
    QPainter painter(&cursor);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrow, its tip at the hot spot (0, 0), and a puff at its lower right.
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {11, 19}, {8, 12}, {13, 12}};
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow, int(std::size(arrow)));
    drawPuff(painter, QRectF(13, 15, 18, 15));
    return cursor;
}

void ConverterTableView::showDisappearingItemEffect(const QPoint& globalPosition)
{
    auto* effect = new DisappearingItemEffect;
    // Centres the cloud on the point where the rows were let go.
    effect->move(globalPosition - QPoint(effect->width() / 2, effect->height() / 2));
    effect->show();
}
