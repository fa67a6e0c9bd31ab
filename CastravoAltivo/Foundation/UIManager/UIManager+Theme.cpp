/*
 * Points the slice manager at the current theme's sheet files. A reload empties the manager, then
 * adds one path per name in sheetList; the delegate made here repeats that on each theme change.
 */
#include "Foundation/ThemeKit/ThemeURL.h"
#include "Foundation/UIManager/UIManager.h"
#include "Foundation/UIManager/UIManagerDelegate.h"
#include "Groundel/SlicesManager.h"

QString UIManager::sheetFilePath(const QString& sheet)
{
    const QUrl folder = ThemeURL::themeURL();
    if (folder.isEmpty()) {
        return {};
    }
    return folder.toLocalFile() + QStringLiteral("/%1.%2").arg(sheet, QStringLiteral("xml"));
}

void UIManager::reloadConfigs()
{
    SlicesManager& manager = SlicesManager::defaultManager();
    // Cleared before the folder is looked up, so a theme without one leaves no earlier sheets
    // registered.
    manager.removeAllConfigFiles();
    for (const QString& sheet : sheetList()) {
        const QString path = sheetFilePath(sheet);
        if (!path.isEmpty()) {
            manager.addConfigFileOnFirstUse(path);
        }
    }
}

void UIManager::registerThemeChangeNotifications()
{
    // Made once and kept for the process, like the subscription it holds.
    static UIManagerDelegate* delegate = new UIManagerDelegate;
    (void)delegate;
}
