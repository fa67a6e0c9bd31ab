/*
 * Turns the reports of the stream player, a cast device and the effect player into the state of
 * the controls, labels and background picture. Progress reports are held back while the user drags
 * or a local seek runs, so the thumb stays where it was put. The end of an item normally resets
 * the player first and then asks the list for a next row; if the list has none, full screen ends
 * and a stand-by picture appears. m_seeking, m_pausing and m_pendingSeekTarget are shared with the
 * seek handlers, so a change to their use here affects those too.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"
#include "Lumivar/Widgets/MediaCastDevice.h"
#include "MainModule/MediaPlayer/MediaPlayerListDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

bool MediaPlayerWinCtrl::effectProgressShows(double progress, double slider, double length)
{
    return progress - slider > 0.5 || length - progress < 0.01;
}

// ---- stream player

void MediaPlayerWinCtrl::mediaPlayDidStarted()
{
    setPlayButtonStateON(false);
    m_progress->setMinimum(0);
    m_progress->setMaxValue(m_streamEngine->duration());
    m_progress->setEnabled(m_streamEngine->seekabled());
    IM_Logger::share().logInfo("duration:%f seekabled:%d", m_streamEngine->duration(), int(m_streamEngine->seekabled()));
    m_previousBtn->setEnabled(true);
    m_nextBtn->setEnabled(true);
    m_playBtn->setEnabled(true);
}

void MediaPlayerWinCtrl::mediaPlayDidPause()
{
    setPlayButtonStateON(true);
}

void MediaPlayerWinCtrl::mediaPlayDidResume()
{
    setPlayButtonStateON(false);
}

void MediaPlayerWinCtrl::mediaPlayDidProgress(double seconds)
{
    // Reports from before a seek would pull the thumb back to the old position.
    if (m_streamEngine->playStatus() != kStreamPlaying || m_seeking || m_dragging) {
        return;
    }
    m_playedLabel->setText(GetTimeString(seconds));
    m_progress->setDoubleValue(seconds);
}

void MediaPlayerWinCtrl::mediaPlayDidFinishSeek(double seconds)
{
    IM_Logger::share().logInfo("[[ mediaPlayDidFinishSeek:%f ]]", seconds);
    // Targets gathered during a seek replace one another, so just the newest is sought: drags to
    // 20 and then 30 while 10 is being sought lead to one more seek, to 30. m_seeking stays true
    // for it.
    if (m_pendingSeekTarget >= 0) {
        m_streamEngine->seek(std::exchange(m_pendingSeekTarget, -1.0));
        return;
    }
    // With the mouse button still held, playback stays paused; progressIndicatorDidEndToDrag
    // resumes it on release.
    if (!m_dragging && m_statusBeforeSeek != kStreamPaused) {
        m_streamEngine->resume();
        m_statusBeforeSeek = 0;
    }
    m_seeking = false;
}

void MediaPlayerWinCtrl::mediaInfoDidLoaded()
{
    m_durationLabel->setText(GetTimeString(m_streamEngine->duration()));
    m_snapshotBtn->setEnabled(m_streamEngine->videoEnabled() && !m_playDevice);
    m_subtitleBtn->setEnabled(m_streamEngine->videoEnabled());
    m_fullScreenBtn->setEnabled(true);
    m_progress->setMinimum(0);
    m_progress->setMaxValue(m_streamEngine->duration());
}

void MediaPlayerWinCtrl::leaveFullScreenShowStandBy()
{
    if (isFullScreen()) {
        clickFullscreen();
    }
    // The resets that come before this disabled these buttons.
    m_previousBtn->setEnabled(true);
    m_playBtn->setEnabled(true);
    m_nextBtn->setEnabled(true);
    m_backgroundView->showStandByAnimation();
}

void MediaPlayerWinCtrl::endOfStreamItem()
{
    // The reset replaces the engine that is reporting right now; that works because
    // retireStreamEngine defers its deletion.
    reset();
    // With a convert task the same item stays ready to be played again, and the list is not
    // advanced.
    if (m_convertTask) {
        m_previewMode = true;
        m_backgroundView->showStandByAnimation();
        m_playBtn->setEnabled(true);
        return;
    }
    if (!m_listDelegate) {
        return;
    }
    if (m_listDelegate->nextPlayItemEnabled()) {
        clickNext();
    } else {
        leaveFullScreenShowStandBy();
    }
}

void MediaPlayerWinCtrl::mediaPlayDidEnd()
{
    endOfStreamItem();
}

void MediaPlayerWinCtrl::showPlayError()
{
    m_backgroundView->showErrorAnimation(m_playDevice ? tr("Connection Error") : tr("The file is invalid!"));
    m_hasPlayError = true;
    // Each error gets a number: if error 1 is followed by error 2 before the delay ends, the first
    // timer finds 2 and does nothing, so the list moves on once. A reset in between clears
    // m_hasPlayError with the same effect.
    const uint64_t serial = ++m_errorSerial;
    QPointer<MediaPlayerWinCtrl> self(this);
    QTimer::singleShot(m_errorMoveDelayMs, this, [self, serial] {
        // Only the error still shown, in a visible window of a list with a next row.
        if (!self || !self->m_hasPlayError || self->m_errorSerial != serial || !self->m_listDelegate ||
            !self->m_window->isVisible() || !self->m_listDelegate->nextPlayItemEnabled()) {
            return;
        }
        self->clickNext();
    });
}

void MediaPlayerWinCtrl::mediaPlayDidError(const QString& error)
{
    IM_Logger::share().logError("play error: %s", qUtf8Printable(error));
    showPlayError();
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartConnecting()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidStartConnecting ]]");
    m_backgroundView->showConnectAnimation(m_playDevice ? m_playDevice->deviceName() : QString());
    m_subtitleBtn->setEnabled(false);
    m_snapshotBtn->setEnabled(false);
}

void MediaPlayerWinCtrl::mediaCastPlayDidConnected(MediaCastDevice*)
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidConnected ]]");
    m_backgroundView->showStandByAnimation();
}

void MediaPlayerWinCtrl::mediaCastPlayDidDisConnected(int errorCode)
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidDisConnected, errorCode:%d]]", errorCode);
    m_backgroundView->showStandByAnimation();
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartLoading()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidStartLoading ]]");
    m_backgroundView->showLoadingAnimation();
    m_subtitleBtn->setEnabled(false);
    m_progress->setEnabled(false);
}

void MediaPlayerWinCtrl::mediaCastPlayDidStartBuffering()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidStartBuffering ]]");
    m_backgroundView->showLoadingAnimation();
}

void MediaPlayerWinCtrl::clearCastProgress()
{
    setPlayButtonStateON(true);
    m_progress->setMinimum(0);
    // A maximum of 1 keeps the slider's range from being empty while no duration is known.
    m_progress->setMaxValue(1);
    m_progress->setDoubleValue(0);
    m_playedLabel->setText(GetTimeString(0));
    m_durationLabel->setText(GetTimeString(0));
}

void MediaPlayerWinCtrl::mediaCastPlayDidStoped()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidStoped ]]");
    m_backgroundView->showStandByAnimation();
    clearCastProgress();
}

// A drag that ends while the pause is still pending leaves its target in m_pendingSeekTarget; this
// report carries out that seek and resumes unless the stream was paused before the drag.
void MediaPlayerWinCtrl::mediaCastPlayDidPaused()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidPaused ]]");
    mediaPlayDidPause();
    m_pausing = false;
    // A deferred seek to the very start counts too (−1 means none).
    if (m_pendingSeekTarget >= 0 && !m_dragging) {
        m_seeking = true;
        m_streamEngine->seek(std::exchange(m_pendingSeekTarget, -1.0));
        if (m_statusBeforeSeek != kStreamPaused) {
            m_streamEngine->resume();
            m_statusBeforeSeek = 0;
        }
    }
}

void MediaPlayerWinCtrl::mediaCastPlayDidEnded()
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidEnded ]]");
    clearCastProgress();
    endOfStreamItem();
}

void MediaPlayerWinCtrl::mediaCastPlayDidError(const QString& error)
{
    IM_Logger::share().logInfo("[[ mediaCastPlayDidError:%s ]]", qUtf8Printable(error));
    showPlayError();
}

void MediaPlayerWinCtrl::mediaCastPlayDidProgress(double progress, double duration, int)
{
    // Progress shows that the device plays again, so the seek and pause flags are dropped. During
    // a drag the controls are left alone and just the background is updated.
    if (!m_dragging) {
        m_seeking = false;
        m_pausing = false;
        mediaPlayDidResume();
        m_progress->setMinimum(0);
        m_progress->setMaxValue(duration);
        m_progress->setEnabled(m_streamEngine->seekabled());
        m_previousBtn->setEnabled(true);
        m_nextBtn->setEnabled(true);
        m_playBtn->setEnabled(true);
        m_snapshotBtn->setEnabled(m_streamEngine->videoEnabled() && !m_playDevice);
        m_subtitleBtn->setEnabled(m_streamEngine->videoEnabled());
        m_playedLabel->setText(GetTimeString(progress));
        m_durationLabel->setText(GetTimeString(duration));
        m_progress->setDoubleValue(progress);
    }
    m_backgroundView->showPlayingAnimation(m_playDevice ? m_playDevice->deviceName() : QString());
}

// ---- effect player

void MediaPlayerWinCtrl::playerDidStartPlay(IM_Player*)
{
    IM_Logger::share().logInfo("playerDidStartPlay");
    setPlayButtonStateON(false);
    m_progress->setMinimum(0);
    m_progress->setMaxValue(m_effectPlayer->length());
    m_progress->setEnabled(true);
    m_previousBtn->setEnabled(true);
    m_nextBtn->setEnabled(true);
    m_playBtn->setEnabled(true);
}

void MediaPlayerWinCtrl::playerDidChangedProgress(IM_Player*)
{
    const double progress = m_effectPlayer->realProgressTime();
    if (m_dragging || !effectProgressShows(progress, m_progress->doubleValue(), m_effectPlayer->length())) {
        return;
    }
    m_playedLabel->setText(GetTimeString(progress));
    m_progress->setDoubleValue(progress);
}

// stopMPlayer detaches the delegate before it stops a player, so this report stands for a player
// that stopped by itself, not for a stop from this class. The reset comes first because it would
// otherwise wipe what clickNext or the stand-by picture sets up.
void MediaPlayerWinCtrl::playerDidStop(IM_Player*)
{
    IM_Logger::share().logInfo("player did stop");
    resetMPlayer();
    if (m_listDelegate && m_listDelegate->nextPlayItemEnabled()) {
        clickNext();
        return;
    }
    leaveFullScreenShowStandBy();
}

void MediaPlayerWinCtrl::playerViewDidRecreate(IM_Player*)
{
    IM_Logger::share().logInfo("UltraPlayerController Mplayer playerViewDidRecreate");
}
