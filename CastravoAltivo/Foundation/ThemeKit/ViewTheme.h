#pragma once

class QWidget;

// A view or controller that re-applies its colours and images when the theme changes.
class ThemeableView {
public:
    virtual ~ThemeableView() = default;
    virtual void theme() = 0;
};

// Theme hooks of views. GUI thread only.
namespace ViewTheme {

// The view's own `theme` when it is a ThemeableView; otherwise a debug line naming its parent's
// class and the view's object name.
void theme(QWidget* view);
// Sends `theme` to every subview, depth first, in child order.
void themeDeepSubview(QWidget* view);

} // namespace ViewTheme
