#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// Pictures the image converter's tests make at run time, and what ffprobe reads of an output.
namespace ImageConverterTestSupport {

// A picture whose top quarter is red and the rest blue: where the top went shows the turn.
QImage topMarked(const QSize& size);
// The six fixtures in `folder`: a 4000 × 3000 JPEG tagged orientation 6 ("tall.jpg"), a PNG with
// alpha ("alpha.png"), a BMP ("plain.bmp"), a TIFF ("plain.tiff"), a text file named "text.jpg"
// and an empty "empty.png". The paths in that order.
QStringList makeFixtures(const QString& folder);

struct Probe {
    QString codec;
    int width = 0;
    int height = 0;
    int frames = 0;
};
// The first video stream of `path` as ffprobe reads it (frames counted); an empty codec when it
// cannot be read.
Probe probe(const QString& path);

} // namespace ImageConverterTestSupport
