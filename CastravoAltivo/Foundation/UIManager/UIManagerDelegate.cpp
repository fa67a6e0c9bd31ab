/*
 * Ties the theme-change notification to UIManager::reloadConfigs for as long as the object lives.
 */
#include "Foundation/UIManager/UIManagerDelegate.h"

#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/NotificationCenter.h"

UIManagerDelegate::UIManagerDelegate()
{
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange,
                                                    [this](const Notification&) { reloadConfigs(); });
}

UIManagerDelegate::~UIManagerDelegate()
{
    // The callback holds this object's pointer, so the subscription must end with the object.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void UIManagerDelegate::reloadConfigs()
{
    UIManager::reloadConfigs();
}
