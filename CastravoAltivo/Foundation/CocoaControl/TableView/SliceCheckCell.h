#pragma once

#include <QStyledItemDelegate>

// A table column's check box drawn from two slices of "MainSlice": the on slice for a checked or
// mixed state (Qt::CheckStateRole), the off slice otherwise, centred, at half opacity when the
// item or the view is disabled; no title. A hidden cell draws nothing. GUI thread.
class SliceCheckCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What a hit inside the cell answers: the trackable-area flag with the check-box flag.
    static constexpr uint kHitCheckBox = 0x10000;
    static constexpr uint kHitTrackableArea = 4;

    SliceCheckCell(const QString& onSlice, const QString& offSlice, QObject* parent);

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    // 0x10004 when the point lies in the cell's frame, else 0 (no area of the cell).
    uint hitTestForPoint(const QPointF& point, const QRectF& cellFrame) const;

    // The slice drawn for the state, at the given opacity, centred in the frame.
    void drawCell(QPainter& painter, const QRectF& frame, Qt::CheckState state, bool enabled) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A press leaves the view to select the row; the release inside the cell flips a checkable
    // item's state, as a check box does.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QString m_onSlice;
    QString m_offSlice;
    bool m_hidden = false;
};
