#pragma once

#include <QPointF>

#include <cstdint>
#include <optional>

// What the time scale asks of its controller; the default bodies are what the scale does when
// the controller does not answer. Called on the GUI thread from the scale's event handling.
class ScaleAndVernierViewDelegate {
public:
    virtual ~ScaleAndVernierViewDelegate() = default;

    // The playhead pixel is quantized to this; 0 quantizes nothing.
    virtual int minOffSetDistOfVernierMoving() { return 0; }
    // The latest time the playhead may take; none means no limit.
    virtual std::optional<int64_t> maxVernierPosition() { return std::nullopt; }
    virtual void vernierCurrrentTime(int64_t ms, int vernierPosition)
    {
        (void)ms;
        (void)vernierPosition;
    }
    virtual void startDragVernier() {}
    virtual void onceDragVernierOverCurrentTime(int64_t ms) { (void)ms; }
    // After a zoom change: the playhead's new pixel (x) and its former distance from the
    // visible left edge.
    virtual void scaleZoomIsChange(QPointF vernierPosition, float visiblePosition)
    {
        (void)vernierPosition;
        (void)visiblePosition;
    }
};
