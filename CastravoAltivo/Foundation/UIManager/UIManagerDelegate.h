#pragma once

// Re-registers the slice sheets on every theme change; kept for the whole process by
// UIManager::registerThemeChangeNotifications.
class UIManagerDelegate {
public:
    UIManagerDelegate();
    ~UIManagerDelegate();
    UIManagerDelegate(const UIManagerDelegate&) = delete;
    UIManagerDelegate& operator=(const UIManagerDelegate&) = delete;

    void reloadConfigs();
};
