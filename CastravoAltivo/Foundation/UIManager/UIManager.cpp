/*
 * Looks up slices by name and cuts images into the pieces needed for stretchable drawing. The
 * lookups all end in the shared SlicesManager, which reloadConfigs fills from the sheet list held
 * here. Cropping runs in two steps: a pure calculation of rectangles in bottom-left point
 * coordinates, then one crop per rectangle, so the pieces come back in the order of the
 * rectangles.
 */
#include "Foundation/UIManager/UIManager.h"

#include "Groundel/SlicesManager.h"
#include "Platform/Geometry.h"

#include <QPainter>

// These names do double duty: sheetFilePath turns each into a file name, and the shortcuts below
// pass the same spelling as the sheet to search. Changing one means changing the file and the
// shortcut with it. The list is built on the first call and the returned reference stays valid
// afterwards.
const QStringList& UIManager::sheetList()
{
    static const QStringList sheets{
        QStringLiteral("MainSlice"),    QStringLiteral("window"),          QStringLiteral("illustration"),
        QStringLiteral("FormatIcons"),  QStringLiteral("DeviceSlice"),     QStringLiteral("ToolboxSlice"),
        QStringLiteral("RestoreSlice"), QStringLiteral("DeviseThumbnail"), QStringLiteral("Animation"),
        QStringLiteral("Animation2"),   QStringLiteral("Animation3"),      QStringLiteral("Animation4"),
        QStringLiteral("Animation5"),   QStringLiteral("convertSpeedUp"),  QStringLiteral("downloadSpeedUp"),
        QStringLiteral("Guidancemap"),  QStringLiteral("BurnAnimation"),   QStringLiteral("VCompress1"),
        QStringLiteral("VCompress2"),   QStringLiteral("TBFuctions"),      QStringLiteral("CDBurner"),
        QStringLiteral("multiTrack"),   QStringLiteral("Account"),         QStringLiteral("FormatIcons2"),
    };
    return sheets;
}

QImage UIManager::sliceNamed(const QString& slice, const QString& sheet)
{
    return SlicesManager::defaultManager().sliceNamed(slice, sheet);
}

// Generates a one-line method that fixes the sheet name. The sheet must be a string literal,
// because QStringLiteral builds its data at compile time.
#define UIMANAGER_SHORTCUT(method, sheet)                                                                              \
    QImage UIManager::method(const QString& slice)                                                                     \
    {                                                                                                                  \
        return sliceNamed(slice, QStringLiteral(sheet));                                                               \
    }

UIMANAGER_SHORTCUT(sliceNamedInMain, "MainSlice")
UIMANAGER_SHORTCUT(sliceNamedInWindow, "window")
UIMANAGER_SHORTCUT(sliceNamedInDevice, "DeviceSlice")
UIMANAGER_SHORTCUT(sliceNamedInDeviceThumbnail, "DeviseThumbnail")
UIMANAGER_SHORTCUT(sliceNamedInToolbox, "ToolboxSlice")
UIMANAGER_SHORTCUT(sliceNamedInRestore, "RestoreSlice")
UIMANAGER_SHORTCUT(sliceNamedInAnimation, "Animation")
UIMANAGER_SHORTCUT(sliceNamedInAnimation2, "Animation2")
UIMANAGER_SHORTCUT(sliceNamedInAnimation3, "Animation3")
UIMANAGER_SHORTCUT(sliceNamedInAnimation4, "Animation4")
UIMANAGER_SHORTCUT(sliceNamedInAnimation5, "Animation5")
UIMANAGER_SHORTCUT(sliceNamedInTurboModeAnimation, "downloadSpeedUp")
UIMANAGER_SHORTCUT(sliceNamedInSpeedUpAnimation, "convertSpeedUp")
UIMANAGER_SHORTCUT(sliceNamedInIllustration, "illustration")
UIMANAGER_SHORTCUT(sliceNamedInGuideMap, "Guidancemap")
UIMANAGER_SHORTCUT(sliceNamedInBurnAnimation, "BurnAnimation")

#undef UIMANAGER_SHORTCUT

QImage UIManager::cropImageFromRect(const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.isEmpty()) {
        return {};
    }
    const qreal ratio = image.devicePixelRatio();
    const qreal height = image.height() / ratio;
    const QRectF source = Geometry::flipped(rect, height);
    // The crop is allocated in pixels and then given the source's ratio, so it keeps full
    // sharpness: 10 by 10 points at ratio 2 makes a 20 by 20 pixel image that still measures 10 by
    // 10. The ratio has to be set before the painter opens, so that the drawing below can use
    // points.
    QImage out(QSize(int(rect.width() * ratio), int(rect.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image,
                      QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
    return out;
}

QList<QRectF> UIManager::threePartRects(uint width, uint height, uint left, uint centre, uint right)
{
    const qreal w = width;
    const qreal h = height;
    // A right width of 0 means everything left over. With width 30, left 10 and centre 5, the
    // third piece starts at 15 and is 15 wide; with right 8 it starts at 22 instead, and whatever
    // lies between is skipped.
    const QRectF rightPiece =
        right != 0 ? QRectF(w - right, 0, right, h) : QRectF(left + centre, 0, w - left - centre, h);
    return {QRectF(0, 0, left, h), QRectF(left, 0, centre, h), rightPiece};
}

QList<QRectF> UIManager::ninePartRects(uint width, uint height, uint left, uint top)
{
    const qreal w = width;
    const qreal l = left;
    // The origin is at the bottom, so the top row starts at height minus top and comes first in
    // the list. The centre column and row are one point thick. For 20 by 20 with left 8 and top 8,
    // y is 12 and rest is 11: the rows cover 12 to 20, 11 to 12 and 0 to 11.
    const qreal y = qreal(height) - top;
    const qreal rest = w - l - 1;
    return {QRectF(0, y, l, top),   QRectF(l, y, 1, top),   QRectF(l + 1, y, rest, top),
            QRectF(0, y - 1, l, 1), QRectF(l, y - 1, 1, 1), QRectF(l + 1, y - 1, rest, 1),
            QRectF(0, 0, l, y - 1), QRectF(l, 0, 1, y - 1), QRectF(l + 1, 0, rest, y - 1)};
}

namespace {

QList<QImage> cropAll(const QImage& image, const QList<QRectF>& rects)
{
    QList<QImage> pieces;
    for (const QRectF& rect : rects) {
        // An empty rectangle, such as a cap of width 0, yields a null image that is still
        // appended, so a piece's index always matches its rectangle.
        pieces.append(UIManager::cropImageFromRect(image, rect));
    }
    return pieces;
}

QSize pointSize(const QImage& image)
{
    // Truncates to whole points: 31 pixels at ratio 1.5 count as 20.
    return QSize(int(image.width() / image.devicePixelRatio()), int(image.height() / image.devicePixelRatio()));
}

} // namespace

QList<QImage> UIManager::cropThreePartImages(const QImage& image, uint leftCapWidth, uint centerCapWidth,
                                             uint rightCapWidth)
{
    if (image.isNull()) {
        return {};
    }
    const QSize size = pointSize(image);
    return cropAll(
        image, threePartRects(uint(size.width()), uint(size.height()), leftCapWidth, centerCapWidth, rightCapWidth));
}

QList<QImage> UIManager::cropNinePartImages(const QImage& image, uint leftCapWidth, uint topCapHeight)
{
    if (image.isNull()) {
        return {};
    }
    const QSize size = pointSize(image);
    return cropAll(image, ninePartRects(uint(size.width()), uint(size.height()), leftCapWidth, topCapHeight));
}
