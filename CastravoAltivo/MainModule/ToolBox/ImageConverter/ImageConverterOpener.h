#pragma once

#include <QObject>
#include <QVariantMap>

// The toolbox's opener of the image converter (tool 0): a new window run modally over the main
// window's frame, disposed of when it closes. `userInfo` and `requester` are not used. GUI thread;
// returns when the window has closed.
void openImageConverter(const QVariantMap& userInfo, QObject* requester);
