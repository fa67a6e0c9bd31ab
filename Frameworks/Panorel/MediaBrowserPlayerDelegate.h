#pragma once

class MediaBrowserPlayer;

// What the preview player reports to the browser. GUI thread, from the event loop. Not owned.
class MediaBrowserPlayerDelegate {
public:
    virtual ~MediaBrowserPlayerDelegate() = default;
    virtual void playerDidStartPlay(MediaBrowserPlayer* /*player*/) {}
    virtual void playerDidChangedProgress(MediaBrowserPlayer* /*player*/) {}
    virtual void playerDidStop(MediaBrowserPlayer* /*player*/) {}
};
