#pragma once

#include "Foundation/UIManager/UIStyle.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class MGHoverButton;

// The application's one entry to slice images: registers the current theme's sheets and hands
// out slices by name. GUI thread.
class UIManager {
public:
    // The theme's sheets, in registration order.
    static const QStringList& sheetList();

    static QImage sliceNamed(const QString& slice, const QString& sheet);
    static QImage sliceNamedInMain(const QString& slice);
    static QImage sliceNamedInWindow(const QString& slice);
    static QImage sliceNamedInDevice(const QString& slice);
    static QImage sliceNamedInDeviceThumbnail(const QString& slice);
    static QImage sliceNamedInToolbox(const QString& slice);
    static QImage sliceNamedInRestore(const QString& slice);
    static QImage sliceNamedInAnimation(const QString& slice);
    static QImage sliceNamedInAnimation2(const QString& slice);
    static QImage sliceNamedInAnimation3(const QString& slice);
    static QImage sliceNamedInAnimation4(const QString& slice);
    static QImage sliceNamedInAnimation5(const QString& slice);
    static QImage sliceNamedInTurboModeAnimation(const QString& slice);
    static QImage sliceNamedInSpeedUpAnimation(const QString& slice);
    static QImage sliceNamedInIllustration(const QString& slice);
    static QImage sliceNamedInGuideMap(const QString& slice);
    static QImage sliceNamedInBurnAnimation(const QString& slice);

    // Cropping. Rectangles are in the image's own coordinates with the origin at the bottom left;
    // sizes are truncated to whole points first. A null image gives a null result or an empty list.
    static QImage cropImageFromRect(const QImage& image, const QRectF& rect);
    static QList<QImage> cropThreePartImages(const QImage& image, uint leftCapWidth, uint centerCapWidth,
                                             uint rightCapWidth = 0);
    static QList<QImage> cropNinePartImages(const QImage& image, uint leftCapWidth, uint topCapHeight);
    // The rectangles those crops take, in the same order and coordinates.
    static QList<QRectF> threePartRects(uint width, uint height, uint left, uint centre, uint right);
    static QList<QRectF> ninePartRects(uint width, uint height, uint left, uint top);

    // Hover-button styling (with the hover button).
    static void setupHoverButtonTheme(MGHoverButton* button, const QString& sheet, const std::optional<UIStyle>& style);
    static void setupHoverButtonThemeInMain(MGHoverButton* button, const std::optional<UIStyle>& style);
    static void setupHoverButtonThemeInMain(MGHoverButton* button, const QString& sliceString);
    static void setupHoverButtonThemeInWindow(MGHoverButton* button, const QString& sliceString);

    // Theme: registers the current theme's sheets, replacing what was registered. With no sheet
    // folder (the light theme) nothing is registered.
    static void reloadConfigs();
    // Re-registers the sheets on every "kAppThemeDidChange"; subscribes once per process.
    static void registerThemeChangeNotifications();
    // "<theme sheet folder>/<sheet>.xml", or empty without a folder.
    static QString sheetFilePath(const QString& sheet);
};
