#pragma once

#include <QImage>
#include <QList>
#include <QListView>
#include <QMenu>
#include <QPointer>

#include <memory>

class DeviceImageBrowserViewDelegate;
class QAbstractListModel;
class QVMediaNode;

// The device thumbnail grid: the nodes as 110 x 110 titled cells, 15 points apart, in rows that
// wrap with the width. The cell under the mouse shows the play mark; a click in a playable cell's
// play rectangle asks the delegate to play it; a right click selects by the usual rule and opens
// the view's menu. An empty grid shows its empty-state picture centred. GUI thread.
class DeviceImageBrowserView : public QListView {
    Q_OBJECT
public:
    static constexpr int kSpacing = 15;
    static constexpr int kPlaySide = 40;
    static constexpr int kPlayOffset = 40;

    explicit DeviceImageBrowserView(QWidget* parent = nullptr);
    ~DeviceImageBrowserView() override;

    void setNodes(const QList<std::shared_ptr<QVMediaNode>>& nodes);
    std::shared_ptr<QVMediaNode> nodeAt(int row) const;
    int count() const { return int(m_nodes.size()); }
    // Redraws every cell.
    void refresh();

    // Not owned.
    void setTgDelegate(DeviceImageBrowserViewDelegate* delegate) { m_tgDelegate = delegate; }
    QImage emptyImage() const { return m_emptyImage; }
    void setEmptyImage(const QImage& image);
    // The row whose cell shows the play mark; -1 for none.
    int hoveredRow() const { return m_hoveredRow; }
    // Not owned; null for no menu.
    void setBrowserMenu(QMenu* menu) { m_menu = menu; }
    // The play rectangle of a cell (the cell's lower left moved 40 right and 40 up, 40 x 40).
    static QRect playRect(const QRect& cell);
    void theme();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Model;
    void setHoveredRow(int row);

    Model* m_model = nullptr;
    QList<std::shared_ptr<QVMediaNode>> m_nodes;
    QImage m_emptyImage;
    int m_hoveredRow = -1;
    DeviceImageBrowserViewDelegate* m_tgDelegate = nullptr;
    QPointer<QMenu> m_menu;
};
