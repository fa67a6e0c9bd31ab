#pragma once

#include <QString>

class MediaPlayerListView;

// The rows of a player pop-up list. GUI thread; not owned by the list.
class MediaPlayerListViewDataSource {
public:
    virtual ~MediaPlayerListViewDataSource() = default;
    virtual int numberOfRowsInListView(MediaPlayerListView* list) = 0;
    virtual QString listViewObjectValueForRow(MediaPlayerListView* list, int row) = 0;
};

// Told of a click on a row. GUI thread; not owned by the list.
class MediaPlayerListViewDelegate {
public:
    virtual ~MediaPlayerListViewDelegate() = default;
    virtual void listViewItemDidClicked(MediaPlayerListView* /*list*/, int /*row*/) {}
};
