#pragma once

#include <QList>
#include <QScrollArea>
#include <QSet>

#include <memory>

class ICCollectionViewDelegate;
class ICCollectionViewItem;
class IM_ImageItemCtrl;

// The picture grid: one cell per picture, laid out in rows that fill the width, with a
// selection (click, Ctrl-click for more), a context-menu request and a double-click request sent
// to its delegate. GUI thread.
class ICCollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit ICCollectionView(QWidget* parent = nullptr);

    void setDelegate(ICCollectionViewDelegate* delegate) { m_delegate = delegate; }
    ICCollectionViewDelegate* delegate() const { return m_delegate; }
    // Rebuilds the cells for `items`, keeping the selection of pictures still present.
    void setContent(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items);
    const QList<std::shared_ptr<IM_ImageItemCtrl>>& content() const { return m_items; }
    void reloadData();
    void reloadItemAtIndex(int index);
    QList<int> selectionIndexes() const;
    void setSelectionIndexes(const QList<int>& indexes);
    ICCollectionViewItem* itemAtIndex(int index) const;
    int indexOfCell(const ICCollectionViewItem* cell) const;

    // From the cells.
    void cellPressed(ICCollectionViewItem* cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                     const QPoint& location);
    void cellDoubleClicked(ICCollectionViewItem* cell);
    void cellSentCommand(ICCollectionViewItem* cell, int command);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCells();

    ICCollectionViewDelegate* m_delegate = nullptr;
    QList<std::shared_ptr<IM_ImageItemCtrl>> m_items;
    QList<ICCollectionViewItem*> m_cells;
    QWidget* m_canvas = nullptr;
};
