/*
 * Binds the preview player's engine interface to the Lumivar player. Calls from the controller go
 * straight down to the adapter's player, while a recreated picture view is reported upwards to the
 * listener.
 */
#include "MainModule/LoadCamDevice/MTPlayerEngine.h"

#include "MainModule/MediaPlayer/IM_PlayerEngineAdapter.h"

namespace {

class LumivarEngine : public IM_PlayerEngineAdapter<MTPlayerEngine> {
public:
    void setSilentMode(bool silent) override { m_player.setSilentMode(silent); }
    void setTrimsPlayMode(bool joined) override { m_player.setTrimsPlayMode(joined); }
    void setDecodeVideo(bool video, bool audio) override { m_player.setDecodeVideo(video, audio); }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_player.mediaItem(); }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item) override { m_player.setMediaItem(std::move(item)); }
    bool isStop() const override { return m_player.isStop(); }
    void seekVirtualPlayTime(double seconds) override { m_player.seekVirtualPlayTime(seconds); }

    void playerViewDidRecreate(IM_Player*) override
    {
        // The controller sets the listener to null in its destructor, so a report may find nobody
        // to tell.
        if (m_listener) {
            m_listener->playerViewDidRecreate();
        }
    }
};

} // namespace

std::unique_ptr<MTPlayerEngine> MTPlayerEngine::createLumivarEngine()
{
    return std::make_unique<LumivarEngine>();
}
