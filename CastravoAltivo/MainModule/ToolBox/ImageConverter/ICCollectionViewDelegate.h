#pragma once

#include <QPoint>

#include <memory>

class ICCollectionView;
class ICCollectionViewItem;

// Listener of the picture grid; GUI thread.
class ICCollectionViewDelegate {
public:
    virtual ~ICCollectionViewDelegate() = default;
    // Commands of a cell: 0 delete, 1 size and quality, 2 crop, 3 effect, 4 its check box changed.
    virtual void collectionViewDidSendCommand(ICCollectionView* /*grid*/, int /*command*/,
                                              ICCollectionViewItem* /*cell*/)
    {
    }
    virtual void collectionViewRightClick(ICCollectionView* /*grid*/, int /*index*/, const QPoint& /*location*/) {}
    virtual void collectionViewDoubleClickAtIndex(ICCollectionView* /*grid*/, int /*index*/) {}
};
