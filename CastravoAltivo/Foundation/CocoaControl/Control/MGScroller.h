#pragma once

#include "Foundation/CocoaControl/Control/CustomDrawnScroller.h"

#include <QColor>

// A thin scroller, 12 points across, that fills its whole area with `currentColor` and draws a
// fixed blue rounded knob; with no colour the style draws it (at the same width). GUI thread.
class MGScroller : public CustomDrawnScroller {
    Q_OBJECT
public:
    explicit MGScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    static int scrollerWidth() { return 12; }

    QColor currentColor() const { return m_currentColor; }
    // An invalid colour leaves the drawing to the style.
    void setCurrentColor(const QColor& color);

    // The knob drawn inside the style's knob rectangle K.
    static QRectF knobRect(const QRectF& knob, bool hasColor);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_currentColor;
};
