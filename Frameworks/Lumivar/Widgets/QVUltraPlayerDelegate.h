#pragma once

#include <QString>

class MediaCastDevice;

// What the stream player reports. Every message arrives on the GUI thread from the event loop;
// each has an empty default, so a listener answers only those it needs.
class QVUltraPlayerDelegate {
public:
    virtual ~QVUltraPlayerDelegate() = default;

    virtual void mediaPlayDidStarted() {}
    virtual void mediaPlayDidPause() {}
    virtual void mediaPlayDidResume() {}
    virtual void mediaPlayDidProgress(double /*seconds*/) {}
    virtual void mediaPlayDidStoped() {}
    virtual void mediaPlayDidEnd() {}
    virtual void mediaPlayDidFinishSeek(double /*seconds*/) {}
    virtual void mediaPlayDidLoadSubtitle() {}
    virtual void mediaInfoDidLoaded() {}
    virtual void mediaPlayDidError(const QString& /*error*/) {}

    // Casting (sent only for a cast play).
    virtual void mediaCastPlayDidStartConnecting() {}
    virtual void mediaCastPlayDidConnected(MediaCastDevice* /*device*/) {}
    virtual void mediaCastPlayDidDisConnected(int /*errorCode*/) {}
    virtual void mediaCastPlayDidStartLoading() {}
    virtual void mediaCastPlayDidStartBuffering() {}
    virtual void mediaCastPlayDidStoped() {}
    virtual void mediaCastPlayDidPaused() {}
    virtual void mediaCastPlayDidEnded() {}
    virtual void mediaCastPlayDidError(const QString& /*error*/) {}
    virtual void mediaCastPlayDidPrompt(const QString& /*prompt*/) {}
    virtual void mediaCastPlayDidProgress(double /*progress*/, double /*duration*/, int /*subtitleIndex*/) {}
    virtual void castDeviceDidLost(MediaCastDevice* /*device*/) {}
    virtual void castDeviceDidAlive(MediaCastDevice* /*device*/) {}
    virtual void castDeviceDidChanged(MediaCastDevice* /*device*/) {}
};
