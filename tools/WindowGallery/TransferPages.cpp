/*
 * Renders the phone transfer pages into two grids, one for the connection flow and one for the
 * transfer lists. Sample media files and thumbnails are written to a temporary folder, and the
 * records made from them feed the real controllers. Views are usually borrowed from their
 * controller, placed on a coloured ground, grabbed and handed back, which lets one controller
 * supply several pictures. Animation steps, pointer moves and task states are set by direct calls
 * instead of by a connected phone.
 */
#include "TransferPages.h"

#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/DataLayer/QVMobileDeviceDataSource.h"
#include "Foundation/DataLayer/QVMobileDeviceItem.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "GalleryDrawing.h"
#include "MainModule/Transfer/DeviceConnect/ConnectFailedViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/ConnectingViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/StartConnectViewCtrl.h"
#include "MainModule/Transfer/DeviceConnect/USBDebugViewCtrl.h"
#include "MainModule/Transfer/DeviceTransfer/TransferManagerViewCtrl.h"
#include "MainModule/Transfer/TransferViewCtrl.h"

#include "Devorin/AdbDevice.h"
#include "Devorin/MobileDeviceMgr.h"

#include <QApplication>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Pictures in rows of `columns`, each under its caption, on the gallery's dark ground.
QImage galleryGrid(const QList<QPair<QString, QImage>>& shots, int columns)
{
    // All cells take the largest width and the largest height found, so small pictures leave free
    // space and columns stay aligned.
    int cellWidth = 0;
    int cellHeight = 0;
    for (const auto& shot : shots) {
        cellWidth = std::max(cellWidth, shot.second.width());
        cellHeight = std::max(cellHeight, shot.second.height());
    }
    // Rounds up so that a part-filled last row still gets its space: 5 shots in 2 columns give (5
    // + 1) / 2 = 3 rows. The column count must be at least 1.
    const int rows = (int(shots.size()) + columns - 1) / columns;
    // Each cell adds 40 px of width and 60 px of height. Two columns of 900 px pictures make 40 +
    // 2 * 940 = 1920 px.
    QImage out(40 + columns * (cellWidth + 40), 20 + rows * (cellHeight + 60), QImage::Format_ARGB32_Premultiplied);
    out.fill(QColor(0x1c, 0x1c, 0x1e));
    QPainter painter(&out);
    for (int i = 0; i < shots.size(); ++i) {
        const int x = 40 + (i % columns) * (cellWidth + 40);
        const int y = 20 + (i / columns) * (cellHeight + 60);
        galleryCaption(painter, QPoint(x, y + 20), shots.at(i).first);
        // The picture starts 34 px below the cell's top, under the caption, which leaves 26 of the
        // 60 extra pixels as a gap below it.
        painter.drawImage(QPoint(x, y + 34), shots.at(i).second);
    }
    return out;
}

// A page's view on the window ground, as the host's body shows it.
QImage onGround(QWidget* view)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
    frame.setPalette(palette);
    // The ground takes the view's present size, so a caller that wants another size must resize
    // the view first.
    frame.resize(view->size());
    view->setParent(&frame);
    view->move(0, 0);
    // Changing a widget's parent hides it, so it has to be shown again.
    view->show();
    const QImage image = galleryShot(&frame);
    // Gives the view back before `frame` goes out of scope. A widget deletes its children, so
    // without this the controller's view would be destroyed along with the ground.
    view->setParent(nullptr);
    return image;
}

std::shared_ptr<DownloadedItem> sampleFile(const QTemporaryDir& folder, const QString& name, QColor from, QColor to,
                                           int lines)
{
    const QString path = folder.filePath(name);
    QFile media(path);
    if (!media.open(QIODevice::WriteOnly) || media.write("media") != 5) {
        return nullptr;
    }
    QImage picture(240, 135, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 240, 135);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    // The suffix is added to the full name, so "Song.mp3" gets "Song.mp3.jpg" and files that
    // differ only in extension keep separate thumbnails.
    const QString thumbnail = path + QStringLiteral(".jpg");
    picture.save(thumbnail);
    auto record = std::make_shared<DownloadedItem>();
    record->setFilePath(path);
    record->setThumbnailPath(thumbnail);
    // Length and size follow from `lines` so that the rows differ: 1080 gives 203 seconds and
    // 98,280,000 bytes. The song passes 0 and gets 95 seconds, no size and no bitrate.
    record->setTime(95 + lines / 10.0);
    record->setVideoSize(int64_t(lines) * 91'000);
    record->setResolution(lines);
    record->setVideoBitrate(lines > 0 ? 2'000'000 : 0);
    return record;
}

} // namespace

