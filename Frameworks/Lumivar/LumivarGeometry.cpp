/*
 * Scales a picture to fit a view and centres it: 1920x1080 in 1000x1000 becomes 1000x562 at (0,
 * 219).
 */
#include "Lumivar/LumivarGeometry.h"

#include <cmath>

namespace LumivarGeometry {

QRect fittedRect(const QSize& picture, const QSize& view)
{
    if (picture.isEmpty() || view.isEmpty()) {
        return {};
    }
    const QSize size = picture.scaled(view, Qt::KeepAspectRatio);
    return QRect(QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size);
}

} // namespace LumivarGeometry
