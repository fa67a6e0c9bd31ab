#pragma once

#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"

class QMSimpleHeaderView;

// A titled window whose title bar is painted in the theme's title-bar colour, its title centred
// over a separator line. Without the titled style it has no title bar and shows no header. GUI
// thread.
class QMSimpleWindow : public CustomTitleBarWindow {
    Q_OBJECT
public:
    explicit QMSimpleWindow(bool titled = true, QWidget* parent = nullptr);

    // The header; null without the titled style.
    QMSimpleHeaderView* headerView() const { return m_header; }
    // The header's colour; a null colour paints white.
    void setTitleBarColor(const ThemeColor& color);

protected:
    void changeEvent(QEvent* event) override;

private:
    QMSimpleHeaderView* m_header = nullptr;
};
