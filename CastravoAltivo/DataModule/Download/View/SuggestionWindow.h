#pragma once

#include "Foundation/CocoaControl/Window/PopupWindow.h"

#include <QRect>

// The finished list's home-made pop-up menu: a borderless shadowed window at the level of pop-up
// menus. The fake-menu rules (outside clicks and keys close it and go nowhere, wheel events are
// dropped, losing the active state closes it) are PopupWindow's. GUI thread.
class SuggestionWindow : public PopupWindow {
    Q_OBJECT
public:
    // The style and backing of the platform's form are ignored: always borderless and buffered.
    explicit SuggestionWindow(const QRect& contentRect, QWidget* parent = nullptr);

    bool canBecomeKeyWindow() const { return true; }
};