bool renderTransferConnectPage(const QString& output)
{
    QList<QPair<QString, QImage>> shots;
    StartConnectViewCtrl start;
    shots << qMakePair(QStringLiteral("Start page"), onGround(start.view()));
    StartConnectViewCtrl startWithCamera;
    startWithCamera.showUSBCameraSupport();
    shots << qMakePair(QStringLiteral("Start page, with camcorders (device window)"), onGround(startWithCamera.view()));
    ConnectingViewCtrl connecting;
    connecting.startConnectAnimation();
    // The animation is stepped by hand instead of waiting for its timer. These 60 steps come
    // before a stop and a restart, so the 70 in the caption count from the second start.
    for (int i = 0; i < 60; ++i) {
        connecting.tick();
    }
    connecting.stopConnectAnimation();
    connecting.startConnectAnimation();
    for (int i = 0; i < 70; ++i) {
        connecting.tick();
    }
    shots << qMakePair(QStringLiteral("Connecting, 70 ticks in"), onGround(connecting.view()));
    USBDebugViewCtrl guide;
    for (int tab = 0; tab < 4; ++tab) {
        // The same guide serves all four tabs, which works because onGround() returns the view
        // after each picture.
        guide.clickVersionButton(guide.versionButtons().at(tab));
        shots << qMakePair(QStringLiteral("USB debugging guide, tab %1").arg(tab), onGround(guide.view()));
    }
    ConnectFailedViewCtrl failed;
    // Indexed by the variant number and used only in the captions, so the order and the count of
    // five must match the loop below.
    const char* const names[] = {"generic", "Android authorisation", "asleep", "iOS passcode", "iOS trust"};
    for (int variant = 0; variant < 5; ++variant) {
        failed.swithViewWithType(variant);
        shots << qMakePair(QStringLiteral("Failure %1: %2").arg(variant).arg(QLatin1String(names[variant])),
                           onGround(failed.view()));
    }
    return galleryGrid(shots, 2).save(output);
}

