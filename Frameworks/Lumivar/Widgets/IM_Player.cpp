/*
 * Connects a playback engine to a picture view, a cover and two delegates, and passes transport,
 * time and volume calls on to that engine. A new frame goes from the engine through presentFrame
 * and showIn to the view. A resize goes the other way: updateDisplaySizes tells the engine the new
 * size, then the current frame is shown again. The cover's visibility is worked out in updateCover
 * after a change of cover, view, item or decode mode and when a load ends. View and cover are held
 * by QPointer and read as null once destroyed; the delegates are plain pointers.
 */
#include "Lumivar/Widgets/IM_Player.h"

#include "Lumivar/LumivarGeometry.h"
#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_PlayerCoverView.h"
#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"
#include "Lumivar/Widgets/LayerPlayerView.h"

#include "Questrel/IM_MediaItem.h"

#include <QWidget>

IM_Player::IM_Player(QObject* parent) : QObject(parent), m_playback(new LumivarPlayback(this))
{
    connect(m_playback, &LumivarPlayback::frameChanged, this, [this] { presentFrame(); });
    connect(m_playback, &LumivarPlayback::started, this, [this] {
        if (m_delegate) {
            m_delegate->playerDidStartPlay(this);
        }
    });
    connect(m_playback, &LumivarPlayback::progressChanged, this, [this] {
        if (m_delegate) {
            m_delegate->playerDidChangedProgress(this);
        }
    });
    connect(m_playback, &LumivarPlayback::stopped, this, [this] {
        if (m_delegate) {
            m_delegate->playerDidStop(this);
        }
    });
    // The cover is settled before the delegate hears of the load. An open through setPlayFilePath
    // depends on this update, as that method may run on any thread and so touches no widget.
    connect(m_playback, &LumivarPlayback::loaded, this, [this](const QString& error) {
        updateCover();
        if (m_loadDelegate) {
            m_loadDelegate->playerDidLoadFile(this, error);
        }
    });
}

IM_Player::~IM_Player()
{
    // Cleared first, so that a signal raised while the engine is being deleted reaches no
    // delegate.
    m_delegate = nullptr;
    m_loadDelegate = nullptr;
    delete m_playback; // its threads end before the views go
    m_playback = nullptr;
}

void IM_Player::createPlayerRect(const QRectF& rect, QWidget* view)
{
    if (!view) {
        return;
    }
    // A cover that is a child of the old view is deleted with it, and m_cover then reads null. The
    // branch below therefore serves a cover that lives outside the old view, such as one set
    // before there was any view.
    delete m_view;
    m_view = makeView(rect, view);
    connect(m_view, &LayerPlayerView::resized, this, [this] {
        if (m_cover) {
            m_cover->setGeometry(m_view->rect());
        }
    });
    if (m_cover) {
        m_cover->setParent(m_view);
        m_cover->setGeometry(m_view->rect());
    }
    // makeView connects to resized only after placing and showing the view, so a resize sent by
    // those calls goes unheard and the first size is passed on here.
    updateDisplaySizes();
    updateCover();
    // Queued, so the delegate is looked up when the event loop runs: one set right after this call
    // is still told, and one cleared by then is not.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_delegate) {
                m_delegate->playerViewDidRecreate(this);
            }
        },
        Qt::QueuedConnection);
}

LayerPlayerView* IM_Player::makeView(const QRectF& rect, QWidget* host)
{
    auto* view = new LayerPlayerView(host);
    view->setGeometry(rect.toRect());
    view->show();
    connect(view, &LayerPlayerView::resized, this, [this] {
        // The engine gets the new size for the frames to come. The current frame was scaled for
        // the old size, so it is shown again and showIn rescales it.
        updateDisplaySizes();
        presentFrame();
    });
    return view;
}

QWidget* IM_Player::playerView() const
{
    return m_view;
}

void IM_Player::setPlayFilePath(const QString& path)
{
    m_playback->openPath(path);
}

std::shared_ptr<IM_MediaItem> IM_Player::mediaItem() const
{
    return m_playback->item();
}

void IM_Player::setMediaItem(std::shared_ptr<IM_MediaItem> item)
{
    // Setting the same item again does not reopen it, so no load is reported. Null goes through to
    // open, which closes.
    if (item && item == m_playback->item()) {
        return;
    }
    m_playback->open(std::move(item));
    updateCover();
}

void IM_Player::setSilentMode(bool silent)
{
    m_playback->setSilent(silent);
}

bool IM_Player::silentMode() const
{
    return m_playback->isSilent();
}

void IM_Player::setTrimsPlayMode(bool joined)
{
    m_playback->setTrimsPlayMode(joined);
}

