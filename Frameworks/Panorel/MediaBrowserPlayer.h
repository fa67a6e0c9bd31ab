#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>

class MediaBrowserPlayerDelegate;
class QObject;
class QWidget;

// The preview player the host lends the browser. GUI thread. Times are seconds.
class MediaBrowserPlayer {
public:
    virtual ~MediaBrowserPlayer() = default;
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void forward() = 0;
    virtual bool isPlay() = 0;
    // The picture view, owned by the player.
    virtual QWidget* playerView() = 0;
    // Opens the file and returns once it is open (or failed); an empty path stops playback.
    virtual void setPlayFile(const QString& path) = 0;
    virtual QSizeF aspectRatio() = 0;
    virtual void setVolume(int32_t volume) = 0;
    virtual void seekRealPlayTime(double seconds) = 0;
    // Not owned.
    virtual void setDelegate(MediaBrowserPlayerDelegate* delegate) = 0;
    // A seek slider's drag began or ended; `sender` is the slider.
    virtual void seekDidStart(QObject* sender) = 0;
    virtual void seekDidEnd(QObject* sender) = 0;
    virtual double realProgressTime() = 0;
    virtual double length() = 0;
};
