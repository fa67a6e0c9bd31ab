#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// Turns a photo into a JPEG frame file of the GIF maker, so that every frame of one GIF has one
// size. Fill mode: the first photo after `clearSpecifySize` fixes the size (its own, the longer side
// at most 500), later photos are cropped about their centre to that shape and scaled to it.
// Letterbox mode: every photo fitted into 640 × 480 on a plain ground. Results: 0 success; -1 the
// photo cannot be read (the shared size is left alone); -2 the canvas cannot be made; -3 and -4
// as `MyCGImageWriteToFile`. Any thread; one mutex guards the shared size for the whole call.
class PhotoOrientationHelper {
public:
    PhotoOrientationHelper() = delete;

    static constexpr double kMaxFillSide = 500.0;
    static constexpr int kLetterboxWidth = 640;
    static constexpr int kLetterboxHeight = 480;
    static constexpr int kJpegQuality = 80;

    static QSizeF specifySize();
    static void clearSpecifySize();

    // `keepProportion` chooses letterbox (true) or fill mode.
    static int fixPhotoOrientation(const QString& srcPath, const QString& dstPath, bool keepProportion);
    static int fixPhotoUseImageKit(const QString& srcPath, const QString& dstPath);
    // The ground is black when Info.plist's "GIFBlackBorder" is true, else white.
    static int fixPhotoKeepProportion(const QString& srcPath, const QString& dstPath);
    static int fixPhotoKeepProportion(const QString& srcPath, const QString& dstPath, bool blackGround);

    // Writes `image` as JPEG at quality 0.8, replacing any file there: -1 no image or no path, -2
    // a path that is not absolute, -3 the file cannot be created, -4 the JPEG cannot be written.
    static int MyCGImageWriteToFile(const QImage& image, const QString& path);

    // The source rectangle fill mode takes of an image of `imageSize` for frames of `target`.
    static QRectF fillSourceRect(const QSizeF& imageSize, const QSizeF& target);
    // The rectangle letterbox mode draws an image of `imageSize` into on its 640 × 480 canvas.
    static QRectF letterboxRect(const QSizeF& imageSize);
};