bool IM_Player::trimsPlayMode() const
{
    return m_playback->trimsPlayMode();
}

void IM_Player::setDecodeVideo(bool video, bool audio)
{
    m_playback->setDecode(video, audio);
    updateCover();
}

void IM_Player::prepareVideoDecoder(bool video, bool audio)
{
    setDecodeVideo(video, audio);
}

void IM_Player::setNeedsSettingPlayTime(bool needs)
{
    m_playback->setNeedsSettingPlayTime(needs);
}

void IM_Player::setPlayerCoverView(IM_PlayerCoverView* cover)
{
    // The replaced cover is only hidden; it is not deleted and keeps its parent.
    if (m_cover && m_cover != cover) {
        m_cover->hide();
    }
    m_cover = cover;
    if (m_cover && m_view) {
        m_cover->setParent(m_view);
        m_cover->setGeometry(m_view->rect());
    }
    updateCover();
}

void IM_Player::updateCover()
{
    if (!m_cover) {
        return;
    }
    const auto item = m_playback->item();
    // Without an item there is no cover. With video decoding off the cover shows whatever the item
    // holds. Otherwise the engine's finding counts once loaded, and the item's own hasVideo until
    // then, so a sound-only item gets its cover before the load ends.
    const bool noPicture =
        item && (!m_playback->decodesVideo() || (m_playback->isLoaded() ? !m_playback->hasVideo() : !item->hasVideo()));
    m_cover->setMediaItem(item);
    m_cover->setShouldDisplay(noPicture);
    m_cover->setVisible(noPicture);
    if (noPicture) {
        m_cover->raise();
    }
}

bool IM_Player::isPlay() const
{
    return m_playback->state() == LumivarPlayback::State::Play;
}

bool IM_Player::isPause() const
{
    return m_playback->state() == LumivarPlayback::State::Pause;
}

bool IM_Player::isStop() const
{
    return m_playback->state() == LumivarPlayback::State::Stop;
}

// True means that there was an item and the call was passed on; the start itself is reported
// through playerDidStartPlay.
bool IM_Player::play()
{
    if (!m_playback->item()) {
        return false;
    }
    m_playback->play();
    return true;
}

void IM_Player::pause()
{
    m_playback->pause();
}

void IM_Player::resume()
{
    m_playback->resume();
}

void IM_Player::stop()
{
    m_playback->stop();
}

void IM_Player::forward()
{
    m_playback->forward();
}

void IM_Player::backwark()
{
    m_playback->backward();
}

void IM_Player::setSeeking(bool seeking)
{
    m_playback->setSeeking(seeking);
}

bool IM_Player::isSeeking() const
{
    return m_playback->isSeeking();
}

void IM_Player::seekVirtualPlayTime(double seconds)
{
    m_playback->seekJoined(seconds);
}

void IM_Player::seekRealPlayTime(double seconds)
{
    m_playback->seekSource(seconds);
}

double IM_Player::realProgressTime() const
{
    return m_playback->sourcePosition();
}

double IM_Player::virtualProgressTime() const
{
    return m_playback->position();
}

double IM_Player::length() const
{
    return m_playback->length();
}

double IM_Player::virtualLength() const
{
    return m_playback->trimsPlayMode() ? m_playback->joinedLength() : m_playback->length();
}

void IM_Player::updateTrimsInfo()
{
    m_playback->updateItem();
}

void IM_Player::setVolume(int volume)
{
    m_playback->setVolume(volume);
}

int IM_Player::volume() const
{
    return m_playback->volume();
}

void IM_Player::presentFrame()
{
    const auto& frame = m_playback->currentFrame();
    showIn(m_view, frame.outputPicture.get(), frame.outputSize(), frame.outputDisplay);
}

// A 1920x1080 picture in an 800x600 view has its place at 800x450. An image of that size is handed
// on as it is; after a resize the sizes differ and the source picture is scaled again. Without a
// source picture the old image goes to the view, which stretches it.
void IM_Player::showIn(LayerPlayerView* view, const AVFrame* picture, const QSize& pictureSize, const QImage& scaled)
{
    if (!view) {
        return;
    }
    const QSize place = LumivarGeometry::fittedRect(pictureSize, view->size()).size();
    if (picture && scaled.size() != place) {
        view->setImage(pictureSize, m_scaler.scaled(picture, place));
    } else {
        view->setImage(pictureSize, scaled);
    }
}

void IM_Player::updateDisplaySizes()
{
    // Without a view the engine gets an invalid QSize as the view's size.
    m_playback->setDisplaySizes(m_view ? m_view->size() : QSize(), originalDisplaySize());
}

IM_PlayerCoverView* IM_Player::playerCoverView() const
{
    return m_cover;
}
