/*
 * Joins the selection of PopUpButton with a drawing cell that it holds by value and repaints after
 * its own setters.
 */
#pragma once

#include "Foundation/CocoaControl/Control/CustomPopUpButtonCell.h"
#include "Foundation/CocoaControl/Control/PopUpButton.h"

// An ordinary pop-up button drawn by a CustomPopUpButtonCell. GUI thread.
class CustomPopUpButton : public PopUpButton {
    Q_OBJECT
public:
    explicit CustomPopUpButton(QWidget* parent = nullptr);

    // Lives as long as the button. After a change made through it, such as setTitleAttribute, the
    // caller must call update() on the button.
    CustomPopUpButtonCell* cell() { return &m_cell; }
    void setLeftImage(const QImage& image);
    void setMiddleImage(const QImage& image);
    void setRightImage(const QImage& image);
    void setTitleImage(const QImage& image);
    void setUseSystemDraw(bool use);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CustomPopUpButtonCell m_cell;
};
