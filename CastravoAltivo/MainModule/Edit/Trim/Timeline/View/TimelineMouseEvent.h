#pragma once

#include <QMouseEvent>
#include <QPointF>

// A pointer event as the timeline's views hand it on to each other: where it happened on screen
// (each view maps it into its own coordinates), its click count and its modifier keys.
struct TimelineMouseEvent {
    QPointF globalPosition;
    int clickCount = 1;
    Qt::KeyboardModifiers modifiers;

    static TimelineMouseEvent from(const QMouseEvent& event, int clickCount = 1)
    {
        return {event.globalPosition(), clickCount, event.modifiers()};
    }
};
