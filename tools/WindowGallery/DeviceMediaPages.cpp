/*
 * Builds a column of captioned pictures from the device media window, the thumbnail grid and the
 * export window. The sample builders supply a camcorder with generated clips and a set of phone
 * videos; controllers are then put into each state by direct calls, and the result is grabbed as a
 * caption and image pair. The pictures of the media window share one instance, so each starts from
 * the state the one before it left. If a sample clip can't be made, the page stops before anything
 * is drawn.
 */
#include "DeviceMediaPages.h"

#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "GalleryDrawing.h"
#include "MainModule/LoadMobileDevice/DeviceMediaAddCtrl.h"
#include "MainModule/LoadMobileDevice/DeviceMediaLoadWndCtrl.h"
#include "MainModule/LoadMobileDevice/DeviceMediaTableViewCtrl.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserView.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewCrtl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"

#include "Devorin/MediaRecord.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// A diagonal gradient with a faint ring in the middle, whose radius is a quarter of the height: 33
// pixels at the default 240 by 135, 27 at 110 by 110.
QImage still(QColor from, QColor to, QSize size = {240, 135})
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.height() / 4, size.height() / 4);
    return picture;
}

// Indexed by position from both sample builders. The phone videos use all five pairs, so a sixth
// title needs a sixth pair here.
const QList<QPair<QColor, QColor>> kStills{{QColor(0x2f, 0x6f, 0x9f), QColor(0x9f, 0xc8, 0x6a)},
                                           {QColor(0xb0, 0x5a, 0x3c), QColor(0xf0, 0xd0, 0x80)},
                                           {QColor(0x44, 0x2a, 0x7a), QColor(0xd8, 0x6a, 0x9c)},
                                           {QColor(0x1e, 0x5e, 0x4e), QColor(0x7a, 0xc8, 0xd8)},
                                           {QColor(0x6a, 0x6a, 0x2a), QColor(0xe8, 0xb0, 0x40)}};

// A camcorder of four probed clips, each with its still.
std::shared_ptr<cameraMediaItem> sampleCamcorder(const QTemporaryDir& folder)
{
    QList<std::shared_ptr<IM_MediaItem>> clips;
    const QStringList names{QStringLiteral("Beach walk"), QStringLiteral("Birthday cake"),
                            QStringLiteral("A very long title of a clip recorded at the lake in the evening"),
                            QStringLiteral("Garden")};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = folder.filePath(names.at(i) + QStringLiteral(".mts"));
        // Has a test pattern encoded as MPEG-2 in a transport stream. The clips last 2, 5, 8 and
        // 11 seconds, so the durations in the list differ. One clip that fails makes the whole
        // camcorder null.
        auto clip = galleryProbedClip(
            path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=320x180:rate=25:duration=%1").arg(2 + 3 * i),
                   QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-f"), QStringLiteral("mpegts")});
        if (!clip) {
            return nullptr;
        }
        // scaled ignores the aspect ratio by default, so the 240 by 135 still is squeezed into the
        // square and its ring turns into an upright oval.
        clip->setImage(still(kStills.at(i).first, kStills.at(i).second).scaled(110, 110));
        clips << clip;
    }
    auto camera = std::make_shared<cameraMediaItem>();
    camera->setVendorName(QStringLiteral("Sorrel"));
    camera->setProductName(QStringLiteral("HD-CX405"));
    camera->setLoadedClips(clips);
    return camera;
}

// Phone videos: device media records (playable) with stills.
QList<std::shared_ptr<QVMediaNode>> samplePhoneNodes()
{
    QList<std::shared_ptr<QVMediaNode>> nodes;
    const QStringList titles{QStringLiteral("IMG_0412"), QStringLiteral("IMG_0413"), QStringLiteral("IMG_0420"),
                             QStringLiteral("Holiday video with a long name"), QStringLiteral("IMG_0433")};
    for (int i = 0; i < titles.size(); ++i) {
        MediaTags tags;
        tags.title = titles.at(i);
        tags.mediaType = 2;
        // Sizes rise from 12,000,000 to 24,400,000 bytes over the five videos. The same number
        // goes into the record's tags and onto the node below, so the two agree.
        tags.filesize = 12000000 + i * 3100000;
        auto node = std::make_shared<QVMediaNode>();
        node->setTitle(titles.at(i));
        node->setMediaItem(std::shared_ptr<IMedia>(
            std::make_shared<MediaRecord>(i + 1, QStringLiteral("/DCIM/100APPLE/%1.MOV").arg(titles.at(i)), tags)));
        node->setArtworkImage(still(kStills.at(i).first, kStills.at(i).second, {110, 110}));
        node->setSize(tags.filesize);
        nodes << node;
    }
    return nodes;
}

