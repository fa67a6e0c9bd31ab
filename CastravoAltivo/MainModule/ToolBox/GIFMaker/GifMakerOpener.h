#pragma once

#include <QObject>
#include <QVariantMap>

// The toolbox's opener of the GIF maker: a new window run modally over the main window's frame
// (on the video tab), disposed of when it closes. `userInfo` and `requester` are not used. GUI
// thread; returns when the window has closed.
void openGifMaker(const QVariantMap& userInfo, QObject* requester);
