#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Bitmap subtitle fixtures, made once per test run with ffmpeg, spumux, dvdauthor and genisoimage:
// a blue PAL picture of 3 s with sound, and a white box sub-picture shown from 1 s to 2 s near the
// bottom (x 60 to 290, y 200 to 260 of 352×288). Empty paths when a tool failed; the reason is
// printed.
namespace SubpictureFixtures {

struct Subtitled {
    QString dvd;      // a DVD folder of one title (chapters at 0 and 2 s), with the disc's ISO image as disc.iso
    QString mkv;      // MKV with the title's picture, sound and dvdsub track
    QString smallMkv; // MKV whose picture is 176×144 while its dvdsub track is placed on 352×288
};

const Subtitled& subtitled();

// The grey level of `image` at (`x`, `y`) of `region` (the whole image when empty), in fractions of
// its size: the box covers x 17 % to 82 %, y 69 % to 90 % of the picture.
int greyAt(const QImage& image, const QRect& region, double x, double y);

} // namespace SubpictureFixtures
