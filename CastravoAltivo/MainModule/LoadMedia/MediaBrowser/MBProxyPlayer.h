#pragma once

#include "MainModule/LoadMedia/MediaBrowser/MBPlayerEngine.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserPlayerCoverView.h"
#include "Panorel/MediaBrowserPlayer.h"

#include <QObject>
#include <QPointer>

#include <memory>

// The preview player the host lends the media browser: a thin layer over a player engine that
// shows the picture in a view, a cover for files without video, opens files for the caller
// before it returns, pauses around seeks, and follows the "GeneralSilentPlayMode" setting.
// GUI thread.
//
// `setPlayFile` is the one nested wait of the application: the browser's call is synchronous, so
// it runs a local event loop that takes no user input until the engine reports the open, for
// kLoadWaitMs at most.
class MBProxyPlayer : public QObject, public MediaBrowserPlayer, private MBPlayerEngine::Listener {
    Q_OBJECT
public:
    static constexpr int kLoadWaitMs = 5000;

    // The engine is owned; `superView`, when given, receives the picture view, otherwise a view of
    // the proxy's own does.
    MBProxyPlayer(std::unique_ptr<MBPlayerEngine> engine, QWidget* superView = nullptr, QObject* parent = nullptr);
    ~MBProxyPlayer() override;

    bool play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void forward() override;
    bool isPlay() override;
    QWidget* playerView() override;
    void setPlayFile(const QString& path) override;
    QSizeF aspectRatio() override;
    void setVolume(int32_t volume) override;
    void seekRealPlayTime(double seconds) override;
    void setDelegate(MediaBrowserPlayerDelegate* delegate) override;
    MediaBrowserPlayerDelegate* delegate() const { return m_delegate; }
    void seekDidStart(QObject* sender) override;
    void seekDidEnd(QObject* sender) override;
    double realProgressTime() override;
    double length() override;

    bool hasCreateMediaFile() const { return m_hasCreateMediaFile; }
    MediaBrowserPlayerCoverView* coverView() const { return m_coverView; }
    MBPlayerEngine& engine() const { return *m_engine; }

signals:
    // The engine reported the open of the last file.
    void mediaFileCreated();

private:
    void playerDidStartPlay() override;
    void playerDidChangedProgress() override;
    void playerDidStop() override;
    void playerDidLoadFile(const QString& error) override;

    std::unique_ptr<QWidget> m_playerSuperView; // before the engine, so the engine's views go first
    std::unique_ptr<MBPlayerEngine> m_engine;
    QPointer<MediaBrowserPlayerCoverView> m_coverView;
    MediaBrowserPlayerDelegate* m_delegate = nullptr;
    bool m_hasCreateMediaFile = false;
};
