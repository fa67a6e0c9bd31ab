/*
 * Renders the Download page in three states and the link dialogs with the turbo window. The
 * Download page is one controller stepped through its tabs, with a replaced dispatcher factory
 * that has to be set before the page is built and reset after it is gone. The dialogs are driven
 * through their own fields and click handlers, so a refusal is the real answer to the text put in.
 */
#include "DownloadPagePages.h"

#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "GalleryDrawing.h"
#include "MainModule/Download/BatchURLWndCtrl.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/PasteURLWndCtrl.h"
#include "MainModule/Download/TurboAminWindowCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

using namespace DrayfenConstants;

bool renderDownloadPage(const QString& output)
{
    // A dispatcher whose tool never runs: the page shows its lists as they are.
    DownloadingViewCtr::setDispatcherFactory([](const QVariantMap&) {
        // The preferences handed to the factory are ignored in favour of a path with no tool
        // behind it and a task limit of 0.
        return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
            {{kPrefNimbrel, QStringLiteral("/nonexistent/NimbrelCmd")},
             {kPrefFFmpeg, QStringLiteral("/usr/bin/ffmpeg")},
             {kPrefMaxTasks, 0}});
    });
    QList<QPair<QString, QImage>> shots;
    {
        DownloadViewCtrl page;
        page.view()->resize(1000, 600);
        page.view()->show();
        page.startShowView();
        shots.append({QStringLiteral("Download page, Downloading"), galleryShot(page.view())});
        // A finished download while Downloading shows: the red dot on Finished.
        page.downloadedBtn()->setDrawRedOval(true);
        shots.append({QStringLiteral("Download page, a download just finished"), galleryShot(page.view())});
        page.switchDispalyContent(page.downloadedBtn());
        shots.append({QStringLiteral("Download page, Finished"), galleryShot(page.view())});
        page.view()->hide();
    }
    // The page has been destroyed by now; emptying the factory keeps this stand-alone setup from
    // reaching pages rendered later in the same process.
    DownloadingViewCtr::setDispatcherFactory({});
    return galleryColumn(shots).save(output);
}

bool renderLinkIntakePage(const QString& output)
{
    QList<QPair<QString, QImage>> shots;
    BatchURLWndCtrl batch;
    // Two full addresses and one without a scheme; the second is long enough to show how the text
    // area treats a line wider than itself.
    batch.txtBatchURL()->setPlainText(
        QStringLiteral("https://www.example.com/videos/watch?id=1\nhttps://www.example.com/videos/watch?id=2&list="
                       "a-very-long-playlist-name-that-does-not-wrap-in-the-text-area\nwww.example.com/clip"));
    shots.append({QStringLiteral("Batch dialog, pre-filled"), galleryShot(batch.window())});
    batch.txtBatchURL()->setPlainText(QStringLiteral("no link here"));
    batch.clickDownload();
    shots.append({QStringLiteral("Batch dialog, Download refused"), galleryShot(batch.window())});
    batch.window()->hide();

    PasteURLWndCtrl paste;
    paste.txtURL()->setText(QStringLiteral("www.a b"));
    paste.clickDownload();
    shots.append({QStringLiteral("Paste dialog, Download refused"), galleryShot(paste.window())});
    paste.window()->hide();
    // The dialogs' row is composed here because the list is cleared and used again for the turbo
    // pictures.
    const QImage dialogs = galleryRow(shots);

    shots.clear();
    for (const int32_t type : {0, 1}) {
        TurboAminWindowCtrl turbo;
        turbo.setAminType(type);
        if (type == 0) {
            turbo.setDisplayForDownload();
        }
        // Frames 2 to 45 played: the middle of the animation.
        for (int step = 0; step < 44; ++step) {
            turbo.updateConnectingImage();
        }
        shots.append({type == 0 ? QStringLiteral("Turbo mode (download layout), frame 45")
                                : QStringLiteral("High Speed Conversion, frame 45"),
                      galleryShot(turbo.window())});
        turbo.window()->hide();
    }
    return galleryStack({dialogs, galleryRow(shots)}).save(output);
}
