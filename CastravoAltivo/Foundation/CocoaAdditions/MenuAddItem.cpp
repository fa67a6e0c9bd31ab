/*
 * Appends tagged items to a menu and can connect a callback that falls silent once its target is
 * destroyed.
 */
#include "Foundation/CocoaAdditions/MenuAddItem.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace MenuAddItem {

QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag)
{
    if (!menu) {
        return nullptr;
    }
    QAction* item = menu->addAction(title);
    item->setData(tag);
    return item;
}

QAction* addItemWithTitle(QMenu* menu, const QString& title, int tag, std::function<void(QObject* sender)> action,
                          QObject* target)
{
    QAction* item = addItemWithTitle(menu, title, tag);
    if (!item || !action) {
        return item;
    }
    // Noted separately because a QPointer is null both when no target was given and when the
    // target has gone; only the second case must block the action.
    const bool hasTarget = target != nullptr;
    QPointer<QObject> guardedTarget(target);
    QObject::connect(item, &QAction::triggered, item, [item, action = std::move(action), guardedTarget, hasTarget] {
        if (!hasTarget || guardedTarget) {
            action(item);
        }
    });
    return item;
}

} // namespace MenuAddItem
