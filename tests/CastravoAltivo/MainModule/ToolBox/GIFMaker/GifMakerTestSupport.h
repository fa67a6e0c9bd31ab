#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Pictures and clips the GIF maker's tests make at run time.
namespace GifMakerTestSupport {

// A picture of `size` in two halves: `left` on the left, `right` on the right.
QImage halves(const QSize& size, const QColor& left, const QColor& right);
// `image` saved as a JPEG at `path` (folder made); false when it cannot.
bool saveJpeg(const QImage& image, const QString& path, int orientation = 0);
// The average colour of `rect` of `image`.
QColor averageColor(const QImage& image, const QRect& rect);
// Whether two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 40);
// A clip made by the ffmpeg tool from a lavfi graph, cached for the run: `seconds` of testsrc at
// `size` (video only, 25 fps).
QString clip(const QSize& size, double seconds);
// One second of a 640 × 360 clip whose display matrix turns it a quarter: 360 × 640 upright.
QString rotatedClip();
// A clip that starts with half a second of black, then a bright test pattern.
QString blackStartClip();

} // namespace GifMakerTestSupport
