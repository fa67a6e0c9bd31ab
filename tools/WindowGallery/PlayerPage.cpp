/*
 * Plays a generated clip in a real player window and puts shots of its looks on one picture. The
 * clip is made first, played, paused and shot, then shot again with the subtitle menu; after a
 * reset the background view is driven directly through its other looks. The order matters, since
 * each look replaces the one before and the shots are the only record of it. The two helpers keep
 * the event loop turning, without which playback and animations would stand still.
 */
#include "PlayerPage.h"

#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerControlBarView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerListView.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QThread>

namespace {

// Runs events for the whole of the given time, however early the work is done. Each turn is
// limited to about 20 ms and followed by a 5 ms sleep, so the loop does not keep a core busy.
void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Tests before the first turn of events, so a condition that already holds costs no wait. The last
// test is made after the loop, so a condition met during the final turn still counts as success.
template <class Predicate> bool waitFor(Predicate done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

bool renderPlayerPage(const QString& output)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/castravo-gallery-player");
    QDir().mkpath(folder);
    const QString subtitle = folder + QStringLiteral("/Holiday.en.srt");
    {
        // The inner scope closes the file, which puts the buffered cue on disk before the player
        // is given its path.
        QFile file(subtitle);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("1\n00:00:00,000 --> 00:00:09,000\nA walk by the sea\n");
        }
    }
    // Two synthetic inputs, a 640 by 360 pattern at 25 frames a second and a 440 Hz tone, each
    // lasting 10 seconds, are encoded as H.264 and AAC. That is 250 frames, longer than the
    // playing time used below.
    auto clip = galleryProbedClip(folder + QStringLiteral("/Holiday.mp4"),
                                  {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc2=s=640x360:r=25:d=10"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=10"),
                                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                                   QStringLiteral("aac"), QStringLiteral("-shortest")});
    if (!clip) {
        return false;
    }
    clip->setExternalSubtitlePathArray({subtitle});

    MediaPlayerWinCtrl player;
    QWidget* window = player.window();
    window->resize(800, 460);
    player.playMediaItemByMPlayer(clip);
    // Playing is recognised by an enabled button that no longer shows the play symbol. After 15
    // seconds without it a message is printed and the page is still drawn.
    if (!waitFor([&] { return player.playButton()->isEnabled() && !player.playButtonShowsPlay(); }, 15000)) {
        std::fprintf(stderr, "the clip did not play\n");
    }
    settle(2500);
    player.clickPause();
    settle(300);
    const QImage playing = galleryShot(window);

    player.clickSubtitle();
    settle(200);
    QImage menu = galleryShot(window);
    if (MediaPlayerListView* list = player.menuList()) {
        QPainter painter(&menu);
        // The popup's position is on the screen, so the window's own origin is taken off: a popup
        // at (500, 400) over a window at (300, 100) is painted at (200, 300).
        const QPoint at = player.popupWindow()->pos() - window->mapToGlobal(QPoint(0, 0));
        painter.drawImage(at, paintedPicture(*list));
    }
    player.popupWindow()->endFakeMenu();

    // The order of this list fixes the layout: the first three looks form the second row of the
    // page and the last three the third.
    QList<QPair<QString, QImage>> looks;
    player.reset();
    player.backgroundView()->showStandByAnimation();
    looks << qMakePair(QStringLiteral("Standby"), galleryShot(window));
    player.backgroundView()->showMusicAnimation();
    looks << qMakePair(QStringLiteral("Music"), galleryShot(window));
    player.backgroundView()->showErrorAnimation(QStringLiteral("The file is invalid!"));
    looks << qMakePair(QStringLiteral("Error"), galleryShot(window));
    player.backgroundView()->showConnectAnimation(QStringLiteral("Living Room TV"));
    settle(700);
    looks << qMakePair(QStringLiteral("Connecting"), galleryShot(window));
    player.backgroundView()->showLoadingAnimation();
    settle(300);
    looks << qMakePair(QStringLiteral("Loading"), galleryShot(window));
    player.backgroundView()->showNoneAnimation();
    // The converter box takes over the background view's rectangle and is raised above it; the
    // control bar is raised last so that the box cannot cover it.
    player.converterBox()->setGeometry(player.backgroundView()->geometry());
    player.becomePrepareState();
    player.converterBox()->show();
    player.converterBox()->raise();
    player.controlBar()->raise();
    looks << qMakePair(QStringLiteral("Converting"), galleryShot(window));
    player.removeMaskView();

    const QImage page = galleryStack({galleryRow({qMakePair(QStringLiteral("Playing (paused)"), playing),
                                             qMakePair(QStringLiteral("Subtitle menu"), menu)}),
                                 galleryRow(looks.mid(0, 3)), galleryRow(looks.mid(3, 3))});
    window->hide();
    return page.save(output);
}
