#pragma once

#include <QList>
#include <QRectF>

#include <cstdint>

class ClipView;

// What the timeline view asks of its controller; the default bodies are what the view does when
// the controller does not answer. A controller that takes the Delete key is also a
// TimelineDeleteDelegate. Called on the GUI thread from the view's event handling.
class TimelineViewDelegate {
public:
    virtual ~TimelineViewDelegate() = default;

    // The view is about to show `proposedVisibleRect` (its own bottom-left coordinates).
    virtual void timelineViewScrolled(const QRectF& proposedVisibleRect) { (void)proposedVisibleRect; }
    // A press on no clip: these two, in this order.
    virtual void resetAllFocusClipViews() {}
    virtual void focusChangedToTimelineView() {}
    // Every rubber-band step, once per clip view.
    virtual void setViewNotResetPreFocusViews(ClipView* view, bool focus)
    {
        (void)view;
        (void)focus;
    }
    // The release that ends a move.
    virtual void clipViewsMovingDidEnded() {}
    // Gate of presses, pointer moves, context menus and keys.
    virtual bool isAcceptKeyDown() { return true; }
    virtual bool isPermitDelete() { return true; }
    // The timeline time (ms) at a pixel, of a clip view's edge when `view` is given.
    virtual int64_t timeOfClipView(ClipView* view, int pixel, const QList<ClipView*>* ignoreClipViews)
    {
        (void)view;
        (void)pixel;
        (void)ignoreClipViews;
        return 0;
    }
    // Move steps are quantized to this many pixels; 0 quantizes nothing.
    virtual int minMovingOffsetDistance() { return 0; }
    // The pixel where the media track's last clip ends.
    virtual int videoTrackLengthPixel() { return 0; }
};
