#pragma once

#include "Menvoy/CMMenuItem.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class CMMenu;
class MGPullDownButton;
class QObject;
class QVMobileDeviceItem;

// The device pull-down the connection flow's hosts show (the Transfer page, the device media
// window): one entry per device with the device icon, and the button's arrow only when there is a
// choice. GUI thread.
namespace DeviceListMenu {

// An entry titled `title` (plain text: device names are outside input) with the device icon,
// `object` as its represented object and `target` as its target, calling `picked`.
std::shared_ptr<CMMenuItem> entry(const QString& title, const QVariant& object, QObject* target,
                                  const CMMenuItem::Action& picked);
// An entry per phone of `items`, named by the phone, in list order.
void addPhoneEntries(CMMenu& menu, const QList<std::shared_ptr<QVMobileDeviceItem>>& items, QObject* target,
                     const CMMenuItem::Action& picked);
// Gives `button` the menu and shows its arrow only when `showArrow`; the button keeps its title.
void apply(MGPullDownButton* button, const std::shared_ptr<CMMenu>& menu, bool showArrow);

} // namespace DeviceListMenu