// Showing a dialog that is already visible does no harm, so this can be called after each change
// of state. The events run in between let the new state be laid out and painted before the grab.
QImage shotOf(DeviceMediaLoadWndCtrl& window)
{
    ModalRunDialog* dialog = window.window();
    dialog->show();
    galleryRunEvents(150);
    return galleryShot(dialog);
}

} // namespace

bool renderDeviceMediaPage(const QString& output)
{
    // Declared before the camera, so the clip files stay on disk until the camera and the windows
    // showing it are gone.
    QTemporaryDir folder;
    const auto camera = sampleCamcorder(folder);
    if (!camera) {
        return false;
    }
    QList<QPair<QString, QImage>> shots;
    {
        // The list: two of four selected, the status line naming them.
        DeviceMediaLoadWndCtrl window;
        window.window()->resize(DeviceMediaLoadWndCtrl::kWidth, 520);
        window.showCameraMediaView(camera);
        QVCustomTableView* table = window.tableViewCtrl()->tableView();
        // Select without a clearing flag adds to the selection, so the second call keeps row 0 and
        // adds row 2. Each range spans columns 0 to 5 of its row.
        table->selectionModel()->select(QItemSelection(table->model()->index(0, 0), table->model()->index(0, 5)),
                                        QItemSelectionModel::Select);
        table->selectionModel()->select(QItemSelection(table->model()->index(2, 0), table->model()->index(2, 5)),
                                        QItemSelectionModel::Select);
        shots << qMakePair(QStringLiteral("List, two selected: \"%1\"").arg(window.statusLabel()->text()),
                           shotOf(window));

        // The embedded connection page (no phone, camcorders named).
        window.setCurDeviceItem(nullptr);
        window.goToConnectView(nullptr);
        shots << qMakePair(QStringLiteral("No device: the connection page"), shotOf(window));

        // The empty state.
        auto empty = std::make_shared<cameraMediaItem>();
        empty->setProductName(QStringLiteral("Flash disk"));
        // A camera that exists but has no clips gives the empty state, unlike the null device
        // above, which leads to the connection page.
        empty->setLoadedClips({});
        window.showCameraMediaView(empty);
        shots << qMakePair(QStringLiteral("Empty list"), shotOf(window));
        // Switches the same empty device from the list to the thumbnails; no new data is loaded.
        window.showMediaView(false);
        shots << qMakePair(QStringLiteral("Empty thumbnails"), shotOf(window));
        window.window()->hide();
    }
    {
        // The grid of phone videos: one selected, the pointer over another.
        DeviceImageBrowserViewCrtl grid;
        DeviceImageBrowserView* view = grid.imageBrowserView();
        view->resize(DeviceMediaLoadWndCtrl::kWidth, 400);
        grid.reloadDataWithItems(samplePhoneNodes());
        view->show();
        // The view has to be shown and laid out first, because the position of the fourth item is
        // asked for below.
        galleryRunEvents(100);
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select);
        const QPoint over = view->visualRect(view->model()->index(3, 0)).center();
        // The item's centre is in viewport coordinates, and a scrolling view gets its mouse events
        // through the viewport, so the made-up move is sent there. Row 3 is the fourth item; row
        // 1, selected above, is the second.
        QMouseEvent move(QEvent::MouseMove, over, view->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        galleryRunEvents(100);
        shots << qMakePair(QStringLiteral("Thumbnails: second selected, pointer on the fourth"), galleryShot(view));
    }
    {
        // The export window at work, and with a failure report.
        DeviceMediaAddCtrl working;
        working.window()->show();
        working.titleLabel()->setText(QStringLiteral("Adding Files(2/3): IMG_0413.MOV"));
        // No import runs here. The bar and the percent text are set separately and must be kept in
        // step by hand: 0.45 and "45%".
        working.progressBar()->setProgress(0.45);
        working.percentLabel()->setText(QStringLiteral("45%"));
        galleryRunEvents(100);
        shots << qMakePair(QStringLiteral("Adding Files, working"), galleryShot(working.window()));

        // A second controller, so that the widgets hidden for the report don't touch the working
        // window.
        DeviceMediaAddCtrl failed;
        failed.window()->show();
        // One map per failed file, with the file's name under the loader's key. The report text is
        // built by the controller's own function, so the picture follows its wording.
        const QVariantList failures{QVariantMap{{kLoaderFailNameKey, QStringLiteral("IMG_0420.MOV")}},
                                    QVariantMap{{kLoaderFailNameKey, QStringLiteral("IMG_0433.MOV")}}};
        failed.failureLabel()->setText(DeviceMediaAddCtrl::failureReportText(failures));
        failed.failureLabel()->show();
        failed.titleLabel()->hide();
        failed.percentLabel()->hide();
        failed.progressBar()->hide();
        failed.button()->setText(QStringLiteral("OK"));
        galleryRunEvents(100);
        shots << qMakePair(QStringLiteral("Adding Files, two failures"), galleryShot(failed.window()));
    }
    return galleryColumn(shots).save(output);
}
