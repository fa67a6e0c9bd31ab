#pragma once

#include "Foundation/CocoaControl/Control/PopUpButton.h"

class ImagePopupButton;

// Told on the GUI thread of a click on the chooser's main area.
class ImagePopupButtonDelegate {
public:
    virtual ~ImagePopupButtonDelegate() = default;
    virtual void clickPopupButton(ImagePopupButton* button) = 0;
};

// The camera chooser: a pop-up drawn from one named background image with the selected item's
// title centred on it. A press on the rightmost 30 points opens the menu; a press elsewhere
// tells the delegate instead. GUI thread.
class ImagePopupButton : public PopUpButton {
    Q_OBJECT
public:
    static constexpr qreal kArrowWidth = 30;

    explicit ImagePopupButton(QWidget* parent = nullptr);

    // Whether a press at `point` (own coordinates) lands on the arrow strip.
    static bool isInArrowArea(const QSizeF& bounds, const QPointF& point);
    // The title as drawn: its first 15 characters and "..." when wider than the bounds less 30.
    static QString shownTitle(const QString& title, const QFont& font, qreal boundsWidth);

    QString backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const QString& name);
    ImagePopupButtonDelegate* delegate() const { return m_delegate; }
    // Not owned; reset it before the delegate goes away.
    void setDelegate(ImagePopupButtonDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_backgroundImage;
    ImagePopupButtonDelegate* m_delegate = nullptr;
};
