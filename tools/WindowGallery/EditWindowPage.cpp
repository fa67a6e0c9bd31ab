/*
 * Steps one edit window through its tabs over a generated ten-second clip and stacks the shots in
 * a column. The steps run in a callback queued before the modal call, since that call returns only
 * when the callback has clicked OK. Playback is paused first, so that the shots share one still
 * picture.
 */
#include "EditWindowPage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Questrel/IM_MediaItem.h"

#include <QTemporaryDir>
#include <QTimer>

bool renderEditWindowPage(const QString& output)
{
    QTemporaryDir folder;
    const auto item = galleryProbedClip(
        folder.filePath(QStringLiteral("Beach walk.mp4")),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x180:rate=25:duration=10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QList<QPair<QString, QImage>> rows;
    EffectWindowController edit(EffectWindowController::kTypeCrop);
    edit.setReadyDelayMs(200);
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        edit.playerCtrl()->playOrPause(); // paused at a picture
        galleryRunEvents(800);
        const QStringList tabs{QStringLiteral("Crop"), QStringLiteral("Effect"), QStringLiteral("Watermark"),
                               QStringLiteral("Subtitle"), QStringLiteral("Audio")};
        // Edit types count from 1 and the list of names from 0, so type 1 is captioned with the
        // name at 0, "Crop".
        for (int type = 1; type <= 4; ++type) {
            edit.changeViewByEditType(type);
            // Gives the new pane time to be laid out and drawn before the grab.
            galleryRunEvents(400);
            rows.append({QStringLiteral("Edit window on the %1 tab").arg(tabs.at(type - 1)),
                         edit.window()->grab().toImage()});
        }
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, EffectWindowController::kTypeCrop, QRect(), false);
    return rows.size() == 4 && galleryColumn(rows).save(output);
}
