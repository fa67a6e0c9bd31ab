#include "EditWindowPage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Effect/CropViewController.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A 10 s test picture of 320 × 180 in `folder`.
std::shared_ptr<IM_MediaItem> editClip(const QTemporaryDir& folder)
{
    return galleryProbedClip(
        folder.filePath(QStringLiteral("Beach walk.mp4")),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x180:rate=25:duration=10"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

} // namespace

bool renderEditWindowPage(const QString& output)
{
    QTemporaryDir folder;
    const auto item = editClip(folder);
    QList<QPair<QString, QImage>> rows;
    EffectWindowController edit(EffectWindowController::kTypeCrop);
    edit.setReadyDelayMs(200);
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        edit.playerCtrl()->playOrPause(); // paused at a picture
        galleryRunEvents(800);
        const QStringList tabs{QStringLiteral("Crop"), QStringLiteral("Effect"), QStringLiteral("Watermark"),
                               QStringLiteral("Subtitle"), QStringLiteral("Audio")};
        for (int type = 1; type <= 4; ++type) {
            edit.changeViewByEditType(type);
            galleryRunEvents(400);
            rows.append({QStringLiteral("Edit window on the %1 tab").arg(tabs.at(type - 1)),
                         edit.window()->grab().toImage()});
        }
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, EffectWindowController::kTypeCrop, QRect(), false);
    return rows.size() == 4 && galleryColumn(rows).save(output);
}

bool renderEditCropPage(const QString& output)
{
    QTemporaryDir folder;
    const auto item = editClip(folder);
    if (!item) {
        return false;
    }
    const tagRECT crop{60, 30, 260, 150};
    item->setCropRect(&crop);
    QList<QPair<QString, QImage>> rows;
    EffectWindowController edit(EffectWindowController::kTypeCrop);
    edit.setReadyDelayMs(200);
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        edit.playerCtrl()->playOrPause(); // paused at a picture
        galleryRunEvents(800);
        rows.append(
            {QStringLiteral("Crop pane, 200 x 120 of 320 x 180 dimmed around"), edit.window()->grab().toImage()});
        // The top-right handle dragged in by a quarter of the picture.
        if (CropWindow* overlay = edit.cropWindow()) {
            QWidget* border = overlay->border();
            const QPoint from(border->width() - 3, 3);
            auto send = [border](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(at), border->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
                QApplication::sendEvent(border, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, from + QPoint(-60, 30), Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPoint(-60, 30), Qt::LeftButton, Qt::NoButton);
        }
        galleryRunEvents(600);
        rows.append({QStringLiteral("The top-right handle dragged in"), edit.window()->grab().toImage()});
        edit.cropPane()->undoChanges();
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, EffectWindowController::kTypeCrop, QRect(), false);
    return rows.size() == 2 && galleryColumn(rows).save(output);
}
