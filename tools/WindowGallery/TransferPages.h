#pragma once

#include <QString>

// The device connection pages: start, connecting, the USB-debugging guide on each tab and the
// failure page's five variants.
bool renderTransferConnectPage(const QString& output);
// The Transfer page: the waiting notice with its pop-up, the task list with rows waiting, running,
// done and failed, and the empty list's guide.
bool renderTransferPage(const QString& output);