bool renderTransferPage(const QString& output)
{
    // Declared first so that the files stay on disk until the pages that show them are gone.
    QTemporaryDir media;
    QList<QPair<QString, QImage>> shots;
    MobileDeviceMgr manager;
    QVMobileDeviceDataSource devices;
    {
        // No phone: the flow's start page, the notice and its pop-up over it.
        TransferViewCtrl page(&manager, &devices);
        page.addDownloadedItem(
            {sampleFile(media, QStringLiteral("Holiday in the mountains, day one (full).mp4"), QColor(0xE0, 0x7A, 0x3B),
                        QColor(0x3B, 0x2A, 0x6E), 1080),
             sampleFile(media, QStringLiteral("Interview.mov"), QColor(0x5A, 0x8F, 0x4E), QColor(0x1E, 0x33, 0x2A),
                        720),
             sampleFile(media, QStringLiteral("Song.mp3"), QColor(0x33, 0x33, 0x33), QColor(0x11, 0x11, 0x11), 0)});
        // The page below room for its pop-up, as the main window's bar gives it.
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor().color());
        window.setPalette(palette);
        // 900 by 734: the page fills the lower 564 px and leaves 170 px above it for the pop-up.
        window.resize(900, 564 + 170);
        page.view()->setParent(&window);
        page.view()->setGeometry(0, 170, 900, 564);
        window.show();
        page.startShowView();
        QApplication::processEvents();
        shots << qMakePair(QStringLiteral("No phone: the start page and the waiting notice"), window.grab().toImage());
        page.showWaitTransferView();
        // Waits for the zoom to end, but for no more than 60 rounds of 10 ms, so a zoom that does
        // not finish cannot hang the gallery.
        for (int i = 0; i < 60 && page.popupWindow()->isZooming(); ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        // Its content as it settles after the zoom.
        page.popupWindow()->interruptZoom();
        QApplication::processEvents();
        const QRect cell = page.waitTable()->visualRect(page.waitTable()->model()->index(1, 0));
        // The handler is called directly with the centre of the second row, so the real pointer is
        // not needed.
        page.waitTableMouseMoved(cell.center());
        QApplication::processEvents();
        QImage combined = window.grab().toImage();
        QPainter painter(&combined);
        // The pop-up is a window of its own and is missing from the page's grab. Its content is
        // grabbed separately and painted at its screen position mapped into the page's window.
        const QImage popup = page.popupWindow()->contentView()->grab().toImage();
        const QPoint at = window.mapFromGlobal(page.popupWindow()->geometry().topLeft());
        painter.drawImage(at, popup);
        painter.end();
        shots << qMakePair(QStringLiteral("The pop-up of the waiting files, the pointer over the second"), combined);
        page.closeWaitPopup();
    }
    {
        // A phone: rows waiting, running, done and failed.
        auto device = std::make_shared<AdbDevice>(QStringLiteral("GALLERY1"), QStringLiteral("device"));
        auto item = std::make_shared<QVMobileDeviceItem>(device);
        TransferManagerViewCtrl list;
        // Sized here because onGround() keeps whatever size the view has.
        list.view()->resize(900, 520);
        list.addTransferItem({sampleFile(media, QStringLiteral("Failed clip.avi"), QColor(0x8A, 0x3C, 0x3C),
                                         QColor(0x2A, 0x10, 0x10), 480),
                              sampleFile(media, QStringLiteral("Done clip.mp4"), QColor(0x3C, 0x9E, 0xD8),
                                         QColor(0xF2, 0xD4, 0x8A), 1080),
                              sampleFile(media, QStringLiteral("Running clip.mkv"), QColor(0xB5, 0x4C, 0x8F),
                                         QColor(0x2B, 0x1A, 0x3A), 720),
                              sampleFile(media, QStringLiteral("Waiting clip.mov"), QColor(0x5A, 0x8F, 0x4E),
                                         QColor(0x1E, 0x33, 0x2A), 2160),
                              sampleFile(media, QStringLiteral("Not sent yet.mp4"), QColor(0xE0, 0x7A, 0x3B),
                                         QColor(0x3B, 0x2A, 0x6E), 360)},
                             item);
        // Paired with the nodes by index, so there must be no more than five nodes. The files are
        // added from failed to not sent while these values run the other way, so names and states
        // agree when nodes() lists the last added file first.
        const uint64_t statuses[] = {0, 1, 2, 4, 5};
        const auto nodes = list.nodes();
        for (int i = 0; i < nodes.size(); ++i) {
            const auto& record = nodes.at(i)->downloadItem();
            record->setTaskStatus(statuses[i]);
            if (statuses[i] == 2) {
                record->setPercent(45);
                record->setTaskStateStr(QStringLiteral("Transfering to device..."));
            }
            // The record is completed before the row is told to show it. The running row gets a
            // progress call as well, which passes on its 45 percent.
            list.rowFor(nodes.at(i))->displayViewCtroller(record);
            if (statuses[i] == 2) {
                list.rowFor(nodes.at(i))->taskProgressChanged(record);
            }
        }
        list.refreshTransferTableView();
        shots << qMakePair(QStringLiteral("Task list: not sent, waiting, running, done, failed"),
                           onGround(list.view()));
        // A second controller that never receives an item, so the refresh has an empty list to
        // show.
        TransferManagerViewCtrl empty;
        empty.view()->resize(900, 520);
        empty.refreshTransferTableView();
        shots << qMakePair(QStringLiteral("Empty task list: the guide"), onGround(empty.view()));
    }
    return galleryGrid(shots, 2).save(output);
}
