/*
 * Builds the entries of a device pull-down and attaches the finished menu to its button. Each
 * entry carries an object, for phones the device item itself, so that the picked action can tell
 * which one was chosen.
 */
#include "MainModule/Transfer/DeviceConnect/DeviceListMenu.h"

#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/UIManager/UIManager.h"
#include "Menvoy/CMMenu.h"

namespace DeviceListMenu {

std::shared_ptr<CMMenuItem> entry(const QString& title, const QVariant& object, QObject* target,
                                  const CMMenuItem::Action& picked)
{
    auto item = CMMenuItem::menuItemWithTitle(title, picked);
    item->setTarget(target);
    item->setRepresentedObject(object);
    item->setImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-201_")));
    return item;
}

void addPhoneEntries(CMMenu& menu, const QList<std::shared_ptr<QVMobileDeviceItem>>& items, QObject* target,
                     const CMMenuItem::Action& picked)
{
    for (const auto& device : items) {
        // The variant wraps the shared pointer, so it holds a share in the device item and not a
        // bare address. Its type is what the receiver must ask the variant for.
        menu.addItem(entry(device->deviceName(), QVariant::fromValue(device), target, picked));
    }
}

void apply(MGPullDownButton* button, const std::shared_ptr<CMMenu>& menu, bool showArrow)
{
    // The menu's first entry would otherwise name the button: the host keeps its own title.
    const QString title = button->title();
    button->setCmmenu(menu);
    button->cell()->setShowArrow(showArrow);
    // Has to come after setCmmenu, which would otherwise have the last word on the title.
    button->setTitle(title);
    button->update();
}

} // namespace DeviceListMenu
