#pragma once

#include "Foundation/CocoaControl/Control/ImagePopUpButtonCell.h"
#include "Foundation/CocoaControl/Control/PopUpButton.h"

// A pop-up whose look is one composite image; with `showsMenuWhenArrowClicked` its menu opens
// only from the arrow area and a click elsewhere sends the action of menu item 0. GUI thread.
class ImagePopUpButton : public PopUpButton {
    Q_OBJECT
public:
    explicit ImagePopUpButton(QWidget* parent = nullptr);

    ImagePopUpButtonCell* cell() { return &m_cell; }
    void setIconSize(const QSizeF& size) { m_cell.setIconSize(size); }
    void setShowsMenuWhenArrowClicked(bool shows) { m_cell.setShowsMenuWhenArrowClicked(shows); }
    void setIconImage(const QImage& image);
    void setArrowAndBgImage(const QImage& image);
    void setArrowSize(const QSizeF& size) { m_cell.setArrowSize(size); }
    void setTitleAttribute(const QFont& font, const QColor& color);
    void setMenuShowLocation(const QPointF& location) { m_cell.setMenuShowLocation(location); }
    QPointF menuShowLocation() const { return m_cell.menuShowLocation(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ImagePopUpButtonCell m_cell;
    bool m_mainClick = false;
};
