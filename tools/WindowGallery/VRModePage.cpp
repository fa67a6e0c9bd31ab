/*
 * Draws four variants of the VR mode chooser and lays them out on one dark page, two to a row.
 * Each table entry is turned into a real chooser window, grabbed once its pending events have run,
 * and thrown away. The largest grab sets a common cell size, so the page can be sized before the
 * painter places captions and pictures.
 */
#include "VRModePage.h"

#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingViewController.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingWndCtrl.h"
#include "GalleryDrawing.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QPainter>

namespace {

struct Showing {
    QString caption;
    int32_t style;
    int32_t mode;
    int32_t projection;
    int hoveredMode; // -1 for none
};

QImage chooserPicture(const Showing& showing)
{
    VideoModeSettingWndCtrl chooser(showing.style);
    chooser.setVideoMode(showing.mode);
    chooser.setProjection(showing.projection);
    QDialog* window = chooser.window();
    // A mode for which the lookup gives no button, as -1 is meant to, leaves the chooser without a
    // hovered picture.
    if (VRIMageRadioButton* hovered = chooser.videoModeSettingViewController()->modeButton(showing.hoveredMode)) {
        hovered->setMouseInside(true);
    }
    window->show();
    QApplication::processEvents();
    return window->grab().toImage();
}

} // namespace

bool renderVRModePage(const QString& output)
{
    const QList<Showing> showings{
        {QStringLiteral("Style 2, 2D 360 degree, Source"), 2, VRVideoMode2D360, VRProjectionSource, -1},
        {QStringLiteral("Style 2, 3D 180 degree Top/Bottom, Rectilinear"), 2, VRVideoMode3D180TopBottom,
         VRProjectionRectilinear, -1},
        {QStringLiteral("Style 2, 3D 360 degree Left/Right, pointer over 3D 180 Left/Right"), 2,
         VRVideoMode3D360LeftRight, VRProjectionSource, VRVideoMode3D180LeftRight},
        {QStringLiteral("Style 1 (no projection), 2D 180 degree"), 1, VRVideoMode2D180, VRProjectionSource, -1},
    };
    QList<QImage> pictures;
    QSize cell;
    for (const Showing& showing : showings) {
        pictures.append(chooserPicture(showing));
        // An empty QSize is -1 by -1, so the first picture always replaces it.
        cell = cell.expandedTo(pictures.last().size());
    }
    constexpr int kColumns = 2;
    constexpr int kGap = 40;
    // Rounds up: 4 pictures give (4 + 1) / 2 = 2 rows, and 5 would give 3.
    const int rows = int((pictures.size() + kColumns - 1) / kColumns);
    QImage page(kGap + kColumns * (cell.width() + kGap), rows * (cell.height() + 2 * kGap) + kGap / 2,
                QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&page);
    for (int i = 0; i < pictures.size(); ++i) {
        // With 300 x 200 cells, picture 3 is in column 1, row 1, at x = 40 + 340 = 380 and y = 40
        // + 280 = 320.
        const QPoint at(kGap + (i % kColumns) * (cell.width() + kGap),
                        kGap + (i / kColumns) * (cell.height() + 2 * kGap));
        galleryCaption(painter, at - QPoint(0, 10), showings[i].caption);
        painter.drawImage(at, pictures[i]);
    }
    painter.end();
    return page.save(output);
}
