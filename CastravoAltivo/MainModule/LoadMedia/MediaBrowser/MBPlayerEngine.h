#pragma once

#include "MainModule/MediaPlayer/PlayerEngineTransport.h"

#include <QString>

#include <memory>

class IM_PlayerCoverView;

// What the media browser's preview player drives of a player: the operations of the Lumivar
// player it uses, so that tests can drive the proxy with a player of their own. Every listener
// call comes on the GUI thread, from the event loop. Times are seconds.
class MBPlayerEngine : public PlayerEngineTransport {
public:
    class Listener : public PlayListener {
    public:
        // Once per opened file, when its open ends, with an error sentence or nothing.
        virtual void playerDidLoadFile(const QString& error) = 0;
    };

    ~MBPlayerEngine() override = default;
    // Not owned.
    virtual void setListener(Listener* listener) = 0;
    virtual void setNeedsSettingPlayTime(bool needs) = 0;
    // The player's view becomes the cover's parent.
    virtual void setPlayerCoverView(IM_PlayerCoverView* cover) = 0;
    // Opens the file in the background; the listener hears when it is open.
    virtual void setPlayFilePath(const QString& path) = 0;
    virtual void prepareVideoDecoder(bool video, bool audio) = 0;
    // Closes what the player holds.
    virtual void clearMediaItem() = 0;
    // The player's silent mode follows "GeneralSilentPlayMode" from now on, until the end call.
    virtual void beginAutoEnableSlideMode() = 0;
    virtual void endAudoEnableSlideMode() = 0;
    virtual void forward() = 0;
    virtual void setVolume(int volume) = 0;
    virtual double length() const = 0;

    // The application's player: Lumivar's IM_Player.
    static std::unique_ptr<MBPlayerEngine> createLumivarEngine();
};
