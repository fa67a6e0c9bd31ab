#include "MainModule/LoadCamDevice/MTPlayerEngine.h"

#include "Lumivar/Widgets/IM_Player.h"
#include "Lumivar/Widgets/IM_PlayerDelegate.h"

namespace {

// IM_Player reports on the GUI thread from its event loop, which is what the listener expects.
class LumivarEngine : public MTPlayerEngine, public IM_PlayerDelegate {
public:
    LumivarEngine() { m_player.setDelegate(this); }
    ~LumivarEngine() override { m_player.setDelegate(nullptr); }

    void createPlayerRect(const QRectF& rect, QWidget* view) override { m_player.createPlayerRect(rect, view); }
    QWidget* playerView() const override { return m_player.playerView(); }
    void setListener(Listener* listener) override { m_listener = listener; }
    void setSilentMode(bool silent) override { m_player.setSilentMode(silent); }
    void setTrimsPlayMode(bool joined) override { m_player.setTrimsPlayMode(joined); }
    void setDecodeVideo(bool video, bool audio) override { m_player.setDecodeVideo(video, audio); }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_player.mediaItem(); }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item) override { m_player.setMediaItem(std::move(item)); }
    bool isPlay() const override { return m_player.isPlay(); }
    bool isPause() const override { return m_player.isPause(); }
    bool isStop() const override { return m_player.isStop(); }
    bool play() override { return m_player.play(); }
    void pause() override { m_player.pause(); }
    void resume() override { m_player.resume(); }
    void stop() override { m_player.stop(); }
    void setSeeking(bool seeking) override { m_player.setSeeking(seeking); }
    void seekVirtualPlayTime(double seconds) override { m_player.seekVirtualPlayTime(seconds); }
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
    void playerViewDidRecreate(IM_Player*) override
    {
        if (m_listener) {
            m_listener->playerViewDidRecreate();
        }
    }

private:
    IM_Player m_player;
    Listener* m_listener = nullptr;
};

} // namespace

std::unique_ptr<MTPlayerEngine> MTPlayerEngine::createLumivarEngine()
{
    return std::make_unique<LumivarEngine>();
}
