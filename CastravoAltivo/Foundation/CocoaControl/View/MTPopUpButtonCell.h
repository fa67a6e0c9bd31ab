#pragma once

#include "Foundation/CocoaControl/Control/ThreeImagePopUpCell.h"

#include <QColor>
#include <QFont>

// A pop-up cell drawn from left, middle and right images (the shared "select_" images when one
// of its own is missing). Its menu titles are black in 12 points while the menu is open and
// white when it is closed. GUI thread.
class MTPopUpButtonCell : public ThreeImagePopUpCell {
public:
    MTPopUpButtonCell();

    // "select_l", "select_m", "select_r", loaded once for the run.
    static const Defaults& defaultImages();

    void attachPopUp();
    void dismissPopUp();
    void setTitleAttribute(const QFont& font, const QColor& color);
    QFont menuTitleFont() const { return m_menuTitleFont; }
    QColor menuTitleColor() const { return m_menuTitleColor; }

private:
    QFont m_menuTitleFont;
    QColor m_menuTitleColor = Qt::white;
};
