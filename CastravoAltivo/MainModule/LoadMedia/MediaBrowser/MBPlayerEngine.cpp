/*
 * Adapts the Lumivar player to the engine interface of the preview. Calls go straight to the
 * player held by the adapter base. The engine is also the player's load delegate, so the end of an
 * open travels from the player through this object to the listener.
 */
#include "MainModule/LoadMedia/MediaBrowser/MBPlayerEngine.h"

#include "MainModule/LoadMedia/MediaBrowser/IM_Player+SlideModeUserDefaults.h"
#include "MainModule/MediaPlayer/IM_PlayerEngineAdapter.h"

#include "Lumivar/Widgets/IM_PlayerLoadDelegate.h"

namespace {

class LumivarBrowserEngine : public IM_PlayerEngineAdapter<MBPlayerEngine>, public IM_PlayerLoadDelegate {
public:
    LumivarBrowserEngine() { m_player.setLoadDelegate(this); }
    // This body runs before the base class destroys the player, so the player lets go of the
    // delegate while both still exist.
    ~LumivarBrowserEngine() override { m_player.setLoadDelegate(nullptr); }

    void setNeedsSettingPlayTime(bool needs) override { m_player.setNeedsSettingPlayTime(needs); }
    void setPlayerCoverView(IM_PlayerCoverView* cover) override { m_player.setPlayerCoverView(cover); }
    void setPlayFilePath(const QString& path) override { m_player.setPlayFilePath(path); }
    void prepareVideoDecoder(bool video, bool audio) override { m_player.prepareVideoDecoder(video, audio); }
    void clearMediaItem() override { m_player.setMediaItem(nullptr); }
    void beginAutoEnableSlideMode() override { IM_PlayerSlideModeUserDefaults::beginAutoEnableSlideMode(m_player); }
    void endAudoEnableSlideMode() override { IM_PlayerSlideModeUserDefaults::endAudoEnableSlideMode(m_player); }
    void forward() override { m_player.forward(); }
    void setVolume(int volume) override { m_player.setVolume(volume); }
    double length() const override { return m_player.length(); }

    void playerDidLoadFile(IM_Player*, const QString& error) override
    {
        // Without a listener, as after the proxy has withdrawn on teardown, the report is dropped.
        if (m_listener) {
            m_listener->playerDidLoadFile(error);
        }
    }
};

} // namespace

std::unique_ptr<MBPlayerEngine> MBPlayerEngine::createLumivarEngine()
{
    return std::make_unique<LumivarBrowserEngine>();
}
