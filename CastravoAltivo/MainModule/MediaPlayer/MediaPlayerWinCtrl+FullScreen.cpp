/*
 * Handles full screen, the sliding control bar, the keyboard and the VR view of the player window.
 * While full screen lasts, a repeating timer compares the time since the last input with
 * kIdleHideSeconds and slides the bar away; pointer movement brings it back. m_barSlidDown is the
 * shared flag: placeControlBar reads it, so the flag is changed before that call. VR drags and
 * scrolls act on the effect player alone, after small static functions have turned the raw deltas
 * into angles or a scale.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/VRSetting/VideoModeSettingWndCtrl.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/UIManager/UIManager.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/View/MediaPlayerControlBarView.h"
#include "MainModule/MediaPlayer/View/MediaPlayerVolumeSlider.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

bool MediaPlayerWinCtrl::isFullScreen() const
{
    return m_window && m_window->isFullScreen();
}

void MediaPlayerWinCtrl::clickFullscreen()
{
    if (isFullScreen()) {
        m_window->showNormal();
        windowDidExitFullScreen();
    } else {
        m_window->showFullScreen();
        windowDidEnterFullScreen();
    }
}

void MediaPlayerWinCtrl::windowDidEnterFullScreen()
{
    m_fullScreenBtn->setImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-629_")));
    m_fullScreenBtn->setHoverImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-633_")));
    m_trackingMouse = true;
    // The clock starts afresh, so time spent idle in the normal window does not hide the bar at
    // the first tick.
    m_lastInput.restart();
    m_idleOffsetMs = 0;
    m_idleTimer->start();
}

void MediaPlayerWinCtrl::windowDidExitFullScreen()
{
    m_fullScreenBtn->setImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-208_")));
    m_fullScreenBtn->setHoverImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-212_")));
    m_trackingMouse = false;
    m_idleTimer->stop();
    m_window->unsetCursor();
    // Without this the bar would stay below the window's edge, since mouseMoved restores it only
    // in full screen.
    if (m_barSlidDown) {
        m_barSlidDown = false;
        placeControlBar();
    }
}

// Shifts the idle clock without waiting: 2.5 becomes an offset of 2500 ms, which
// autoHideControllerTimer adds to the elapsed time until the next input clears it.
void MediaPlayerWinCtrl::setIdleSecondsForTest(double seconds)
{
    m_lastInput.restart();
    m_idleOffsetMs = qint64(seconds * 1000.0);
}

void MediaPlayerWinCtrl::autoHideControllerTimer()
{
    const double idle = (m_lastInput.elapsed() + m_idleOffsetMs) / 1000.0;
    // A sheet (a window-modal dialog over the player) keeps the bar.
    bool sheet = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != m_window && top->isVisible() && top->parentWidget() == m_window &&
            top->windowModality() != Qt::NonModal) {
            sheet = true;
        }
    }
    if (idle < kIdleHideSeconds || !isFullScreen() || sheet || m_barSlidDown) {
        return;
    }
    m_barSlidDown = true;
    placeControlBar();
    m_window->setCursor(Qt::BlankCursor);
}

void MediaPlayerWinCtrl::mouseMoved()
{
    m_window->unsetCursor();
    if (isFullScreen() && m_barSlidDown) {
        m_barSlidDown = false;
        placeControlBar();
    }
}

// Steps by 5 and stops at the ends: with a maximum of 100, 98 goes up to 100, and 3 goes down to
// 0.
int MediaPlayerWinCtrl::volumeAfterKey(int value, bool up, int maximum)
{
    return up ? std::min(value + 5, maximum) : std::max(value - 5, 0);
}

void MediaPlayerWinCtrl::keyDown(int key)
{
    switch (key) {
    case Qt::Key_Space:
        if (m_playBtn->isEnabled()) {
            if (m_playButtonShowsPlay) {
                clickPlay();
            } else {
                clickPause();
            }
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int volume = volumeAfterKey(m_volumeSlider->value(), key == Qt::Key_Up, m_volumeSlider->maximum());
        setActivePlayerVolume(volume);
        // The button keeps its picture.
        const QSignalBlocker blocker(m_volumeSlider);
        // With signals blocked, clickVolume does not run and the volume is not sent to the player
        // twice.
        m_volumeSlider->setValue(volume);
        break;
    }
    case Qt::Key_Escape:
        if (isFullScreen()) {
            clickFullscreen();
        }
        break;
    default:
        break;
    }
}

// ---- VR

void MediaPlayerWinCtrl::clickVideoMode()
{
    if (!m_currentMediaItem) {
        return;
    }
    IM_MediaItem& item = *m_currentMediaItem;
    const int32_t presetMode = MediaItemExtended::getVRMode(item);
    const int32_t presetProjection = item.vrProjectForPlayer();
    VideoModeSettingWndCtrl chooser(2);
    chooser.setVideoMode(presetMode);
    chooser.setProjection(presetProjection);
    chooser.setDelegate(dynamic_cast<QObject*>(m_listDelegate));
    // kModalAbort is the result that carries a choice here; with another result the item stays
    // untouched.
    if (chooser.runModal(m_window) != VideoModeSettingWndCtrl::kModalAbort) {
        return;
    }
    const int32_t mode = chooser.videoMode();
    const int32_t projection = chooser.projection();
    item.setVrProjectForPlayer(projection);
    MediaItemExtended::setVRMode(item, mode);
    if (m_effectPlayerMode) {
        // Choosing 0 and 0 restarts the effect player even if nothing changed, because this test
        // comes first; other new values go to the running player without a restart.
        if (mode == 0 && projection == 0) {
            stopMPlayer();
            playMediaItemByMPlayer(m_currentMediaItem);
            m_videoModeBtn->setEnabled(true);
        } else if (mode == presetMode && projection == presetProjection) {
            return;
        } else if (m_effectPlayer) {
            m_effectPlayer->setVRShowMode(item.vrModeForPlayer());
            m_effectPlayer->setVRProjectMode(item.vrProjectForPlayer());
        }
        return;
    }
    // The stream player keeps going for 0 and 0; another pair moves the same item over to the
    // effect player.
    if (mode == 0 && projection == 0) {
        return;
    }
    stopUltraPlayer();
    playMediaItemByMPlayer(m_currentMediaItem);
}

// Turns a drag into rotation angles and drops small jitter beside a larger move: deltaX 1 and
// deltaY 5 give h = -1 and v = 5, so h becomes 0 and the result is (0, 0, 5).
std::tuple<double, double, double> MediaPlayerWinCtrl::vrDragAngles(double deltaX, double deltaY)
{
    float h = float(-deltaX);
    float v = float(deltaY);
    if (h > -2.0f && h < 2.0f && h < v) {
        h = 0.0f;
    }
    if (v > -2.0f && v < 2.0f && v < h) {
        v = 0.0f;
    }
    return {0.0, double(h), double(v)};
}

void MediaPlayerWinCtrl::mouseDragged(double deltaX, double deltaY)
{
    m_window->unsetCursor();
    if (!m_effectPlayerMode || !m_effectPlayer) {
        return;
    }
    IM_Logger::share().logInfo("deltaX=%f deltaY=%f", -deltaX, deltaY);
    const auto [x, y, z] = vrDragAngles(deltaX, deltaY);
    m_effectPlayer->setVRRotateAngle4xDegree(x, y, z);
}

// One event moves the scale by at most 0.5, and the result stays within 0.2 to 1.2: from 1.0, a
// delta of -4 gives 0.9, while 30 is cut to 20 and would give 1.5, so 1.2 is returned.
double MediaPlayerWinCtrl::vrScaleAfterScroll(double scale, double deltaY)
{
    const double d = std::clamp(deltaY, -20.0, 20.0);
    const double t = scale + d / 40.0;
    if (t > 1.2) {
        return 1.2;
    }
    if (t < 0.2) {
        return 0.2;
    }
    return t;
}

void MediaPlayerWinCtrl::scrollWheel(double deltaY)
{
    if (!m_effectPlayerMode || !m_effectPlayer) {
        return;
    }
    const double scale = m_effectPlayer->getVRShowScale();
    const double next = vrScaleAfterScroll(scale, deltaY);
    if (next != scale) {
        m_effectPlayer->setVRShowScale(next);
    }
}
