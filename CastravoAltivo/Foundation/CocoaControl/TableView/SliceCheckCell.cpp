/*
 * Draws a check box from one of two named slices and flips the item's check state on a click. The
 * state lives in the model: paint reads it, editorEvent writes its opposite back, and the cell
 * itself keeps just the slice names and the hidden flag. Hiding stops both the drawing and the
 * clicks.
 */
#include "Foundation/CocoaControl/TableView/SliceCheckCell.h"

#include "Foundation/UIManager/UIManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SliceCheckCell::SliceCheckCell(const QString& onSlice, const QString& offSlice, QObject* parent)
    : QStyledItemDelegate(parent), m_onSlice(onSlice), m_offSlice(offSlice)
{
}

uint SliceCheckCell::hitTestForPoint(const QPointF& point, const QRectF& cellFrame) const
{
    // Points on the frame's edge count as inside.
    return cellFrame.contains(point) ? kHitTrackableArea | kHitCheckBox : 0;
}

void SliceCheckCell::drawCell(QPainter& painter, const QRectF& frame, Qt::CheckState state, bool enabled) const
{
    if (m_hidden) {
        return;
    }
    const QImage image = UIManager::sliceNamedInMain(state != Qt::Unchecked ? m_onSlice : m_offSlice);
    if (image.isNull()) {
        return;
    }
    const QSizeF size = image.deviceIndependentSize();
    // Truncating keeps the slice on whole points relative to the frame: a cell 25 wide and a slice
    // 16 wide give 4, not 4.5.
    const QPointF origin(frame.x() + std::trunc((frame.width() - size.width()) / 2),
                         frame.y() + std::trunc((frame.height() - size.height()) / 2));
    painter.save();
    painter.setOpacity(enabled ? 1.0 : 0.5);
    painter.drawImage(QRectF(origin, size), image);
    painter.restore();
}

void SliceCheckCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An item without a check state reads as 0, which is unchecked.
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    const bool enabled = (option.state & QStyle::State_Enabled) && (index.flags() & Qt::ItemIsEnabled);
    drawCell(*painter, option.rect, state, enabled);
}

bool SliceCheckCell::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // Returning false leaves the event to the view's own handling.
    if (event->type() != QEvent::MouseButtonRelease || m_hidden) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::ItemFlags flags = index.flags();
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()) ||
        !(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled)) {
        return false;
    }
    const auto state = static_cast<Qt::CheckState>(index.data(Qt::CheckStateRole).toInt());
    // A mixed state goes to unchecked, like a checked one. The model's answer is returned, so a
    // refused change counts as not handled.
    return model->setData(index, int(state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}
