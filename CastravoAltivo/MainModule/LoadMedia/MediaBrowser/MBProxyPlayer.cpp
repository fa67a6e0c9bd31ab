/*
 * Lends the media browser a preview player by passing its calls to an engine and the engine's
 * reports to the browser's delegate. Opening a file is the exception to plain forwarding: the
 * engine opens in the background, and a local event loop holds the caller until the load report or
 * a timeout. Construction wires the silent mode, listener and cover to the engine, and destruction
 * undoes this before the engine goes.
 */
#include "MainModule/LoadMedia/MediaBrowser/MBProxyPlayer.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserPlayerCoverView.h"
#include "Panorel/MediaBrowserPlayerDelegate.h"

#include "Basterra/IM_Logger.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace {

const QString kAudioCoverImage = QStringLiteral("AudioCover");

} // namespace

MBProxyPlayer::MBProxyPlayer(std::unique_ptr<MBPlayerEngine> engine, QWidget* superView, QObject* parent)
    : QObject(parent), m_playerSuperView(std::make_unique<QWidget>()), m_engine(std::move(engine))
{
    // The picture rectangle and the cover both start at this size, 100 by 70, even when the caller
    // supplies a view of its own.
    m_playerSuperView->setGeometry(0, 0, 100, 70);
    const QRectF bounds(QPointF(0, 0), QSizeF(m_playerSuperView->size()));
    m_engine->createPlayerRect(bounds, superView ? superView : m_playerSuperView.get());
    m_engine->beginAutoEnableSlideMode();
    m_engine->setListener(this);
    m_engine->setNeedsSettingPlayTime(false);

    // The holder view owns the cover until the engine makes its own view the parent.
    auto* cover = new MediaBrowserPlayerCoverView(m_playerSuperView.get());
    cover->setGeometry(bounds.toRect());
    cover->setCover(imageNamed(kAudioCoverImage));
    m_coverView = cover;
    m_engine->setPlayerCoverView(cover);
}

MBProxyPlayer::~MBProxyPlayer()
{
    // The order matters: the setting is released while the engine exists, and the listener goes
    // before the item is closed, so that closing sends no report to the delegate.
    m_engine->endAudoEnableSlideMode();
    m_engine->setListener(nullptr);
    m_engine->clearMediaItem();
    m_engine.reset();
    // The cover may already have died with the engine's view; the QPointer is then null and the
    // delete does nothing.
    delete m_coverView;
}

bool MBProxyPlayer::play()
{
    return m_engine->play();
}

void MBProxyPlayer::pause()
{
    m_engine->pause();
}

void MBProxyPlayer::resume()
{
    m_engine->resume();
}

void MBProxyPlayer::stop()
{
    m_engine->stop();
}

void MBProxyPlayer::forward()
{
    m_engine->forward();
}

bool MBProxyPlayer::isPlay()
{
    return m_engine->isPlay();
}

QWidget* MBProxyPlayer::playerView()
{
    return m_engine->playerView();
}

void MBProxyPlayer::setPlayFile(const QString& path)
{
    // An empty path means no file: playback stops, and nothing is opened or waited for.
    if (path.isEmpty()) {
        m_engine->stop();
        return;
    }
    // Cleared before the open starts, so that a report made during the call itself is kept and the
    // wait is skipped.
    m_hasCreateMediaFile = false;
    m_engine->setPlayFilePath(path);
    if (!m_hasCreateMediaFile) {
        QEventLoop wait;
        // The loop is the context of both the connection and the timer, so when one ends the wait,
        // the other dies with the loop and cannot call it later.
        connect(this, &MBProxyPlayer::mediaFileCreated, &wait, &QEventLoop::quit);
        QTimer::singleShot(kLoadWaitMs, &wait, &QEventLoop::quit);
        // Events handled inside the loop can delete this proxy, so no member may be touched after
        // it until the pointer is checked.
        const QPointer<MBProxyPlayer> alive(this);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        if (!alive) {
            return;
        }
        if (!m_hasCreateMediaFile) {
            IM_Logger::share().logError("media browser preview: %s did not open within %d ms", qUtf8Printable(path),
                                        kLoadWaitMs);
        }
    }
    m_engine->prepareVideoDecoder(true, true);
}

QSizeF MBProxyPlayer::aspectRatio()
{
    return {4, 4};
}

void MBProxyPlayer::setVolume(int32_t volume)
{
    m_engine->setVolume(volume);
}

void MBProxyPlayer::seekRealPlayTime(double seconds)
{
    m_engine->seekRealPlayTime(seconds);
}

void MBProxyPlayer::setDelegate(MediaBrowserPlayerDelegate* delegate)
{
    m_delegate = delegate;
}

void MBProxyPlayer::seekDidStart(QObject*)
{
    // The seeking mark is set before the pause and removed after the resume in seekDidEnd, so that
    // both state changes fall within the seek.
    m_engine->setSeeking(true);
    if (m_engine->isPlay()) {
        m_engine->pause();
    }
}

void MBProxyPlayer::seekDidEnd(QObject*)
{
    if (m_engine->isPause()) {
        m_engine->resume();
    }
    m_engine->setSeeking(false);
}

double MBProxyPlayer::realProgressTime()
{
    return m_engine->realProgressTime();
}

double MBProxyPlayer::length()
{
    return m_engine->length();
}

void MBProxyPlayer::playerDidStartPlay()
{
    if (m_delegate) {
        m_delegate->playerDidStartPlay(this);
    }
}

void MBProxyPlayer::playerDidChangedProgress()
{
    if (m_delegate) {
        m_delegate->playerDidChangedProgress(this);
    }
}

void MBProxyPlayer::playerDidStop()
{
    if (m_delegate) {
        m_delegate->playerDidStop(this);
    }
}

void MBProxyPlayer::playerDidLoadFile(const QString& error)
{
    if (!error.isEmpty()) {
        IM_Logger::share().logError("media browser preview: %s", qUtf8Printable(error));
    }
    // A failed open sets the flag too: the open is over either way, and setPlayFile would
    // otherwise sit out its full 5000 ms.
    m_hasCreateMediaFile = true;
    emit mediaFileCreated();
}
