#pragma once

#include "Menvoy/CMMenuItem.h"

#include <QColor>
#include <QList>
#include <QMenu>
#include <QPointF>
#include <QPointer>

#include <cstdint>
#include <memory>

class CMMenu;

class QWidget;

// The seven colours of a themed menu. The framework has no theme of its own: the application
// fills this from its palette at start and on every theme change (CMMenu::setDefaultAppearance).
struct CMMenuAppearance {
    QColor backgroundColor{255, 255, 255};
    QColor textColor{52, 49, 58};
    QColor textDisableColor{201, 198, 198};
    QColor selectedItemColor{122, 81, 185};
    QColor selectedItemTextColor{254, 255, 255};
    QColor separatorColor{221, 221, 221};
    QColor scrollerColor{69, 66, 67};

    friend bool operator==(const CMMenuAppearance&, const CMMenuAppearance&) = default;
};

// The control that owns a menu hears of every pick before the item's action is sent, so the
// action already sees the owner's new state (a pull-down's new selection). GUI thread.
class CMMenuOwner {
public:
    virtual ~CMMenuOwner() = default;
    virtual void onCMMenuItemPerformAction(CMMenuItem* item) = 0;
};

// Optional questions asked each time the menu opens. GUI thread.
class CMMenuDelegate {
public:
    virtual ~CMMenuDelegate() = default;
    // NO shows the item greyed out; asked for each item before the menu shows.
    virtual bool validateCMMenuItem(CMMenuItem* item)
    {
        (void)item;
        return true;
    }
    virtual void menuWillOpen(CMMenu* menu) { (void)menu; }
};

// A themed pop-up menu over QMenu: an ordered list of shared items, shown on demand. Lookups of
// an absent item answer -1; the `animate` flags are accepted and ignored. The QMenu is rebuilt
// from the items at every pop-up and shown without a nested event loop. GUI thread.
class CMMenu {
public:
    CMMenu();
    ~CMMenu();
    CMMenu(const CMMenu&) = delete;
    CMMenu& operator=(const CMMenu&) = delete;

    // Colours of every menu shown from now on.
    static void setDefaultAppearance(const CMMenuAppearance& appearance);
    static CMMenuAppearance defaultAppearance();

    // Not owned; the owner resets it (setOwner(nullptr)) before it goes away.
    CMMenuOwner* owner() const { return m_owner; }
    void setOwner(CMMenuOwner* owner) { m_owner = owner; }
    // Not owned, with the same rule.
    CMMenuDelegate* delegate() const { return m_delegate; }
    void setDelegate(CMMenuDelegate* delegate) { m_delegate = delegate; }

    void addItem(const std::shared_ptr<CMMenuItem>& item);
    // An index past the end appends; a negative one inserts nothing.
    void insertItem(const std::shared_ptr<CMMenuItem>& item, int64_t index, bool animate = false);
    void removeItem(const CMMenuItem* item, bool animate = false);
    void removeItemAtIndex(int64_t index, bool animate = false);
    void removeAllItems();

    QList<std::shared_ptr<CMMenuItem>> itemArray() const { return m_items; }
    int64_t numberOfItems() const { return m_items.size(); }
    std::shared_ptr<CMMenuItem> itemAtIndex(int64_t index) const;
    std::shared_ptr<CMMenuItem> itemWithTitle(const QString& title) const;
    std::shared_ptr<CMMenuItem> itemWithTag(int64_t tag) const;
    int64_t indexOfItem(const CMMenuItem* item) const;
    int64_t indexOfItemWithTitle(const QString& title) const;
    int64_t indexOfItemWithTag(int64_t tag) const;
    int64_t indexOfItemWithRepresentedObject(const QVariant& object) const;

    qreal minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(qreal width) { m_minimumWidth = width; }

    // Opens the menu with its top-left corner at `location` in `view`'s coordinates (top-left
    // origin); returns at once. Without a view the location is taken as global.
    void popUpContextMenuAtLocation(const QPointF& location, QWidget* view);
    // Closes an open menu without a pick.
    void cancelTracking();
    bool isOpen() const;
    // The menu on screen (or last shown), for callers that drive it; null before the first pop-up.
    QMenu* qmenu() const { return m_menu; }

    // A pick of the item: the owner hears first, then the item's action is sent. Picking from
    // the shown menu comes here; so may callers that choose an item in code.
    void performActionForItem(const std::shared_ptr<CMMenuItem>& item);

private:
    QMenu* buildMenu();

    QList<std::shared_ptr<CMMenuItem>> m_items;
    CMMenuOwner* m_owner = nullptr;
    CMMenuDelegate* m_delegate = nullptr;
    qreal m_minimumWidth = 0;
    QPointer<QMenu> m_menu;
    // Lets a pick that arrives after this menu was destroyed do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
