#pragma once

#include <QRectF>

#include <memory>

class IM_MediaItem;
class QWidget;

// What the clip preview player drives of a player: the operations of the Lumivar player it uses,
// so that tests can drive the controller with a player of their own. Every listener call comes on
// the GUI thread, from the event loop.
class MTPlayerEngine {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void playerDidStartPlay() = 0;
        virtual void playerDidChangedProgress() = 0;
        virtual void playerDidStop() = 0;
        virtual void playerViewDidRecreate() = 0;
    };

    virtual ~MTPlayerEngine() = default;
    // The player's picture view inside `view` at `rect`.
    virtual void createPlayerRect(const QRectF& rect, QWidget* view) = 0;
    virtual QWidget* playerView() const = 0;
    // Not owned.
    virtual void setListener(Listener* listener) = 0;
    virtual void setSilentMode(bool silent) = 0;
    virtual void setTrimsPlayMode(bool joined) = 0;
    virtual void setDecodeVideo(bool video, bool audio) = 0;
    virtual std::shared_ptr<IM_MediaItem> mediaItem() const = 0;
    virtual void setMediaItem(std::shared_ptr<IM_MediaItem> item) = 0;
    virtual bool isPlay() const = 0;
    virtual bool isPause() const = 0;
    virtual bool isStop() const = 0;
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void setSeeking(bool seeking) = 0;
    virtual void seekVirtualPlayTime(double seconds) = 0;
    virtual void seekRealPlayTime(double seconds) = 0;
    virtual double realProgressTime() const = 0;

    // The application's player: Lumivar's IM_Player.
    static std::unique_ptr<MTPlayerEngine> createLumivarEngine();
};
