#pragma once

#include <QRectF>
#include <QString>

#include <memory>

class IM_PlayerCoverView;
class QWidget;

// What the media browser's preview player drives of a player: the operations of the Lumivar
// player it uses, so that tests can drive the proxy with a player of their own. Every listener
// call comes on the GUI thread, from the event loop. Times are seconds.
class MBPlayerEngine {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void playerDidStartPlay() = 0;
        virtual void playerDidChangedProgress() = 0;
        virtual void playerDidStop() = 0;
        // Once per opened file, when its open ends, with an error sentence or nothing.
        virtual void playerDidLoadFile(const QString& error) = 0;
    };

    virtual ~MBPlayerEngine() = default;
    virtual void createPlayerRect(const QRectF& rect, QWidget* view) = 0;
    virtual QWidget* playerView() const = 0;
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
    virtual bool isPlay() const = 0;
    virtual bool isPause() const = 0;
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void forward() = 0;
    virtual void setSeeking(bool seeking) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void seekRealPlayTime(double seconds) = 0;
    virtual double realProgressTime() const = 0;
    virtual double length() const = 0;

    // The application's player: Lumivar's IM_Player.
    static std::unique_ptr<MBPlayerEngine> createLumivarEngine();
};
