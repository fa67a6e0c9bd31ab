#pragma once

#include "Menvoy/CMMenu.h"

#include <QList>
#include <QPointer>
#include <QTableView>

#include <memory>

class DownloadTableViewDataSource;
class DownloadTableViewMouseListener;
class QStandardItemModel;

// The table of the media lists (downloading and finished downloads, converted files, transfers):
// one column whose rows show the widgets of the list's row controllers, handed over by the data
// source, and no selection look of its own (the rows draw their state). A right click opens
// `cmMenu` by the rule of cmMenuForEvent, else the table's own context menu as its policy says.
// Backspace and Delete post "DeleteNotification", Space posts "SpaceDownNotification" (object:
// NotificationCenter::objectRef of the table), the up and down arrows move the single selection;
// no other key does anything, and none acts while a modal window other than the table's own runs
// or the table's window shows a window-modal one. The mouse entering, moving over and leaving the
// table goes to the mouse listener. GUI thread.
class DownloadTableView : public QTableView {
    Q_OBJECT
public:
    explicit DownloadTableView(QWidget* parent = nullptr);
    // Takes the row widgets out first: they belong to their controllers.
    ~DownloadTableView() override;

    // Not owned; reset it before it goes away.
    DownloadTableViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(DownloadTableViewDataSource* source) { m_dataSource = source; }
    // Not owned, with the same rule.
    DownloadTableViewMouseListener* mouseListener() const { return m_mouseListener; }
    void setMouseListener(DownloadTableViewMouseListener* listener);

    // Asks the data source again for the rows, their heights and widgets. Rows that remain keep
    // their selection; a widget no longer shown is taken out of the table (hidden, without a
    // parent), never deleted.
    void reloadData();
    int numberOfRows() const;
    // The widget shown in `row`; null for an empty row or a row outside the table.
    QWidget* viewAtRow(int row) const;

    // The current row when it is selected, else the last selected row; -1 without a selection.
    int selectedRow() const;
    // Ascending.
    QList<int> selectedRowIndexes() const;
    // Selects `rows` only, or adds them with `extend`; the last one becomes the current row. Rows
    // outside the table are left out.
    void selectRowIndexes(const QList<int>& rows, bool extend);
    // The row under a point in viewport coordinates, -1 for none.
    int rowAtPoint(const QPointF& point) const;

    // The context menu; set by the owning list.
    std::shared_ptr<CMMenu> cmMenu() const { return m_cmMenu; }
    void setCmMenu(std::shared_ptr<CMMenu> menu) { m_cmMenu = std::move(menu); }
    // Also open the menu when the table is empty or the click hits no row; off by default.
    bool isShowMenuWithEmptyTable() const { return m_showMenuWithEmptyTable; }
    void setIsShowMenuWithEmptyTable(bool show) { m_showMenuWithEmptyTable = show; }

    // The menu a right click at the event's place opens, or null, and the selection that goes with
    // it: none while the window shows a window-modal dialog; without the empty-table flag none for
    // an empty table or a click on no row. A click on the one selected row keeps it and emits
    // selectionDidChange; a click on a row of a larger selection keeps that selection; any other
    // row becomes the only selected one.
    std::shared_ptr<CMMenu> cmMenuForEvent(const QMouseEvent* event);

signals:
    // After every change of the selection, and when a right click hits the one selected row, so
    // that the list refreshes for it as after a change.
    void selectionDidChange(DownloadTableView* table);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    // An application-modal window other than the table's own is up, or the table's window shows a
    // window-modal one.
    bool isKeyInputBlocked() const;
    bool windowShowsWindowModal() const;
    void moveSelection(int step);
    void layoutRowWidgets();
    void releaseRowWidget(QWidget* widget);
    // The table's own menu, by its context-menu policy, when no themed one opens.
    void openStandardMenu(const QPoint& position);
    void reportMouseMove(const QPointF& globalPosition);

    QStandardItemModel* m_model = nullptr;
    DownloadTableViewDataSource* m_dataSource = nullptr;
    DownloadTableViewMouseListener* m_mouseListener = nullptr;
    QList<QPointer<QWidget>> m_rowWidgets; // by row; null for an empty row
    std::shared_ptr<CMMenu> m_cmMenu;
    bool m_showMenuWithEmptyTable = false;
    bool m_watchingMoves = false;
    QPointF m_lastMovePosition{-1, -1};
};
