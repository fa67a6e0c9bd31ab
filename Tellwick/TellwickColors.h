#pragma once

#include <QColor>

namespace TellwickColors {

// The dark theme's text grey, also the feedback views' border and insertion point.
inline QColor grey177()
{
    return QColor(177, 177, 177);
}

} // namespace TellwickColors
