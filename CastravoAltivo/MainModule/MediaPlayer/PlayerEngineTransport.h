#pragma once

#include <QRectF>

class QWidget;

// The operations every player engine of the application offers: the picture view and the
// transport. GUI thread; times are seconds.
class PlayerEngineTransport {
public:
    // What an engine reports of a play, on the GUI thread from the event loop.
    class PlayListener {
    public:
        virtual ~PlayListener() = default;
        virtual void playerDidStartPlay() = 0;
        virtual void playerDidChangedProgress() = 0;
        virtual void playerDidStop() = 0;
    };

    virtual ~PlayerEngineTransport() = default;
    // The player's picture view inside `view` at `rect`.
    virtual void createPlayerRect(const QRectF& rect, QWidget* view) = 0;
    virtual QWidget* playerView() const = 0;
    virtual bool isPlay() const = 0;
    virtual bool isPause() const = 0;
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void setSeeking(bool seeking) = 0;
    virtual void seekRealPlayTime(double seconds) = 0;
    virtual double realProgressTime() const = 0;
};
