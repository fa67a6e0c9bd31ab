#pragma once

#include <QRect>
#include <QSize>

namespace LumivarGeometry {

// Where a picture of `picture` size is drawn in a view of `view` size: as large as fits with its
// shape kept, centred, in whole pixels with the origin at the top left. Empty when either is.
QRect fittedRect(const QSize& picture, const QSize& view);

} // namespace LumivarGeometry
