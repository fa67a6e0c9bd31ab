#pragma once

#include <QImage>

struct Notification;

// Told by MTWebImageView on the GUI thread.
class MTWebImageViewDelegate {
public:
    virtual ~MTWebImageViewDelegate() = default;
    // A picture was shown (a null image: the empty default).
    virtual void imageDidLoaded(const QImage& /*image*/) {}
    // Named "mgweb image view path did change"; its object is NotificationCenter::objectRef(the view).
    virtual void imagePathDidChange(const Notification& /*notification*/) {}
};
