#pragma once

#include "Foundation/CocoaControl/TableView/CustomTableViewDelegate.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableViewDelegate.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

class DeviceMediaPreviewDelegate;
class MGCheckButton;
class QAbstractTableModel;
class QPushButton;
class QVCustomTableView;
class QVMediaNode;
class QWidget;

// The device media window's list: one row per media node with its check box, picture, name,
// duration, size and date. The rows' selection is the nodes' `isSelected`; the select-all box
// follows it (on when every row is selected, off when none is, a partial selection leaves it);
// a header click sorts by that column and keeps the same nodes selected. A 42 x 42 play button
// shows over the picture cell under the mouse. Missing thumbnails of device media are fetched on a
// worker, which reloads the table after rows 0, 5, 10, ... and the last.
//
// GUI thread, except the thumbnail walk. The node array is stored and read under the
// controller's mutex; the walk holds its own copy and stops when a newer array comes.
class DeviceMediaTableViewCtrl : public QObject,
                                 public CustomTableViewDelegate,
                                 public QVCustomTableViewDelegate,
                                 public QVCustomTableViewMouseEnterDelegate {
    Q_OBJECT
public:
    using NodeList = QList<std::shared_ptr<QVMediaNode>>;

    enum Column { ColumnState, ColumnImage, ColumnName, ColumnTime, ColumnSize, ColumnDateModify, ColumnCount };
    // "state", "image", "name", "time", "size", "dateModify".
    static const QStringList& columnIdentifiers();
    static constexpr int kPlayButtonSide = 42;
    static constexpr int kHeaderHeight = 26;
    static constexpr int kRowHeight = 80;
    static constexpr int kImageSide = 70;
    // The thumbnail asked of the device, and the square kept of it.
    static constexpr int kDownloadSide = 200;
    static constexpr int kThumbnailSide = 110;
    // Every fifth row (and the last) reloads the table during the walk.
    static constexpr int kReloadEvery = 5;

    explicit DeviceMediaTableViewCtrl(QObject* parent = nullptr);
    ~DeviceMediaTableViewCtrl() override;

    // Built on first use.
    QWidget* view();
    QVCustomTableView* tableView();
    MGCheckButton* selectAllButton();
    QPushButton* playButton();

    // Not owned.
    void setDelegate(DeviceMediaPreviewDelegate* delegate) { m_delegate = delegate; }
    DeviceMediaPreviewDelegate* delegate() const { return m_delegate; }

    // The same array again changes nothing; another one is shown and its thumbnails fetched.
    void reloadDataWithItems(const NodeList& items);
    NodeList mediaTracks() const;
    void theme();
    // The select-all box's action: on selects every row, off none; mixed does nothing.
    void selectAll();
    // Sorts the rows by one column (the state and picture columns do not sort), keeping the
    // selected nodes selected and the first of them in sight.
    void sortByColumn(int column, Qt::SortOrder order);
    // The rows after which the latest walk reloaded the table (tests watch the rule).
    QList<int> thumbnailReloadRows() const;
    // True while a thumbnail walk runs.
    bool isFetchingThumbnails() const { return m_walks.load() > 0; }
    int rowUnderMouse() const { return m_rowUnderMouse; }

    // The date as the list writes it: the locale's short date with the year in full, no time.
    static QString dateText(const QDateTime& date);

    // CustomTableViewDelegate
    void tableViewDoubleClickRow(QVCustomTableView* table, int row) override;
    // QVCustomTableViewMouseEnterDelegate
    void tableViewMouseEnterAtRow(QVCustomTableView* table, int row) override;
    void tableViewMouseExist(QVCustomTableView* table, QEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;

    void buildView();
    void resetModel();
    void tableSelectionChanged();
    void mouseMovedTo(const QPoint& viewportPoint);
    void hidePlayButton();
    void clickPlayButton();
    void placeSelectAllBox();
    void downloadThumnail(const NodeList& nodes, uint64_t generation);
    void selectRows(const QList<int>& rows);

    mutable QMutex m_mutex; // guards m_mediaTracks and m_reloadRows
    NodeList m_mediaTracks;
    QList<int> m_reloadRows;
    bool m_hasItems = false;
    std::shared_ptr<std::atomic<uint64_t>> m_generation;
    std::atomic<int> m_walks{0};

    QPointer<QWidget> m_view;
    QVCustomTableView* m_tableView = nullptr;
    Model* m_model = nullptr;
    MGCheckButton* m_selectAll = nullptr;
    QPushButton* m_playButton = nullptr;
    int m_rowUnderMouse = -1;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_applyingSelection = false;
    DeviceMediaPreviewDelegate* m_delegate = nullptr;
};
