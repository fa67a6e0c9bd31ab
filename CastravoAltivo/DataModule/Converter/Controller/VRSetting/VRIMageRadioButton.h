#pragma once

#include "MainModule/ToolBox/HoverButton.h"

#include <QColor>

// The picture button of one VR video mode: drawn as a hover button, and outlined with a rounded
// frame while it is on. It is checkable but not exclusive: the chooser sets every button's state.
// GUI thread.
class VRIMageRadioButton : public HoverButton {
    Q_OBJECT
public:
    // The outline of the selected picture, opaque.
    static constexpr QColor kOutlineColor{245, 119, 95};
    static constexpr qreal kOutlineRadius = 5;

    explicit VRIMageRadioButton(QWidget* parent = nullptr);

    // 1 on, 0 off.
    int state() const { return isChecked() ? 1 : 0; }
    void setState(int state) { setChecked(state != 0); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
