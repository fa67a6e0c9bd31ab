/*
 * Builds one picture from three labelled grabs of live windows playing generated clips. Two come
 * from the modal trim window, taken by a callback queued before the window blocks, and the third
 * from a preview player driven directly. Both parts append to one list of captioned images, which
 * is stacked and saved at the end. Timed event runs between the steps give players and drawing
 * time to catch up before each grab.
 */
#include "TrimPage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"
#include "MainModule/Edit/Trim/TrimWindowController.h"

#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Questrel/IM_MediaItem.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

std::shared_ptr<IM_MediaItem> clip(const QString& path)
{
    return galleryProbedClip(
        path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("testsrc=size=320x180:rate=25:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
               QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"),
               QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
               QStringLiteral("-c:a"), QStringLiteral("aac")});
}

} // namespace

bool renderTrimPage(const QString& output)
{
    // Declared before everything that uses the clips, so the folder and its files are removed
    // last.
    QTemporaryDir folder;
    const auto item = clip(folder.filePath(QStringLiteral("Beach walk.mp4")));
    QList<QPair<QString, QImage>> rows;

    {
        TrimWindowController trim;
        trim.setReadyDelayMs(200);
        // Queued first because runModalWithMediaItem holds this function until the window closes;
        // the callback runs inside that modal loop and ends it through OKClick.
        QTimer::singleShot(0, &trim, [&] {
            galleryRunEvents(1500);
            trim.playerCtrl()->playOrPause(); // paused at a picture
            // At 25 frames a second a frame lasts 40 ms, so 3480 ms is 3 s plus 480 / 40 = 12
            // frames, the 00:00:03:12 of the caption.
            trim.timelineCtrl()->seekPlayerToPosition(3480, false);
            galleryRunEvents(2500);
            rows.append({QStringLiteral("Trim window: the clip focused with its tiles, the playhead at 00:00:03:12 "
                                        "(Cut allowed), the time fields and the bottom bar"),
                         trim.window()->grab().toImage()});
            trim.incTimelineScale();
            for (int i = 0; i < 120; ++i) {
                trim.incTimelineScale();
            }
            trim.timelineCtrl()->seekPlayerToPosition(3480, false);
            galleryRunEvents(2500);
            rows.append({QStringLiteral("The same zoomed in by 121 steps of the zoom-in button"),
                         trim.window()->grab().toImage()});
            trim.OKClick();
        });
        trim.runModalWithMediaItem(item, QRect(), false);
    }
    {
        PlayerViewController preview;
        preview.view()->resize(900, 340);
        preview.initPlayerWithOptionHeight(30, false);
        preview.view()->show();
        preview.resetMediaItem(clip(folder.filePath(QStringLiteral("Second.mp4"))));
        galleryRunEvents(800);
        preview.playOrPause();
        galleryRunEvents(1200);
        preview.playOrPause();
        galleryRunEvents(800);
        rows.append({QStringLiteral("Dual preview in edit mode: original and output side by side, the 30 px bar with "
                                    "play, previous and next items, the slider and full screen"),
                     preview.view()->grab().toImage()});
        preview.stopAndClear();
    }

    // If the modal part ended early, fewer than three rows exist and nothing is saved.
    return rows.size() == 3 && galleryColumn(rows).save(output);
}
