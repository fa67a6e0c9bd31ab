#pragma once

#include <QList>

class PhotoImageObject;
class VazIzuveImageBrowserView;

// What the GIF maker's photo browser asks of its list. Called on the GUI thread; not owned.
class VazIzuveImageBrowserDataSource {
public:
    virtual ~VazIzuveImageBrowserDataSource() = default;
    virtual int numberOfItemsInImageBrowser(VazIzuveImageBrowserView* browser) = 0;
    virtual const PhotoImageObject* imageBrowserItemAtIndex(VazIzuveImageBrowserView* browser, int index) = 0;
    virtual void imageBrowserRemoveItemsAtIndexes(VazIzuveImageBrowserView* browser, const QList<int>& indexes) = 0;
    // Moves the entries at `indexes` so that they stand before the entry that was at `destination`
    // (the count: at the end), in their former order. Answers whether the list changed.
    virtual bool imageBrowserMoveItemsAtIndexes(VazIzuveImageBrowserView* browser, const QList<int>& indexes,
                                                int destination) = 0;
};
