/*
 * Pictures the edit window with an effect and changed picture settings over a generated ten-second
 * clip. The modal call at the end blocks, so the work sits in a zero-delay timer callback queued
 * beforehand, which runs in the window's event loop: it waits, pauses, sets the controls, grabs
 * and closes. The shots gathered in rows double as the sign of success, since an early exit leaves
 * fewer than three.
 */
#include "EditEffectPage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Effect/EffectViewController.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Questrel/IM_MediaItem.h"

#include <QTemporaryDir>
#include <QTimer>

bool renderEditEffectPage(const QString& output)
{
    QTemporaryDir folder;
    const auto item =
        galleryProbedClip(folder.filePath(QStringLiteral("Harbour at dusk.mp4")),
                          {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=320x180:rate=25:duration=10"), QStringLiteral("-c:v"),
                           QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    if (!item) {
        return false;
    }
    QList<QPair<QString, QImage>> rows;
    EffectWindowController edit(EffectWindowController::kTypeEffect);
    edit.setReadyDelayMs(200);
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        edit.playerCtrl()->playOrPause(); // paused at a picture
        galleryRunEvents(600);
        auto* pane = dynamic_cast<EffectViewController*>(edit.pane(1));
        if (!pane) {
            // The window has to be closed on this path too, or the modal call would go on waiting.
            edit.clickOKBtn();
            return;
        }
        rows.append({QStringLiteral("Edit window on the Effect tab, None chosen"), edit.window()->grab().toImage()});
        // A user's choices: the "Old Film" thumbnail, brighter and more contrast.
        ImageBrowserView* browser = pane->imageBrowser();
        // The highlighted thumbnail and the applied effect are set by separate calls, so both need
        // the same index.
        browser->setSelectionIndexes({2});
        pane->changeEffectIndex(2);
        pane->brightnessSlider()->setValue(20);
        pane->contrastSlider()->setValue(30);
        // Gives the preview time to show the new settings before the grab.
        galleryRunEvents(800);
        rows.append({QStringLiteral("Old Film chosen, brightness 20, contrast 30"), edit.window()->grab().toImage()});
        const QImage paneShot = pane->view()->grab().toImage();
        rows.append({QStringLiteral("The Effect pane at twice its size"),
                     paneShot.scaled(paneShot.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, EffectWindowController::kTypeEffect, QRect(), false);
    return rows.size() == 3 && galleryColumn(rows).save(output);
}
