#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One effect over a still, through the conversion's filter chain: the still becomes a 4:2:0 video
// picture as a decoded source would be, the effect's filter text runs on it and the chain scales
// the result to the thumbnail size. Any thread.
namespace EffectThumbnailRenderer {

// `filter` empty: the still without an effect. Null with a sentence in `error` on failure.
QImage render(const QImage& still, const QString& filter, const QSize& size, QString* error);

} // namespace EffectThumbnailRenderer
