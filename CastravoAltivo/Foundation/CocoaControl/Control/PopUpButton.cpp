/*
 * Ties a button to a menu and remembers which item was picked. The button registers as the menu's
 * owner; onCMMenuItemPerformAction turns a performed item into the selection. The selection is
 * held weakly and checked against the menu at each read, so the getters all go through
 * selectedItem().
 */
#include "Foundation/CocoaControl/Control/PopUpButton.h"

#include <QMouseEvent>

PopUpButton::PopUpButton(QWidget* parent) : QAbstractButton(parent)
{
    m_menu->setOwner(this);
}

PopUpButton::~PopUpButton()
{
    // The menu is shared and may outlive the button, so it must not keep a pointer to it.
    m_menu->setOwner(nullptr);
}

std::shared_ptr<CMMenuItem> PopUpButton::addItemWithTitle(const QString& title)
{
    auto item = CMMenuItem::menuItemWithTitle(title);
    m_menu->addItem(item);
    update();
    return item;
}

void PopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    m_selected.reset();
    update();
}

std::shared_ptr<CMMenuItem> PopUpButton::selectedItem() const
{
    const auto picked = m_selected.lock();
    // A removed item can still be alive if someone else holds it, so a successful lock is not
    // enough.
    if (picked && m_menu->indexOfItem(picked.get()) >= 0) {
        return picked;
    }
    return m_menu->itemAtIndex(0);
}

QString PopUpButton::titleOfSelectedItem() const
{
    const auto item = selectedItem();
    return item ? item->title() : QString();
}

void PopUpButton::selectItemAtIndex(int64_t index)
{
    if (auto item = m_menu->itemAtIndex(index)) {
        m_selected = item;
        update();
    }
}

int64_t PopUpButton::indexOfSelectedItem() const
{
    const auto item = selectedItem();
    return item ? m_menu->indexOfItem(item.get()) : -1;
}

void PopUpButton::popUpMenuAt(const QPointF& location)
{
    m_menu->setMinimumWidth(width());
    m_menu->popUpContextMenuAtLocation(location, this);
}

void PopUpButton::onCMMenuItemPerformAction(CMMenuItem* item)
{
    const int64_t index = m_menu->indexOfItem(item);
    // Separators, and items not directly in this menu, leave the selection as it was.
    if (index >= 0 && !item->isSeparatorItem()) {
        selectItemAtIndex(index);
    }
}

void PopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        popUpMenuAt(QPointF(0, height()));
    }
}

// Neither press nor release reaches QAbstractButton, so the mouse emits no clicked here.
void PopUpButton::mouseReleaseEvent(QMouseEvent*) {}
