#pragma once

#include "Foundation/CocoaControl/Control/MGPullDownButtonCell.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QComboBox>

class KnobOnlyScroller;

// An editable combo box drawn like a pull-down of preset 4 (background and arrow of its own
// MGPullDownButtonCell, never hovered, pressed or disabled), with no focus ring; its drop-down
// list scrolls with a KnobOnlyScroller on the metadata window's background colour. GUI thread.
class MGComboBoxCell : public QComboBox {
    Q_OBJECT
public:
    explicit MGComboBoxCell(QWidget* parent = nullptr);

    const MGPullDownButtonCell& pullDownCell() const { return m_pullDownCell; }
    KnobOnlyScroller* listScroller() const { return m_scroller; }
    ThemeColor dropDownMenuBGColor() const { return m_dropDownMenuBGColor; }
    void setDropDownMenuBGColor(const ThemeColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MGPullDownButtonCell m_pullDownCell;
    KnobOnlyScroller* m_scroller = nullptr;
    ThemeColor m_dropDownMenuBGColor;
};
