/*
 * Paints the control kit's background and box widgets onto one 1000 by 520 picture and saves it.
 * Each widget is a local that is sized, styled, turned into an image by paintedPicture and copied
 * to a fixed place, with its caption's anchor ten pixels above. The warning box takes another
 * route: it is opened through its own call, reached through a global and grabbed as a live window.
 * The result is whether the save succeeded.
 */
#include "ControlKitPages.h"
#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/View/CustomBox.h"
#include "Foundation/CocoaControl/View/GradientBackgroundBox.h"
#include "Foundation/CocoaControl/View/GradientBackgroundView.h"
#include "Foundation/CocoaControl/View/ImageBackgroundView.h"
#include "Foundation/CocoaControl/View/RoundBackgroundView.h"
#include "Foundation/CocoaControl/Window/QVWarningBox.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QApplication>
#include <QPainter>

bool renderPanelsPage(const QString& output)
{
    QImage page(1000, 520, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x50, 0x50, 0x54));
    QPainter painter(&page);

    BackgroundView titleBar;
    titleBar.resize(280, 40);
    titleBar.setBackgroundColor(ThemeColor::titleBarColor(), false);
    titleBar.setBottomLineColor(ThemeColor::mediaInfoboxLineColor(), false);
    titleBar.setBoundsToMask(1);
    titleBar.setCornerRadius(8);
    galleryCaption(painter, {20, 24}, QStringLiteral("BackgroundView mask 1, radius 8, bottom line"));
    painter.drawImage(QPoint(20, 34), paintedPicture(titleBar));

    BackgroundView framed;
    framed.resize(280, 120);
    framed.setBackgroundColor(ThemeColor::backgroundColor(), false);
    framed.setBoundsLineColor(ThemeColor::plainColor(QColor(0x7b, 0x4d, 0xbc)), false);
    // The mask is read as bits: 15 sets the lowest four, where the title bar's 1 sets just the
    // lowest and the CustomBox's 3 the lowest two.
    framed.setBoundsToMask(15);
    galleryCaption(painter, {20, 104}, QStringLiteral("BackgroundView mask 15 with outline"));
    painter.drawImage(QPoint(20, 114), paintedPicture(framed));

    GradientBackgroundView banner;
    banner.resize(280, 60);
    galleryCaption(painter, {20, 264}, QStringLiteral("Gradient banner (band at the bottom edge)"));
    painter.drawImage(QPoint(20, 274), paintedPicture(banner));

    CustomBox box;
    box.resize(200, 80);
    box.setBoundsToMask(3);
    box.setTopLineColor(ThemeColor::plainColor(QColor(0xf9, 0x74, 0x5f)));
    galleryCaption(painter, {20, 364}, QStringLiteral("CustomBox mask 3 with top line"));
    painter.drawImage(QPoint(20, 374), paintedPicture(box));

    // The bottom row keeps gaps of 20 pixels: the box ends at x 220, this one spans 240 to 360 and
    // the round panel starts at 380. A wider widget has to push its neighbours along.
    GradientBackgroundBox bannerBox;
    bannerBox.resize(120, 80);
    galleryCaption(painter, {240, 364}, QStringLiteral("Banner box"));
    painter.drawImage(QPoint(240, 374), paintedPicture(bannerBox));

    RoundBackgroundView round;
    round.resize(120, 60);
    round.setCornerRadius(10);
    round.setBordColor(ThemeColor::plainColor(Qt::white));
    galleryCaption(painter, {380, 364}, QStringLiteral("Round panel"));
    painter.drawImage(QPoint(380, 374), paintedPicture(round));

    WarningBoxParameter parameter;
    parameter.str_title = QStringLiteral("Warning");
    parameter.str_header = QStringLiteral("The codec for this output is not installed.");
    parameter.str_text_a = QStringLiteral("1. Install a player that brings the codec.");
    parameter.str_text_b = QStringLiteral("2. Choose the output format again.");
    parameter.str_text_c = QStringLiteral("Go to the download page");
    parameter.str_url_c = QStringLiteral("https://www.example.com/codec/");
    qv_show_warningbox(&parameter);
    // The opened box gets its pending show and layout events here, so that the grab below sees it
    // laid out.
    QApplication::processEvents();
    galleryCaption(painter, {360, 24}, QStringLiteral("Warning box with its link"));
    painter.drawImage(QPoint(360, 34), g_warningbox->grab().toImage());
    // The box is not a local of this function, so it would stay on screen after the return if it
    // were not hidden.
    g_warningbox->setVisible(false);

    // Ends painting before the save; the painter's destructor would run only after the return
    // expression had been evaluated.
    painter.end();
    return page.save(output);
}
