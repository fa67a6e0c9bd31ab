#pragma once

#include <QImage>
#include <QString>

namespace SiteIcon {

// The icon of a download site, named by its profile's slice ("youtube_a", ...): our own plain
// art, a coloured disc with the site's initial, 64 by 64. A null image for an unknown name.
QImage iconForSlice(const QString& slice);

} // namespace SiteIcon
