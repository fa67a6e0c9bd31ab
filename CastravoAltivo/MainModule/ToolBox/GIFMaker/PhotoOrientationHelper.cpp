/*
 * Reads a photo, draws it on an opaque canvas of the frame size and writes that as a JPEG. Fill
 * mode takes the size from g_firstImageSize, or sets it when empty, so clearSpecifySize must come
 * before the first photo of a new GIF. Letterbox mode overwrites that size with 640 × 480, which
 * fill mode then follows until it is cleared.
 */
#include "MainModule/ToolBox/GIFMaker/PhotoOrientationHelper.h"

#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"
#include "MainModule/ToolBox/ImageConverter/ImageIOHelper.h"

#include "Basterra/IM_Logger.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QMutex g_sizeMutex;
// Kept unrounded, so later photos are cropped to the exact shape; only the canvas is rounded to
// whole pixels.
QSizeF g_firstImageSize; // zero: unset

// A canvas of `size` with the `source` part of `image` drawn over `target`, `ground` first.
QImage drawn(const QImage& image, const QSize& size, const QRectF& source, const QRectF& target, const QColor& ground)
{
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull()) {
        return {};
    }
    // The new canvas holds uninitialised pixels, and transparent parts of a photo let this colour
    // show through.
    canvas.fill(ground);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target, image, source);
    // Lets go of the canvas before it is returned.
    painter.end();
    return canvas;
}

} // namespace

QSizeF PhotoOrientationHelper::specifySize()
{
    QMutexLocker lock(&g_sizeMutex);
    return g_firstImageSize;
}

void PhotoOrientationHelper::clearSpecifySize()
{
    QMutexLocker lock(&g_sizeMutex);
    g_firstImageSize = QSizeF();
}

int PhotoOrientationHelper::fixPhotoOrientation(const QString& srcPath, const QString& dstPath, bool keepProportion)
{
    return keepProportion ? fixPhotoKeepProportion(srcPath, dstPath) : fixPhotoUseImageKit(srcPath, dstPath);
}

// The side with the larger ratio is cut, half at each end. For 1000 × 500 into 500 × 500 the
// ratios are 2 and 1, so the width becomes 500 and the rectangle starts at (250, 0). Equal ratios
// keep the whole image.
QRectF PhotoOrientationHelper::fillSourceRect(const QSizeF& imageSize, const QSizeF& target)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double rw = w / target.width();
    const double rh = h / target.height();
    double width = w;
    double height = h;
    if (rw > rh) {
        width = target.width() * rh;
    } else if (rw < rh) {
        height = rw * target.height();
    }
    return {(w - width) / 2, (h - height) / 2, width, height};
}

QRectF PhotoOrientationHelper::letterboxRect(const QSizeF& imageSize)
{
    // The smaller ratio makes both sides fit: 1000 × 1000 gives 0.48, so 480 × 480 at x 80.
    // Smaller photos are enlarged, 320 × 240 by a factor of 2.
    const double s = std::min(kLetterboxWidth / imageSize.width(), kLetterboxHeight / imageSize.height());
    const double width = imageSize.width() * s;
    const double height = imageSize.height() * s;
    return {(kLetterboxWidth - width) / 2, (kLetterboxHeight - height) / 2, width, height};
}

int PhotoOrientationHelper::fixPhotoUseImageKit(const QString& srcPath, const QString& dstPath)
{
    // Held from the test of the shared size to its setting, or two first photos on different
    // threads could each choose their own. The mutex is not recursive, so specifySize and
    // clearSpecifySize must not be called while it is held.
    QMutexLocker lock(&g_sizeMutex);
    const QImage image = ImageIOHelper::readImage(srcPath);
    if (image.isNull()) {
        return -1;
    }
    const QSizeF imageSize = image.size();
    QSizeF target;
    QRectF source(QPointF(), imageSize);
    if (g_firstImageSize.isEmpty()) {
        target = imageSize;
        const double w = imageSize.width();
        const double h = imageSize.height();
        // A photo of 2000 × 1000 gives 500 × 250; one with both sides within 500 keeps its size.
        if (std::max(w, h) > kMaxFillSide) {
            target = w > h ? QSizeF(kMaxFillSide, h / w * kMaxFillSide) : QSizeF(w / h * kMaxFillSide, kMaxFillSide);
        }
        g_firstImageSize = target;
    } else {
        target = g_firstImageSize;
        source = fillSourceRect(imageSize, target);
    }
    // At least one pixel each way: 10000 × 5 scales to 500 × 0.25, which would round to a height
    // of 0.
    const QSize pixels(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    const QImage canvas = drawn(image, pixels, source, QRectF(QPointF(), QSizeF(pixels)), Qt::black);
    if (canvas.isNull()) {
        return -2;
    }
    return MyCGImageWriteToFile(canvas, dstPath);
}

int PhotoOrientationHelper::fixPhotoKeepProportion(const QString& srcPath, const QString& dstPath)
{
    return fixPhotoKeepProportion(srcPath, dstPath,
                                  CommonFunUI::mainBundleInfoForKey(GifMakerConstants::kGIFBlackBorder).toBool());
}

int PhotoOrientationHelper::fixPhotoKeepProportion(const QString& srcPath, const QString& dstPath, bool blackGround)
{
    QMutexLocker lock(&g_sizeMutex);
    const QImage image = ImageIOHelper::readImage(srcPath);
    if (image.isNull()) {
        return -1;
    }
    // Set only once the photo has been read, so an unreadable one leaves the earlier size in
    // place.
    g_firstImageSize = QSizeF(kLetterboxWidth, kLetterboxHeight);
    const QImage canvas = drawn(image, QSize(kLetterboxWidth, kLetterboxHeight), QRectF(QPointF(), image.size()),
                                letterboxRect(image.size()), blackGround ? Qt::black : Qt::white);
    if (canvas.isNull()) {
        return -2;
    }
    return MyCGImageWriteToFile(canvas, dstPath);
}

// The path checks return before any file is touched. Opening truncates an existing file, so its
// old content is gone from then on, whatever the writer returns.
int PhotoOrientationHelper::MyCGImageWriteToFile(const QImage& image, const QString& path)
{
    if (image.isNull() || path.isEmpty()) {
        return -1;
    }
    if (QDir::isRelativePath(path)) {
        IM_Logger::share().logError("MyCGImageWriteToFile CFURLCreateWithFileSystemPath failed!");
        return -2;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        IM_Logger::share().logError("MyCGImageWriteToFile CGImageDestinationCreateWithURL failed!");
        return -3;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(kJpegQuality);
    // The flush is part of the test because buffered bytes may fail only when they reach the disk.
    // On failure the partial file is removed.
    if (!writer.write(image) || !file.flush()) {
        IM_Logger::share().logError("MyCGImageWriteToFile CGImageDestinationFinalize failed to write image to %s",
                                    qUtf8Printable(path));
        file.close();
        file.remove();
        return -4;
    }
    return 0;
}
