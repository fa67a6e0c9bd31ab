#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QTableView>

#include <cstdint>

class CustomTableViewDelegate;
#include <QMenu>
class QVCustomTableHeaderView;
class QVCustomTableViewDelegate;

// The application's table over the caller's model, with delegate cells. It paints the selection
// fill itself (rows, under the cells' contents) and a 10-point now-playing bar after it, an image
// for the empty list, a slice-drawn drop highlight and its own drag pictures; it tracks the row
// under the mouse for hover looks, applies its right-click rule before the context menu, toggles
// rows through a TableViewCheckCell column, consumes every key but the two delete keys, and reports
// to its second delegate. The header is a QVCustomTableHeaderView, 32 points high, with a
// CustomerCornerView above the vertical scroller. GUI thread.
class QVCustomTableView : public QTableView {
    Q_OBJECT
public:
    explicit QVCustomTableView(QWidget* parent = nullptr);
    ~QVCustomTableView() override;

    // Not owned.
    CustomTableViewDelegate* extenalDelegate() const { return m_extenalDelegate; }
    void setExtenalDelegate(CustomTableViewDelegate* delegate) { m_extenalDelegate = delegate; }
    // The ordinary delegate; not owned. Reset it before it goes away.
    QVCustomTableViewDelegate* tableDelegate() const { return m_tableDelegate; }
    void setTableDelegate(QVCustomTableViewDelegate* delegate);

    ThemeColor highLightCellColor() const { return m_highLightCellColor; }
    void setHighLightCellColor(const ThemeColor& color);
    QColor playItemColor() const { return m_playItemColor; }
    void setPlayItemColor(const QColor& color);
    int64_t playIndex() const { return m_playIndex; }
    // Redraws the whole table.
    void setPlayIndex(int64_t index);
    QImage emptyRowImage() const { return m_emptyRowImage; }
    void setEmptyRowImage(const QImage& image);
    // The row under the mouse; -1 when none.
    int32_t mouseOverRow() const { return m_mouseOverRow; }

    // The context menu opened by a right click on a row; not owned.
    QMenu* tableMenu() const { return m_menu; }
    void setTableMenu(QMenu* menu) { m_menu = menu; }

    // Header set-up; each does nothing unless the header is a QVCustomTableHeaderView. The line
    // and background settings also go to the corner view.
    void setHeaderNeedDrawDivider(bool draw);
    void setHeaderDividerColor(const QColor& color);
    void setHeaderTextColor(const QColor& color);
    void setHeaderTextMarginLeft(uint64_t margin);
    void setHeaderNeedDrawTopLine(bool draw);
    void setHeaderTopLineColor(const QColor& color);
    void setHeaderNeedDrawBottomLine(bool draw);
    void setHeaderBottomLineColor(const QColor& color);
    void setHeaderBackgroundColor(const QColor& color);
    void setHeaderViewHeight(int32_t height);
    QVCustomTableHeaderView* customHeader() const;

    // The row's view (from the second delegate's item-view source) as a picture of the row's size
    // with a grey 2-point frame; null for a row outside the model or without a view.
    QImage imageForRow(int32_t row) const;
    // The drag picture of the rows (ascending): one row gives imageForRow of the selected row when
    // the delegate gives item views; several give the delegate's picture at 80 % with a count badge
    // at its far corner; otherwise null (the default picture is used).
    QImage dragImageForRowsWithIndexes(const QList<int>& rows) const;
    // The count badge laid on multi-row drag pictures.
    static QImage countBadgeImage(int count);

    // The drop highlight over a row (or the visible area for a negative row).
    void drawDropHighlightOnRow(QPainter& painter, int row, const QColor& color) const;
    // The row shown as the drop target; -2 for none, -1 for the whole table. The table sets it
    // during a drag; the setter shows the look without one.
    void setDropHighlightRow(int row);

    QList<int> selectedRowIndexes() const;

signals:
    // Right click on the single selected row: lets the delegate refresh as after a selection change.
    void selectionDidChange(QVCustomTableView* table);

protected:
    // Row decorations of the subclasses, before and after the row's cells are drawn (viewport
    // coordinates).
    virtual void drawRowBackground(QPainter& painter, int row, const QRect& rowRect);
    virtual void drawRowForeground(QPainter& painter, int row, const QRect& rowRect);
    // A row has content when some column's cell has a display value.
    bool rowHasContent(int row) const;
    QRect rowRect(int row) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateTrackingAreas();
    void applyRightClickRule(int row);
    void handleLeftPress(QMouseEvent* event);
    void redrawRow(int row);
    void selectOnly(const QList<int>& rows);

    CustomTableViewDelegate* m_extenalDelegate = nullptr;
    QVCustomTableViewDelegate* m_tableDelegate = nullptr;
    ThemeColor m_highLightCellColor;
    QColor m_playItemColor;
    int64_t m_playIndex = -1;
    QImage m_emptyRowImage;
    int32_t m_mouseOverRow = -1;
    int32_t m_lastOverRow = -1;
    bool m_mouseOverView = false;
    bool m_tracking = false;
    int m_dropRow = -2;
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_cornerView;
};
