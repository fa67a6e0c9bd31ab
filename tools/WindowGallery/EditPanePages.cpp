/*
 * Pictures the watermark, audio and crop panes of the edit window over a generated clip with
 * sound. The three pages share runEditWindow, which opens the window modally, pauses playback,
 * hands control to the page's own callback and then closes the window. The callbacks work the
 * controls as a user would and add their shots to a list. A callback that finds the wrong pane
 * just returns, so each page also checks that it got two shots before it saves.
 */
#include "EditPanePages.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Effect/AudioViewController.h"
#include "MainModule/Edit/Effect/CropViewController.h"
#include "MainModule/Edit/Effect/CropWindow/CropWindow.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/WatermarkViewController.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Joins a test picture and a 440 Hz tone, each ten seconds long, so the audio pane has a sound to
// work on. The clip lies in the caller's folder, which has to outlive each use of the item.
std::shared_ptr<IM_MediaItem> galleryClip(const QTemporaryDir& folder)
{
    return galleryProbedClip(
        folder.filePath(QStringLiteral("Beach walk.mp4")),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x180:rate=25:duration=10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-shortest")});
}

// Runs the window on `type` over `item`; `shoot` drives it once the picture is paused and adds its
// shots; the window is then saved and closed.
bool runEditWindow(const std::shared_ptr<IM_MediaItem>& item, int32_t type,
                   const std::function<void(EffectWindowController&)>& shoot)
{
    if (!item) {
        return false;
    }
    EffectWindowController edit(type);
    edit.setReadyDelayMs(200);
    // Queued before the modal call, because nothing after that call runs until the window closes.
    // The callback can hold references to edit and shoot, as both live in or above this frame
    // until then.
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        edit.playerCtrl()->playOrPause(); // paused at a picture
        galleryRunEvents(800);
        shoot(edit);
        // Reached even when shoot gave up early, so the modal call can return. A true result
        // therefore says that the window ran, not that shots were taken.
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, type, QRect(), false);
    return true;
}

} // namespace

bool renderEditWatermarkPage(const QString& output)
{
    QTemporaryDir folder;
    const QString logo = folder.filePath(QStringLiteral("logo.png"));
    {
        // A new QImage has undefined pixels, so it is cleared first; the corners outside the
        // rounded shape then stay transparent in the saved logo.
        QImage picture(96, 40, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(123, 77, 188));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(picture.rect(), 8, 8);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
        // The painter is still in scope here, so it is ended by hand to finish drawing before the
        // picture is saved.
        painter.end();
        if (!picture.save(logo)) {
            return false;
        }
    }
    const auto item = galleryClip(folder);
    QList<QPair<QString, QImage>> rows;
    const bool ran = runEditWindow(item, EffectWindowController::kTypeWatermark, [&](EffectWindowController& edit) {
        // Panes are counted from 0 and edit types from 1, hence the minus one.
        auto* pane = dynamic_cast<WatermarkViewController*>(edit.pane(EffectWindowController::kTypeWatermark - 1));
        if (!pane) {
            return;
        }
        pane->clickText();
        // The text is put in by code, so the change handler is called by hand to make the pane
        // take it up.
        pane->textField()->setText(QStringLiteral("CA"));
        pane->controlTextDidChange();
        pane->transparencySlider()->setValue(20);
        galleryRunEvents(600);
        rows.append({QStringLiteral("Edit window, Watermark tab: text \"CA\", transparency 20"),
                     edit.window()->grab().toImage()});
        // Replaced before the load button is clicked, so the click gets the logo's path at once
        // and no file dialog waits for a user.
        pane->setFileChooser([&](QWidget*, const QString&, const QStringList&) { return logo; });
        pane->clickImage();
        pane->clickLoadWatermarkImageBtn();
        galleryRunEvents(600);
        rows.append({QStringLiteral("Edit window, Watermark tab: image watermark"), edit.window()->grab().toImage()});
    });
    return ran && rows.size() == 2 && galleryColumn(rows).save(output);
}

