#pragma once

#include "MainModule/MediaPlayer/PlayerEngineTransport.h"

#include <memory>

class IM_MediaItem;

// What the clip preview player drives of a player: the operations of the Lumivar player it uses,
// so that tests can drive the controller with a player of their own. Every listener call comes on
// the GUI thread, from the event loop.
class MTPlayerEngine : public PlayerEngineTransport {
public:
    class Listener : public PlayListener {
    public:
        virtual void playerViewDidRecreate() = 0;
    };

    ~MTPlayerEngine() override = default;
    // Not owned.
    virtual void setListener(Listener* listener) = 0;
    virtual void setSilentMode(bool silent) = 0;
    virtual void setTrimsPlayMode(bool joined) = 0;
    virtual void setDecodeVideo(bool video, bool audio) = 0;
    virtual std::shared_ptr<IM_MediaItem> mediaItem() const = 0;
    virtual void setMediaItem(std::shared_ptr<IM_MediaItem> item) = 0;
    virtual bool isStop() const = 0;
    virtual void seekVirtualPlayTime(double seconds) = 0;

    // The application's player: Lumivar's IM_Player.
    static std::unique_ptr<MTPlayerEngine> createLumivarEngine();
};
