/*
 * Makes menu items and sends their actions, holding one back when its target has died.
 */
#include "Menvoy/CMMenuItem.h"

std::shared_ptr<CMMenuItem> CMMenuItem::menuItemWithTitle(const QString& title, Action action,
                                                          const QString& keyEquivalent)
{
    auto item = std::make_shared<CMMenuItem>();
    item->m_title = title;
    item->m_action = std::move(action);
    item->m_keyEquivalent = keyEquivalent;
    return item;
}

std::shared_ptr<CMMenuItem> CMMenuItem::separatorItem()
{
    auto item = std::make_shared<CMMenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

void CMMenuItem::setTarget(QObject* target)
{
    m_target = target;
    // QPointer turns null when the target dies, so this flag tells a lost target from none set;
    // without it, performAction would still send.
    m_hasTarget = target != nullptr;
}

bool CMMenuItem::performAction()
{
    if (!m_action || (m_hasTarget && !m_target)) {
        return false;
    }
    m_action(this);
    return true;
}
