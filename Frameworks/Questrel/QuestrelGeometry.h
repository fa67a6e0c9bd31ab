#pragma once

#include "Questrel/tagRECT.h"

#include <QImage>
#include <QRectF>

#include <cstdint>

class QPainter;

// Width over height of a crop rectangle; 0 for an empty one.
double getRectRatio(const tagRECT& rect);

// Shrinks one side of width × height so that the picture has `ratio` (width over height); both
// end even and at least 2. A ratio of 0 or less only makes the sizes even.
void adjustResolution(int32_t& width, int32_t& height, double ratio);

// Draws `image` as large as fits inside `rect`, keeping its aspect, centred.
void drawAsCenterInRect(QPainter& painter, const QImage& image, const QRectF& rect);
