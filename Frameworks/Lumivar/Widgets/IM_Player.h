#pragma once

#include "Lumivar/LumivarPictureScaler.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>

class IM_MediaItem;
class IM_PlayerCoverView;
class IM_PlayerDelegate;
class IM_PlayerLoadDelegate;
class LayerPlayerView;
class LumivarPlayback;
class QWidget;

// The player behind every preview: opens a file or an item in the background, plays its picture
// (with the item's edits, through the conversion's own filter graphs) and its sound in step,
// pauses, seeks to the exact frame and steps frame by frame. Times are seconds.
//
// Threads: a GUI-thread object, except `setPlayFilePath`, which any thread may call. Every
// delegate report arrives on the GUI thread from the event loop (see IM_PlayerDelegate).
class IM_Player : public QObject {
    Q_OBJECT
public:
    explicit IM_Player(QObject* parent = nullptr);
    ~IM_Player() override;

    // ---- set-up
    // Makes the player's picture view inside `view` at `rect` (view coordinates).
    void createPlayerRect(const QRectF& rect, QWidget* view);
    QWidget* playerView() const;
    void setDelegate(IM_PlayerDelegate* delegate) { m_delegate = delegate; }
    IM_PlayerDelegate* delegate() const { return m_delegate; }
    void setLoadDelegate(IM_PlayerLoadDelegate* delegate) { m_loadDelegate = delegate; }
    IM_PlayerLoadDelegate* loadDelegate() const { return m_loadDelegate; }

    // ---- files and items
    // Opens the file at `path` in the background (any thread); the load delegate is told.
    void setPlayFilePath(const QString& path);
    std::shared_ptr<IM_MediaItem> mediaItem() const;
    // Opens `item` in the background (null closes); the picture of an earlier item goes at once.
    void setMediaItem(std::shared_ptr<IM_MediaItem> item);

    // ---- modes
    void setSilentMode(bool silent);
    bool silentMode() const;
    void setTrimsPlayMode(bool joined);
    bool trimsPlayMode() const;
    void setDecodeVideo(bool video, bool audio);
    void prepareVideoDecoder(bool video, bool audio);
    // With false, opening starts at 0 rather than at the item's trimBegin.
    void setNeedsSettingPlayTime(bool needs);
    // Shown instead of the picture for items without video or with video decoding off. The
    // player's view becomes its parent.
    void setPlayerCoverView(IM_PlayerCoverView* cover);
    IM_PlayerCoverView* playerCoverView() const;

    // ---- state and transport
    bool isPlay() const;
    bool isPause() const;
    bool isStop() const;
    bool play(); // false without anything to play
    void pause();
    void resume();
    void stop();
    void forward();  // the next frame
    void backwark(); // the previous frame
    void setSeeking(bool seeking);
    bool isSeeking() const;

    // ---- time
    void seekVirtualPlayTime(double seconds); // joined time of the kept sections
    void seekRealPlayTime(double seconds);    // source time
    double realProgressTime() const;
    double virtualProgressTime() const;
    double length() const;
    double virtualLength() const;
    // The item's sections changed: re-read them.
    void updateTrimsInfo();

    // ---- sound
    void setVolume(int volume); // 0 to 100
    int volume() const;

    // State the application's extension of the player keeps.
    QVariantMap& extensionSlot() { return m_extension; }

    // The engine, for views and measurements.
    LumivarPlayback* playback() const { return m_playback; }

protected:
    // A picture view at `rect` in `host`, kept told of its size.
    LayerPlayerView* makeView(const QRectF& rect, QWidget* host);
    // Shows the current picture in the views; subclasses with more views extend it.
    virtual void presentFrame();
    // `picture` shown in `view`, scaled here when the decoding thread scaled it for another size.
    void showIn(LayerPlayerView* view, const AVFrame* picture, const QSize& pictureSize, const QImage& scaled);
    void updateCover();
    void updateDisplaySizes();
    virtual QSize originalDisplaySize() const { return {}; }

    LumivarPlayback* m_playback = nullptr;
    QPointer<LayerPlayerView> m_view;
    LumivarPictureScaler m_scaler; // for pictures shown again after a view's resize

private:
    IM_PlayerDelegate* m_delegate = nullptr;
    IM_PlayerLoadDelegate* m_loadDelegate = nullptr;
    QPointer<IM_PlayerCoverView> m_cover;
    QVariantMap m_extension;
};
