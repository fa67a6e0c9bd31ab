#include "ControlKitPages.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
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

namespace {

void caption(QPainter& painter, QPoint at, const QString& text)
{
    painter.setPen(QColor(0x9a, 0x9a, 0x9a));
    painter.setFont(FontExtension::customFontOfSize(13).value_or(QFont()));
    painter.drawText(at, text);
}

// What the panel paints itself, without a window ground behind it.
QImage painted(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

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
    caption(painter, {20, 24}, QStringLiteral("BackgroundView mask 1, radius 8, bottom line"));
    painter.drawImage(QPoint(20, 34), painted(titleBar));

    BackgroundView framed;
    framed.resize(280, 120);
    framed.setBackgroundColor(ThemeColor::backgroundColor(), false);
    framed.setBoundsLineColor(ThemeColor::plainColor(QColor(0x7b, 0x4d, 0xbc)), false);
    framed.setBoundsToMask(15);
    caption(painter, {20, 104}, QStringLiteral("BackgroundView mask 15 with outline"));
    painter.drawImage(QPoint(20, 114), painted(framed));

    GradientBackgroundView banner;
    banner.resize(280, 60);
    caption(painter, {20, 264}, QStringLiteral("Gradient banner (band at the bottom edge)"));
    painter.drawImage(QPoint(20, 274), painted(banner));

    CustomBox box;
    box.resize(200, 80);
    box.setBoundsToMask(3);
    box.setTopLineColor(ThemeColor::plainColor(QColor(0xf9, 0x74, 0x5f)));
    caption(painter, {20, 364}, QStringLiteral("CustomBox mask 3 with top line"));
    painter.drawImage(QPoint(20, 374), painted(box));

    GradientBackgroundBox bannerBox;
    bannerBox.resize(120, 80);
    caption(painter, {240, 364}, QStringLiteral("Banner box"));
    painter.drawImage(QPoint(240, 374), painted(bannerBox));

    RoundBackgroundView round;
    round.resize(120, 60);
    round.setCornerRadius(10);
    round.setBordColor(ThemeColor::plainColor(Qt::white));
    caption(painter, {380, 364}, QStringLiteral("Round panel"));
    painter.drawImage(QPoint(380, 374), painted(round));

    WarningBoxParameter parameter;
    parameter.str_title = QStringLiteral("Warning");
    parameter.str_header = QStringLiteral("The codec for this output is not installed.");
    parameter.str_text_a = QStringLiteral("1. Install a player that brings the codec.");
    parameter.str_text_b = QStringLiteral("2. Choose the output format again.");
    parameter.str_text_c = QStringLiteral("Go to the download page");
    parameter.str_url_c = QStringLiteral("https://www.example.com/codec/");
    qv_show_warningbox(&parameter);
    QApplication::processEvents();
    caption(painter, {360, 24}, QStringLiteral("Warning box with its link"));
    painter.drawImage(QPoint(360, 34), g_warningbox->grab().toImage());
    g_warningbox->setVisible(false);

    painter.end();
    return page.save(output);
}
