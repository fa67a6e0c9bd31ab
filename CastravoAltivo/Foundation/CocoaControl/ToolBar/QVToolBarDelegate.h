#pragma once

class QVToolBar;
class QVToolBarItem;

// Asked by a QVToolBar on the GUI thread before a click selects an item.
class QVToolBarDelegate {
public:
    virtual ~QVToolBarDelegate() = default;
    // NO keeps the current selection and stops the click.
    virtual bool toolBarShouldSelectItem(QVToolBar* bar, QVToolBarItem* item)
    {
        (void)bar;
        (void)item;
        return true;
    }
};
