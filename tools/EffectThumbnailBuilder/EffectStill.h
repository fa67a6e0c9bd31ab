#pragma once

#include <QImage>
#include <QSize>

// The picture every effect thumbnail shows: a landscape of ours (sky, sun, hills, a lake and a
// tree) with strong colours, light and dark parts and fine edges, so that each effect looks
// different on it. Any thread.
namespace EffectStill {

QImage paint(const QSize& size);

} // namespace EffectStill
