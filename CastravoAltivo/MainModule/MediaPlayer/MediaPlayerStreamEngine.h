#pragma once

#include "Lumivar/Widgets/QVUltraPlayer.h"

#include <QObject>

#include <memory>

class MediaCastDevice;
class QVUltraPlayerDelegate;

// What the player window drives of a stream player, so that tests can hand it one of their own.
// GUI thread. The delegate hears every report; the window forwards them to its main queue.
class MediaPlayerStreamEngine : public QObject {
    Q_OBJECT
public:
    using Completion = QVUltraPlayer::Completion;

    using QObject::QObject;
    ~MediaPlayerStreamEngine() override = default;

    virtual void setDelegate(QVUltraPlayerDelegate* delegate) = 0;
    virtual void setCastDevice(MediaCastDevice* device) = 0;
    virtual void open(const QString& path, int32_t programID, int32_t playType, int32_t sourceType,
                      Completion completion) = 0;
    virtual int32_t playStatus() const = 0;
    virtual double duration() const = 0;
    virtual bool seekabled() const = 0;
    virtual bool videoEnabled() const = 0;
    virtual QList<QVUltraSubtitle> innerSubtitles() const = 0;
    virtual QWidget* playView() const = 0;
    virtual bool play() = 0;
    virtual void seek(double seconds) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setAudioStream(int32_t streamID) = 0;
    virtual void setSubtitleStream(int32_t streamID, const QString& file) = 0;
    virtual bool captureImage2File(const QString& path) = 0;
    virtual void setHostWindowHandle(uintptr_t handle) = 0;
    virtual void setBufferPath(const QString& path) = 0;

    // The application's stream player: Lumivar's QVUltraPlayer.
    static std::unique_ptr<MediaPlayerStreamEngine> createUltraEngine();
};
