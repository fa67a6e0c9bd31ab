#pragma once

#include "Foundation/CocoaControl/TableView/NSTableViewExt.h"

#include <QList>
#include <QRectF>

class QPainter;

// Fills `rect` with the theme's separator colour.
void DrawSeparatorInRect(QPainter& painter, const QRectF& rect);

// Answered by a cell widget that changes with the pointer over its row.
class MouseInsideAware {
public:
    virtual ~MouseInsideAware() = default;
    virtual void setMouseInside(bool inside) = 0;
};

// A table whose rows highlight under the pointer and which draws separator lines in the empty
// area below its last row. The row under the pointer is told to its cell widgets. GUI thread.
class HoverTableView : public NSTableViewExt {
    Q_OBJECT
public:
    explicit HoverTableView(QWidget* parent = nullptr);

    // The bottom of the last row, 0 without rows (viewport coordinates).
    double yPositionPastLastRow() const;
    // Separators from one row height past `yPast` while above `boundsHeight`.
    static QList<QRectF> emptyAreaSeparators(double yPast, double rowHeight, double boundsHeight, double width);

    int hoveredRow() const { return m_hoveredRow; }
    // The row under the pointer, -1 for none: repaints both rows and tells their cell widgets.
    void setHoveredRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void tellRow(int row, bool inside);
    void watchCellWidgets();

    int m_hoveredRow = -1;
};
