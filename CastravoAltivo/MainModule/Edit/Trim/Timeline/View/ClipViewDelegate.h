#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>

class ClipView;
class QPainter;
struct TimelineMouseEvent;

// What a clip view asks of its controller; the default bodies are what the view does when the
// controller does not answer. A controller that takes the Delete key is also a
// TimelineDeleteDelegate. Called on the GUI thread from the view's drawing and event handling.
class ClipViewDelegate {
public:
    virtual ~ClipViewDelegate() = default;

    // Paint the tiles or the waveform into `rect` (the clip view's own coordinates).
    virtual QSizeF drawVideoClipView(ClipView* view, QPainter& painter, const QRectF& rect, QSizeF thumbImageSize)
    {
        (void)view;
        (void)painter;
        (void)rect;
        return thumbImageSize;
    }
    virtual void drawAudioClipView(ClipView* view, QPainter& painter, const QRectF& rect)
    {
        (void)view;
        (void)painter;
        (void)rect;
    }
    virtual void mouseMovedOnClipView(ClipView* view, const TimelineMouseEvent& event)
    {
        (void)view;
        (void)event;
    }
    virtual void setViewNotResetPreFocusViews(ClipView* view, bool focus)
    {
        (void)view;
        (void)focus;
    }
    virtual void resetAllFocusClipViews() {}
    virtual void setFocusView(ClipView* view) { (void)view; }
    virtual void clipViewsFocused(ClipView* view) { (void)view; }
    virtual void clipViewsMoving() {}
    virtual void clipViewTrimmingToSeekPlayer(int pixel) { (void)pixel; }
    virtual void clipViewTrimmingDidEnded(ClipView* view) { (void)view; }
    // The width of the shortest clip, in pixels.
    virtual int minTrimmingOffsetDistance() { return 0; }
    // Every clip view of the timeline; none means no trim snapping.
    virtual std::optional<QList<ClipView*>> allClipViews() { return std::nullopt; }
    virtual int64_t timeOfClipView(ClipView* view, int pixel, const QList<ClipView*>* ignoreClipViews)
    {
        (void)view;
        (void)pixel;
        (void)ignoreClipViews;
        return 0;
    }
    virtual int timeToPixel(int64_t ms)
    {
        (void)ms;
        return 0;
    }
    virtual bool isAcceptKeyDown() { return true; }
};

// A controller that opens a clip for editing on a double click.
class ClipViewEditDelegate {
public:
    virtual ~ClipViewEditDelegate() = default;
    virtual void editSelectedClip(ClipView* view) = 0;
};