bool renderEditAudioPage(const QString& output)
{
    QTemporaryDir folder;
    const QString mp3 = folder.filePath(QStringLiteral("Theme tune.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=660:duration=4"), mp3});
    // Covers a missing ffmpeg as well: waitForFinished gives false when the process could not
    // start, and when 30 seconds run out.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) {
        return false;
    }
    const auto item = galleryClip(folder);
    QList<QPair<QString, QImage>> rows;
    const bool ran = runEditWindow(item, EffectWindowController::kTypeAudio, [&](EffectWindowController& edit) {
        // Taken before the pane is looked up, so a wrong pane leaves one shot and the count check
        // at the end fails.
        rows.append({QStringLiteral("Edit window, Audio tab as opened"), edit.window()->grab().toImage()});
        auto* pane = dynamic_cast<AudioViewController*>(edit.pane(EffectWindowController::kTypeAudio - 1));
        if (!pane) {
            return;
        }
        pane->volumeSlider()->setValue(130);
        pane->setFileChooser([&](QWidget*, const QString&, const QStringList&, const QString&) { return mp3; });
        // The box is ticked first and its click handler called afterwards, so the handler finds
        // the new state. The chooser above has to be in place before clickChooseAudio.
        pane->replaceCheckButton()->setState(MGCheckButtonStateOn);
        pane->clickCheckAudio();
        pane->clickChooseAudio();
        // Waits on the pane's own report that its asynchronous work has ended, with 5000 as the
        // limit, instead of trusting a fixed delay.
        galleryRunEvents(5000, [&] { return !pane->isAsyncPlay(); });
        edit.playerCtrl()->playOrPause();
        galleryRunEvents(400);
        rows.append({QStringLiteral("Edit window, Audio tab: volume 130, \"Theme tune.mp3\" replaces the sound"),
                     edit.window()->grab().toImage()});
    });
    return ran && rows.size() == 2 && galleryColumn(rows).save(output);
}

bool renderEditCropPage(const QString& output)
{
    QTemporaryDir folder;
    const auto item = galleryClip(folder);
    // Tested here and not left to runEditWindow, because the item is used just below.
    if (!item) {
        return false;
    }
    // The values are left, top, right and bottom: 260 - 60 gives the width of 200 and 150 - 30 the
    // height of 120 named in the caption. They are set before the window opens, so the pane starts
    // with this crop.
    const tagRECT crop{60, 30, 260, 150};
    item->setCropRect(&crop);
    QList<QPair<QString, QImage>> rows;
    const bool ran = runEditWindow(item, EffectWindowController::kTypeCrop, [&](EffectWindowController& edit) {
        rows.append(
            {QStringLiteral("Crop pane, 200 x 120 of 320 x 180 dimmed around"), edit.window()->grab().toImage()});
        // The top-right handle dragged in by a quarter of the picture.
        if (CropWindow* overlay = edit.cropWindow()) {
            QWidget* border = overlay->border();
            // Three pixels in from the top-right corner, so that the press lands on the handle.
            const QPoint from(border->width() - 3, 3);
            // Sends the event straight to the border widget, without the real pointer. Qt reports
            // a move with no button of its own and the held ones in the second set, which is why
            // the two arguments differ below.
            auto send = [border](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                QMouseEvent event(type, QPointF(at), border->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
                QApplication::sendEvent(border, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            // Moves 60 pixels left and 30 down, which makes the rectangle narrower and lower from
            // its top-right corner. The release has to be at the same point.
            send(QEvent::MouseMove, from + QPoint(-60, 30), Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, from + QPoint(-60, 30), Qt::LeftButton, Qt::NoButton);
        }
        galleryRunEvents(600);
        // The shot comes before the undo, and the undo before runEditWindow clicks OK, which would
        // otherwise save the dragged crop.
        rows.append({QStringLiteral("The top-right handle dragged in"), edit.window()->grab().toImage()});
        // The gallery keeps no edit.
        edit.cropPane()->undoChanges();
    });
    return ran && rows.size() == 2 && galleryColumn(rows).save(output);
}
