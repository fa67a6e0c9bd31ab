#pragma once

#include <QListView>
#include <QPoint>

class QAbstractListModel;
class VazIzuveImageBrowserCell;
class VazIzuveImageBrowserDataSource;

// The GIF maker's photo strip: an icon-mode list of frame pictures on `backgroundColor`, several
// selectable, reordered by dragging inside the strip, a photo removed by a click on the delete badge
// of a selected cell. Its data source is the photos tab. GUI thread.
class VazIzuveImageBrowserView : public QListView {
    Q_OBJECT
public:
    static constexpr int kCellSpacing = 16;

    explicit VazIzuveImageBrowserView(QWidget* parent = nullptr);
    ~VazIzuveImageBrowserView() override;

    void setDataSource(VazIzuveImageBrowserDataSource* dataSource) { m_dataSource = dataSource; }
    // Re-reads the list from the data source.
    void reloadData();
    // The indexes selected, ascending.
    QList<int> selectedRows() const;
    // Where a drop at `point` (viewport coordinates) puts the moved photos: before the photo
    // under it, after it when in its right half, at the end past the last.
    int dropIndexAt(const QPoint& point) const;
    // The rectangle of the cell of `row`, viewport coordinates.
    QRect cellRect(int row) const { return visualRect(model()->index(row, 0)); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Model;
    Model* m_model = nullptr;
    VazIzuveImageBrowserCell* m_cell = nullptr;
    VazIzuveImageBrowserDataSource* m_dataSource = nullptr;
    QPoint m_pressPoint;
    int m_pressRow = -1;
    bool m_dragging = false;
    int m_dropIndex = -1; // while dragging: where the insertion mark is drawn
};
