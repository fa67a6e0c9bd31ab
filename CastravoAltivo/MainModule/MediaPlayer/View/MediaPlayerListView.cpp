/*
 * Lays out a pop-up list's rows, paints them and turns pointer positions back into row indexes.
 * reloadData asks the data source for every title and stores one frame per row; painting, hovering
 * and clicking all read those stored frames, so a change in the source shows only after another
 * reloadData. Clicks go to the delegate, while the selected index comes from outside.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListViewDataSource.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Used for measuring; paintEvent sets the same 14-pixel size itself, and the two must agree or
// titles no longer fit their frames.
QFont rowFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

MediaPlayerListView::MediaPlayerListView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held and rows would not light up under
    // a bare pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(40, 20);
}

void MediaPlayerListView::setDataSource(MediaPlayerListViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void MediaPlayerListView::setSelectedItemIndex(int index)
{
    m_selectedItemIndex = index;
}

void MediaPlayerListView::reloadData()
{
    m_listItems.clear();
    // The old hover index may point at another row, or none, in the new list.
    m_focusItem = -1;
    const int rows = m_dataSource ? m_dataSource->numberOfRowsInListView(this) : 0;
    const QFontMetricsF metrics(rowFont());
    double y = 10.0;
    double widest = 0.0;
    for (int i = 0; i < rows; ++i) {
        const QString title = m_dataSource->listViewObjectValueForRow(this, i);
        // The 32 is the text's indent in paintEvent, which leaves room for the dot: a title 80.3
        // wide gives 81 + 32 = 113.
        const double width = std::ceil(metrics.horizontalAdvance(title)) + 32.0;
        const double height = title == MediaPlayerListViewItem::kSeparatorTitle ? kSeparatorHeight : kRowHeight;
        m_listItems << MediaPlayerListViewItem::listItemWithTitle(title, QRectF(20, y, width, height));
        y += height;
        widest = std::max(widest, width);
    }
    // Rows start at y = 10 and leave 10 below: two plain rows end at 10 + 66 = 76, so the height
    // is 76 - 10 + 20 = 86.
    m_frameSize = rows > 0 ? QSizeF(widest + 40.0, y - 10.0 + 20.0) : QSizeF(40, 20);
    resize(int(std::ceil(m_frameSize.width())), int(std::ceil(m_frameSize.height())));
    update();
}

int MediaPlayerListView::rowAtClickPoint(const QPointF& point) const
{
    for (int i = 0; i < m_listItems.size(); ++i) {
        const MediaPlayerListViewItem& item = m_listItems.at(i);
        if (item.isSeparator()) {
            continue;
        }
        // The frame width less 40 is the widest row's width, so a short title can be clicked as
        // far right as the longest one.
        const QRectF hit(item.frame.x(), item.frame.y(), m_frameSize.width() - 40.0, item.frame.height());
        if (hit.contains(point)) {
            return i;
        }
    }
    return -1;
}

void MediaPlayerListView::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAtClickPoint(event->position());
    if (row >= 0 && m_delegate) {
        m_delegate->listViewItemDidClicked(this, row);
    }
}

void MediaPlayerListView::mouseMoveEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_listItems.size(); ++i) {
        const QRectF& frame = m_listItems.at(i).frame;
        // Unlike the click test, this one reaches the widget's right edge and also accepts
        // separators, which paintEvent draws the same either way. Over the top or bottom margin
        // the last row stays in focus.
        if (QRectF(frame.x(), frame.y(), m_frameSize.width(), frame.height()).contains(event->position())) {
            m_focusItem = i;
            update();
            return;
        }
    }
}

void MediaPlayerListView::leaveEvent(QEvent*)
{
    if (m_focusItem >= 0 && m_focusItem < m_listItems.size()) {
        // Rounds outwards, so frames lying on half pixels after a 16.5-high separator are
        // repainted whole.
        const QRect area = m_listItems.at(m_focusItem).frame.toAlignedRect();
        m_focusItem = -1;
        update(area);
    }
    m_focusItem = -1;
}

void MediaPlayerListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.8);
    const QRectF bounds(0, 0, m_frameSize.width(), m_frameSize.height());
    const QRectF box(bounds.x(), bounds.y(), bounds.width() - 10.0, bounds.height());
    QPainterPath path;
    // The half-pixel inset centres the 1-wide outline on pixels, which keeps it sharp.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(path, QColor(97, 97, 97));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(path);
    // No border along the bottom edge.
    painter.fillRect(QRectF(box.x() + 1, bounds.height() - 2, bounds.width() - 11, 2), QColor(97, 97, 97));

    const QColor highlight = ThemeColor::orangeLineHighliteColor();
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    for (int i = 0; i < m_listItems.size(); ++i) {
        const MediaPlayerListViewItem& item = m_listItems.at(i);
        const QRectF& frame = item.frame;
        if (item.isSeparator()) {
            painter.fillRect(QRectF(20, frame.y(), width() - 40.0, 1), QColor(104, 104, 104));
            continue;
        }
        const bool selected = i == m_selectedItemIndex;
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(highlight);
            // In a 33-high row the dot sits 11.5 down and spans 11 to 21 from the frame's left,
            // clear of the text at 32.
            painter.drawEllipse(QRectF(frame.x() + 11, frame.y() + (frame.height() - 10) / 2.0, 10, 10));
        }
        painter.setPen(selected || i == m_focusItem ? highlight : QColor(Qt::white));
        painter.drawText(QRectF(frame.x() + 32, frame.y(), frame.width(), frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, item.title);
    }
}
