#pragma once

#include <QPainter>
#include <QRectF>
#include <QScrollBar>
#include <QStyle>

// Part numbers of a scroller, as its drawing rules name them.
enum ScrollerPart {
    ScrollerNoPart = 0,
    ScrollerKnob = 2,
    ScrollerDecrementLine = 4,
    ScrollerIncrementLine = 5,
    ScrollerKnobSlot = 6,
};

// The base of the scrollers that draw themselves: hit testing, tracking, values and the part
// rectangles stay QScrollBar's and its style's; subclasses replace only paintEvent, using these
// helpers. GUI thread.
class CustomDrawnScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit CustomDrawnScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isHorizontal() const { return orientation() == Qt::Horizontal; }
    // The style's rectangle of the part, in the scroller's coordinates.
    QRectF partRect(ScrollerPart part) const;
    // The part the mouse is pressing now, or ScrollerNoPart.
    ScrollerPart hitPart() const;

protected:
    // The style's own drawing of some parts only (the platform's slot, arrows or knob).
    void drawPlatformParts(QPainter& painter, QStyle::SubControls parts) const;

    // Follow the press for hitPart; QScrollBar keeps its pressed part to itself.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStyle::SubControl hitTest(const QPoint& point) const;

    QStyle::SubControl m_pressed = QStyle::SC_None;
    bool m_pointerOutside = false;
};
