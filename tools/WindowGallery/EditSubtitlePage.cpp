/*
 * Pictures the edit window's Subtitle tab with a track chosen, once with the track window closed
 * and once with it open. It writes two small subtitle files, has them built into a clip as
 * separate tracks and opens that clip modally. A queued callback then pauses, chooses the track,
 * takes both shots and closes the window. The two images start out null and are filled by the
 * callback, so a null one afterwards means that the run failed.
 */
#include "EditSubtitlePage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/TableView/CustomHighLightTableView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Edit/Effect/EffectWindowController.h"
#include "MainModule/Edit/Effect/SubtitleViewController.h"
#include "MainModule/Edit/Player/PlayerViewController.h"

#include "Questrel/IM_MediaItem.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Writes a single cue that lasts from 0 to 10 seconds, the whole clip, so the subtitle is due at
// whatever moment playback is paused. False when the file cannot be opened or was written only in
// part.
bool writeCue(const QString& path, const QByteArray& text)
{
    QFile file(path);
    const QByteArray cue = "1\n00:00:00,000 --> 00:00:10,000\n" + text + "\n\n";
    return file.open(QIODevice::WriteOnly) && file.write(cue) == cue.size();
}

} // namespace

bool renderEditSubtitlePage(const QString& output)
{
    QTemporaryDir folder;
    const QString one = folder.filePath(QStringLiteral("one.srt"));
    const QString two = folder.filePath(QStringLiteral("two.srt"));
    if (!writeCue(one, "Where does the path go?") || !writeCue(two, "Director: we shot this at dawn")) {
        return false;
    }
    // Input 0 is the picture, inputs 1 and 2 the two cue files, and each is mapped by hand so that
    // both subtitles are kept. The s:s:0 and s:s:1 settings count the output's subtitle tracks:
    // both are English, and the title on the second one tells them apart.
    const auto item = galleryProbedClip(folder.filePath(QStringLiteral("Beach walk.mkv")),
                                        {QStringLiteral("-f"),
                                         QStringLiteral("lavfi"),
                                         QStringLiteral("-i"),
                                         QStringLiteral("testsrc=size=320x180:rate=25:duration=10"),
                                         QStringLiteral("-i"),
                                         one,
                                         QStringLiteral("-i"),
                                         two,
                                         QStringLiteral("-map"),
                                         QStringLiteral("0:v"),
                                         QStringLiteral("-map"),
                                         QStringLiteral("1:s"),
                                         QStringLiteral("-map"),
                                         QStringLiteral("2:s"),
                                         QStringLiteral("-c:v"),
                                         QStringLiteral("libx264"),
                                         QStringLiteral("-pix_fmt"),
                                         QStringLiteral("yuv420p"),
                                         QStringLiteral("-c:s"),
                                         QStringLiteral("srt"),
                                         QStringLiteral("-metadata:s:s:0"),
                                         QStringLiteral("language=eng"),
                                         QStringLiteral("-metadata:s:s:1"),
                                         QStringLiteral("language=eng"),
                                         QStringLiteral("-metadata:s:s:1"),
                                         QStringLiteral("title=Commentary")});
    if (!item) {
        return false;
    }
    QImage chosen;
    QImage shot;
    EffectWindowController edit(EffectWindowController::kTypeSubtitle);
    edit.setReadyDelayMs(200);
    // Looked up before the modal run, so a wrong pane can simply return with no window to close.
    auto* pane = dynamic_cast<SubtitleViewController*>(edit.pane(EffectWindowController::kTypeSubtitle - 1));
    if (!pane) {
        return false;
    }
    QTimer::singleShot(0, &edit, [&] {
        galleryRunEvents(1500);
        // playOrPause is a toggle, so it is called only while playing; otherwise it would start a
        // paused clip.
        if (edit.playerCtrl()->isPlay()) {
            edit.playerCtrl()->playOrPause();
        }
        // The choice is made with the track window open, which is then hidden so that the first
        // shot shows the result alone.
        pane->clickSubtitleTrackBtn();
        pane->tableViewSelectionDidChange(0); // the commentary track
        pane->hiddenSubtitleTrackWindow();
        galleryRunEvents(800);
        chosen = edit.window()->grab().toImage();
        pane->clickSubtitleTrackBtn();
        galleryRunEvents(300);
        QWidget* window = edit.window();
        shot = edit.window()->grab().toImage();
        QPainter painter(&shot);
        // The track window is a window of its own and is missing from the grab, so it is painted
        // on at its offset from the edit window. With the track window at (500, 340) and the edit
        // window's corner at (100, 80), it goes to (400, 260).
        const QPoint at = pane->trackWindow()->pos() - window->mapToGlobal(QPoint(0, 0));
        painter.drawImage(at, paintedPicture(*pane->trackWindow()));
        painter.end();
        pane->hiddenSubtitleTrackWindow();
        edit.clickOKBtn();
    });
    edit.runModalWithMediaItem(item, EffectWindowController::kTypeSubtitle, QRect(), false);
    return !shot.isNull() && !chosen.isNull() &&
           galleryColumn({{QStringLiteral("Edit window on the Subtitle tab, the commentary track chosen"), chosen},
                          {QStringLiteral("The same with the track window open"), shot}})
               .save(output);
}
