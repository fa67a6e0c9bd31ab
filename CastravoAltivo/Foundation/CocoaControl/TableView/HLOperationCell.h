#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// A column cell that is a slice button: its current slice (normal, hover, pressed, disabled) of
// sheet `imageName`, 5 points from the cell's left edge and centred in height. A press on the
// slice arms it; the release then sends `clicked` wherever it happens. Hidden until a caller shows
// it. GUI thread.
class HLOperationCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HLOperationCell(QObject* parent = nullptr);

    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalSliceName() const { return m_normalSliceName; }
    void setNormalSliceName(const QString& name) { m_normalSliceName = name; }
    QString hoverSliceName() const { return m_hoverSliceName; }
    void setHoverSliceName(const QString& name) { m_hoverSliceName = name; }
    QString downSliceName() const { return m_downSliceName; }
    void setDownSliceName(const QString& name) { m_downSliceName = name; }
    QString disableSliceName() const { return m_disableSliceName; }
    void setDisableSliceName(const QString& name) { m_disableSliceName = name; }
    bool isHidden() const { return m_hidden; }
    // Redraws the view it is used in.
    void setHidden(bool hidden);
    bool mouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    bool mouseDown() const { return m_mouseDown; }

    QString currentSliceName(bool enabled) const;
    // Where the slice lies in a cell frame.
    QRectF imageRectForBounds(const QRectF& frame) const;
    void drawCell(QPainter& painter, const QRectF& frame, bool enabled) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void clicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_imageName;
    QString m_normalSliceName;
    QString m_hoverSliceName;
    QString m_downSliceName;
    QString m_disableSliceName;
    bool m_hidden = true;
    bool m_mouseOver = false;
    bool m_mouseDown = false;
    QPersistentModelIndex m_pressedIndex;
    QPointer<QWidget> m_trackedViewport;
};
