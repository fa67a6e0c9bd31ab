#pragma once

#include <QString>

// The one-click conversion switch; the key holds the dot.
inline const QString kDownAndConvertOneModeKey = QStringLiteral("values.DownAndConvertOneMode");
// Posted with the dropped link's text when a link is dropped on the downloading list.
inline const QString kDragURLToMainApp = QStringLiteral("DragURLToMainApp");
