#pragma once

class FSTabView;
class FSTabViewItem;

// The listener of a tab strip. GUI thread; every call has a default (select, nothing).
class FSTabViewDelegate {
public:
    virtual ~FSTabViewDelegate() = default;
    virtual bool tabviewShouldSelectItem(FSTabView*, FSTabViewItem*) { return true; }
    virtual void tabviewWillSelectItem(FSTabView*, FSTabViewItem*) {}
    virtual void tabviewDidSelectItem(FSTabView*, FSTabViewItem*) {}
};
