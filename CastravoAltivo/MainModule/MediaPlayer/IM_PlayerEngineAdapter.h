#pragma once

#include "Lumivar/Widgets/IM_Player.h"
#include "Lumivar/Widgets/IM_PlayerDelegate.h"

#include <QRectF>

class QWidget;

// The part every player engine of the application shares: the engine interface `Engine`
// implemented over Lumivar's IM_Player for the operations all engines have, with the player's
// play reports passed on to the engine's listener. `Engine` declares those operations and a
// `Listener` with playerDidStartPlay, playerDidChangedProgress and playerDidStop; the concrete
// engine adds the rest. IM_Player reports on the GUI thread from its event loop, which is what the
// listeners expect.
template <class Engine> class IM_PlayerEngineAdapter : public Engine, public IM_PlayerDelegate {
public:
    IM_PlayerEngineAdapter() { m_player.setDelegate(this); }
    ~IM_PlayerEngineAdapter() override { m_player.setDelegate(nullptr); }

    void createPlayerRect(const QRectF& rect, QWidget* view) override { m_player.createPlayerRect(rect, view); }
    QWidget* playerView() const override { return m_player.playerView(); }
    void setListener(typename Engine::Listener* listener) override { m_listener = listener; }
    bool isPlay() const override { return m_player.isPlay(); }
    bool isPause() const override { return m_player.isPause(); }
    bool play() override { return m_player.play(); }
    void pause() override { m_player.pause(); }
    void resume() override { m_player.resume(); }
    void stop() override { m_player.stop(); }
    void setSeeking(bool seeking) override { m_player.setSeeking(seeking); }
    void seekRealPlayTime(double seconds) override { m_player.seekRealPlayTime(seconds); }
    double realProgressTime() const override { return m_player.realProgressTime(); }

    void playerDidStartPlay(IM_Player*) override
    {
        if (m_listener) {
            m_listener->playerDidStartPlay();
        }
    }
    void playerDidChangedProgress(IM_Player*) override
    {
        if (m_listener) {
            m_listener->playerDidChangedProgress();
        }
    }
    void playerDidStop(IM_Player*) override
    {
        if (m_listener) {
            m_listener->playerDidStop();
        }
    }

protected:
    IM_Player m_player;
    typename Engine::Listener* m_listener = nullptr;
};
