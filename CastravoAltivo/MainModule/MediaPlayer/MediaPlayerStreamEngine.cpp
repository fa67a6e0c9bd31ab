/*
 * Puts QVUltraPlayer behind the abstract stream engine, so callers hold only the interface and get
 * the implementation from createUltraEngine(). Each call goes straight to the one player made in
 * the constructor; the adapter keeps no playback state, so status, duration and errors are the
 * player's own.
 */
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"

namespace {

// Adds no signals or slots, so it needs no Q_OBJECT of its own. An operation added to the
// interface must be forwarded here too, or the class stays abstract and make_unique fails to
// compile.
class UltraEngine : public MediaPlayerStreamEngine {
public:
    UltraEngine() : m_player(new QVUltraPlayer(this)) {}

    void setDelegate(QVUltraPlayerDelegate* delegate) override { m_player->setDelegate(delegate); }
    void setCastDevice(MediaCastDevice* device) override { m_player->setCastDevice(device); }
    void open(const QString& path, int32_t programID, int32_t playType, int32_t sourceType,
              Completion completion) override
    {
        // The completion was taken by value and is moved on, so it must not be used after this
        // call.
        m_player->open(path, programID, playType, sourceType, std::move(completion));
    }
    int32_t playStatus() const override { return m_player->playStatus(); }
    double duration() const override { return m_player->duration(); }
    bool seekabled() const override { return m_player->seekabled(); }
    bool videoEnabled() const override { return m_player->videoEnabled(); }
    QList<QVUltraSubtitle> innerSubtitles() const override { return m_player->innerSubtitles(); }
    QWidget* playView() const override { return m_player->playView(); }
    bool play() override { return m_player->play(); }
    void seek(double seconds) override { m_player->seek(seconds); }
    void pause() override { m_player->pause(); }
    void resume() override { m_player->resume(); }
    void stop() override { m_player->stop(); }
    void close() override { m_player->close(); }
    void setVolume(int volume) override { m_player->setVolume(volume); }
    void setAudioStream(int32_t streamID) override { m_player->setAudioStream(streamID); }
    void setSubtitleStream(int32_t streamID, const QString& file) override
    {
        m_player->setSubtitleStream(streamID, file);
    }
    bool captureImage2File(const QString& path) override { return m_player->captureImage2File(path); }
    void setHostWindowHandle(uintptr_t handle) override { m_player->setHostWindowHandle(handle); }
    void setBufferPath(const QString& path) override { m_player->setBufferPath(path); }

private:
    // Created with this object as its Qt parent, which is why nothing here deletes it.
    QVUltraPlayer* m_player;
};

} // namespace

std::unique_ptr<MediaPlayerStreamEngine> MediaPlayerStreamEngine::createUltraEngine()
{
    return std::make_unique<UltraEngine>();
}
