#include "MainModule/LoadMedia/MediaBrowser/MBPlayerEngine.h"

#include "MainModule/LoadMedia/MediaBrowser/IM_Player+SlideModeUserDefaults.h"

#include "Lumivar/Widgets/IM_Player.h"
#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

namespace {

// IM_Player reports on the GUI thread from its event loop, which is what the listener expects.
class LumivarBrowserEngine : public MBPlayerEngine, public IM_PlayerDelegate, public IM_PlayerLoadDelegate {
public:
    LumivarBrowserEngine()
    {
        m_player.setDelegate(this);
        m_player.setLoadDelegate(this);
    }
    ~LumivarBrowserEngine() override
    {
        m_player.setDelegate(nullptr);
        m_player.setLoadDelegate(nullptr);
    }

    void createPlayerRect(const QRectF& rect, QWidget* view) override { m_player.createPlayerRect(rect, view); }
    QWidget* playerView() const override { return m_player.playerView(); }
    void setListener(Listener* listener) override { m_listener = listener; }
    void setNeedsSettingPlayTime(bool needs) override { m_player.setNeedsSettingPlayTime(needs); }
    void setPlayerCoverView(IM_PlayerCoverView* cover) override { m_player.setPlayerCoverView(cover); }
    void setPlayFilePath(const QString& path) override { m_player.setPlayFilePath(path); }
    void prepareVideoDecoder(bool video, bool audio) override { m_player.prepareVideoDecoder(video, audio); }
    void clearMediaItem() override { m_player.setMediaItem(nullptr); }
    void beginAutoEnableSlideMode() override { IM_PlayerSlideModeUserDefaults::beginAutoEnableSlideMode(m_player); }
    void endAudoEnableSlideMode() override { IM_PlayerSlideModeUserDefaults::endAudoEnableSlideMode(m_player); }
    bool isPlay() const override { return m_player.isPlay(); }
    bool isPause() const override { return m_player.isPause(); }
    bool play() override { return m_player.play(); }
    void pause() override { m_player.pause(); }
    void resume() override { m_player.resume(); }
    void stop() override { m_player.stop(); }
    void forward() override { m_player.forward(); }
    void setSeeking(bool seeking) override { m_player.setSeeking(seeking); }
    void setVolume(int volume) override { m_player.setVolume(volume); }
    void seekRealPlayTime(double seconds) override { m_player.seekRealPlayTime(seconds); }
    double realProgressTime() const override { return m_player.realProgressTime(); }
    double length() const override { return m_player.length(); }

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
    void playerDidLoadFile(IM_Player*, const QString& error) override
    {
        if (m_listener) {
            m_listener->playerDidLoadFile(error);
        }
    }

private:
    IM_Player m_player;
    Listener* m_listener = nullptr;
};

} // namespace

std::unique_ptr<MBPlayerEngine> MBPlayerEngine::createLumivarEngine()
{
    return std::make_unique<LumivarBrowserEngine>();
}
