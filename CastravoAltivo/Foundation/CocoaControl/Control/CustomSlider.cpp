/*
 * Each paint takes a fresh snapshot of the style's groove and handle rectangles, the range and the
 * tick positions, and hands it to the cell, which draws the bar first and the knob over it. Press
 * and release signals switch the cell's tracking on and off and then repaint. A slider made
 * without a cell falls back to the stock QSlider painting, so each use of the cell is guarded.
 */
#include "Foundation/CocoaControl/Control/CustomSlider.h"

#include <QPainter>
#include <QStyleOptionSlider>

CustomSlider::CustomSlider(std::unique_ptr<SliderCell> cell, Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent), m_cell(std::move(cell))
{
    connect(this, &QAbstractSlider::sliderPressed, this, [this] {
        if (m_cell) {
            m_cell->startTracking();
        }
        update();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (m_cell) {
            m_cell->stopTracking();
        }
        update();
    });
}

CustomSlider::~CustomSlider() = default;

SliderGeometry CustomSlider::sliderGeometry() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    SliderGeometry g;
    g.bounds = QRectF(rect());
    g.cellSize = QSizeF(size());
    g.track = QRectF(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this));
    g.knob = QRectF(style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this));
    g.orientation = orientation();
    g.enabled = isEnabled();
    g.hasTickMarks = tickPosition() != QSlider::NoTicks;
    g.value = value();
    g.minimum = minimum();
    g.maximum = maximum();
    if (g.hasTickMarks && maximum() > minimum()) {
        // A tick interval of 0 means unset in Qt, so the page step stands in; the floor of 1 keeps
        // the loop advancing.
        int interval = tickInterval() > 0 ? tickInterval() : pageStep();
        interval = std::max(1, interval);
        const bool horizontal = orientation() == Qt::Horizontal;
        const qreal handle = horizontal ? g.knob.width() : g.knob.height();
        // The handle's centre travels the track length less one handle. With a track of 100
        // starting at 0, a handle of 20 and a range of 0 to 10, value 5 gives 40 + 10 = 50.
        const int span = int((horizontal ? g.track.width() : g.track.height()) - handle);
        for (int v = minimum(); v <= maximum(); v += interval) {
            const qreal at = QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, option.upsideDown) +
                             handle / 2 + (horizontal ? g.track.x() : g.track.y());
            const bool after = tickPosition() == QSlider::TicksBelow || tickPosition() == QSlider::TicksBothSides;
            g.tickRects.append(horizontal ? QRectF(at, after ? height() - 4 : 0, 1, 4)
                                          : QRectF(after ? width() - 4 : 0, at, 4, 1));
            if (v > maximum() - interval) {
                break; // no overflow past the maximum
            }
        }
    }
    return g;
}

void CustomSlider::paintEvent(QPaintEvent* event)
{
    if (!m_cell) {
        QSlider::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const SliderGeometry g = sliderGeometry();
    m_cell->drawBar(painter, g);
    m_cell->drawKnob(painter, g, m_cell->knobRect(g));
}
