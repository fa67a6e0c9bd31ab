/*
 * Tests the preview player that the media browser drives, mostly against a fake engine in place of
 * the real one. The proxy owns the engine, passes play, pause and seek requests down to it and
 * receives its events through the listener it registers, handing a stop on to its own delegate.
 * The fake changes a small state value and counts calls in a record that the test holds. Real
 * files go through the real engine, and the last tests check that silent mode follows the stored
 * setting between begin and end.
 */
#include "MainModule/LoadMedia/MediaBrowser/MBProxyPlayer.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Lumivar/Widgets/IM_Player.h"
#include "MainModule/LoadMedia/MediaBrowser/IM_Player+SlideModeUserDefaults.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserPlayerCoverView.h"
#include "Panorel/MediaBrowserPlayerDelegate.h"
#include "Platform/UserDefaults.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum class State { Stop, Play, Pause };

// A player that records what the proxy asks and reports opens after a short while.
class FakeEngine : public MBPlayerEngine {
public:
    // Kept outside the engine because the engine goes when the proxy does; the calls made during
    // that teardown are counted here and read afterwards.
    struct Record {
        int stops = 0;
        int pauses = 0;
        int resumes = 0;
        int prepares = 0;
        int slideModeBegins = 0;
        int slideModeEnds = 0;
        int cleared = 0;
        bool seeking = false;
        QStringList opened;
        IM_PlayerCoverView* cover = nullptr;
    };
    explicit FakeEngine(Record& record, State state = State::Stop) : m_record(record), m_state(state) {}

    void createPlayerRect(const QRectF& rect, QWidget* view) override
    {
        m_view = new QWidget(view);
        m_view->setGeometry(rect.toRect());
    }
    QWidget* playerView() const override { return m_view; }
    void setListener(Listener* listener) override { m_listener = listener; }
    void setNeedsSettingPlayTime(bool) override {}
    void setPlayerCoverView(IM_PlayerCoverView* cover) override { m_record.cover = cover; }
    void setPlayFilePath(const QString& path) override
    {
        m_record.opened << path;
        // Reports the open from the event loop, so a caller that needs the result must let events
        // run. The listener pointer is copied, so the callback does not touch the engine.
        QTimer::singleShot(50, [listener = m_listener] {
            if (listener) {
                listener->playerDidLoadFile({});
            }
        });
    }
    // Counts a call only if both streams are asked for: true and true adds 1, anything else adds
    // 0.
    void prepareVideoDecoder(bool video, bool audio) override { m_record.prepares += video && audio; }
    void clearMediaItem() override { ++m_record.cleared; }
    void beginAutoEnableSlideMode() override { ++m_record.slideModeBegins; }
    void endAudoEnableSlideMode() override { ++m_record.slideModeEnds; }
    bool isPlay() const override { return m_state == State::Play; }
    bool isPause() const override { return m_state == State::Pause; }
    bool play() override { return (m_state = State::Play), true; }
    void pause() override
    {
        ++m_record.pauses;
        m_state = State::Pause;
    }
    void resume() override
    {
        ++m_record.resumes;
        m_state = State::Play;
    }
    void stop() override
    {
        ++m_record.stops;
        m_state = State::Stop;
    }
    void forward() override {}
    void setSeeking(bool seeking) override { m_record.seeking = seeking; }
    void setVolume(int) override {}
    void seekRealPlayTime(double) override {}
    double realProgressTime() const override { return 0; }
    double length() const override { return 0; }

    Listener* listener() const { return m_listener; }

private:
    Record& m_record;
    State m_state;
    QWidget* m_view = nullptr;
    Listener* m_listener = nullptr;
};

class StopListener : public MediaBrowserPlayerDelegate {
public:
    void playerDidStop(MediaBrowserPlayer* player) override { stoppedBy = player; }
    MediaBrowserPlayer* stoppedBy = nullptr;
};

} // namespace

TEST(MBProxyPlayer, CreationWiresTheEngineAndTeardownUndoesIt)
{
    FakeEngine::Record record;
    QWidget superView;
    {
        MBProxyPlayer proxy(std::make_unique<FakeEngine>(record), &superView);
        EXPECT_EQ(record.slideModeBegins, 1);
        ASSERT_NE(proxy.playerView(), nullptr);
        EXPECT_EQ(proxy.playerView()->parentWidget(), &superView);
        // 100 by 70 is the size the proxy gives the view at creation, not one taken from
        // superView.
        EXPECT_EQ(proxy.playerView()->size(), QSize(100, 70));
        ASSERT_NE(record.cover, nullptr);
        EXPECT_EQ(record.cover, proxy.coverView());
        EXPECT_FALSE(proxy.coverView()->cover().isNull()); // "AudioCover"
        EXPECT_EQ(proxy.aspectRatio(), QSizeF(4, 4));

        StopListener listener;
        proxy.setDelegate(&listener);
        auto* engine = static_cast<FakeEngine*>(&proxy.engine());
        // Plays the engine's part: the stop goes to the proxy as listener, which reports itself,
        // not the engine, to the delegate.
        engine->listener()->playerDidStop();
        EXPECT_EQ(listener.stoppedBy, &proxy);
        // listener is declared after proxy and so dies first; the proxy must not hold it during
        // its own teardown.
        proxy.setDelegate(nullptr);
    }
    EXPECT_EQ(record.slideModeEnds, 1);
    EXPECT_EQ(record.cleared, 1);
}

TEST(MBProxyPlayer, SetPlayFileWaitsForTheOpenAndNoneOnlyStops)
{
    FakeEngine::Record record;
    MBProxyPlayer proxy(std::make_unique<FakeEngine>(record, State::Play));
    // An empty path stops the current file and goes no further: nothing is opened and no decoder
    // is prepared.
    proxy.setPlayFile(QString());
    EXPECT_EQ(record.stops, 1);
    EXPECT_TRUE(record.opened.isEmpty());
    EXPECT_EQ(record.prepares, 0);

    proxy.setPlayFile(QStringLiteral("/movies/a.mp4"));
    // The fake answers after 50 ms, yet the checks follow at once, so they pass only if
    // setPlayFile() itself waits for the open.
    EXPECT_EQ(record.opened, QStringList{QStringLiteral("/movies/a.mp4")});
    EXPECT_TRUE(proxy.hasCreateMediaFile());
    EXPECT_EQ(record.prepares, 1);
}

TEST(MBProxyPlayer, ARealFileIsOpenedForTheCaller)
{
    const QString movie = MediaFixtures::videoWithAudio();
    ASSERT_FALSE(movie.isEmpty());
    MBProxyPlayer proxy(MBPlayerEngine::createLumivarEngine());
    proxy.setPlayFile(movie);
    // On a loaded machine the open may outlast the proxy's own wait; it still reports.
    ASSERT_TRUE(TestWait::until([&] { return proxy.hasCreateMediaFile(); }, 60000));
    EXPECT_NEAR(proxy.length(), 1.0, 0.2);
    proxy.setPlayFile(QString());
    EXPECT_FALSE(proxy.isPlay());
}

TEST(MBProxyPlayer, ASeekResumesWheneverThePlayerIsPausedAtItsEnd)
{
    // Playing: the start pauses (1) and the end, finding it paused, resumes (1). Paused before: no
    // further pause, but the end still resumes, so playback runs after the seek. Stopped: neither
    // is called.
    const struct {
        const char* name;
        State before;
        int pauses;
        int resumes;
    } rows[] = {
        {"playing", State::Play, 1, 1},
        {"paused before the seek", State::Pause, 0, 1},
        {"stopped", State::Stop, 0, 0},
    };
    for (const auto& row : rows) {
        FakeEngine::Record record;
        MBProxyPlayer proxy(std::make_unique<FakeEngine>(record, row.before));
        proxy.seekDidStart(nullptr);
        EXPECT_TRUE(record.seeking) << row.name;
        proxy.seekDidEnd(nullptr);
        EXPECT_FALSE(record.seeking) << row.name;
        EXPECT_EQ(record.pauses, row.pauses) << row.name;
        EXPECT_EQ(record.resumes, row.resumes) << row.name;
    }
}

TEST(IM_PlayerSlideModeUserDefaults, SilentModeFollowsTheSettingFromTheStartUntilTheEnd)
{
    UserDefaults& settings = UserDefaults::standard();
    settings.setBool(true, KUDKeyGeneralSilentPlayMode);
    IM_Player player;
    IM_PlayerSlideModeUserDefaults::beginAutoEnableSlideMode(player);
    EXPECT_TRUE(player.silentMode());
    settings.setBool(false, KUDKeyGeneralSilentPlayMode);
    // The change reaches the player within setBool(), with no event loop run in between.
    EXPECT_FALSE(player.silentMode());
    settings.setBool(true, KUDKeyGeneralSilentPlayMode);
    EXPECT_TRUE(player.silentMode());

    // Another observer of the same signal stays; the player's own one goes.
    int otherHeard = 0;
    QObject other;
    // other is the context object, so this connection ends with it, before otherHeard goes out of
    // scope.
    QObject::connect(&settings, &UserDefaults::valueChanged, &other, [&otherHeard] { ++otherHeard; });
    IM_PlayerSlideModeUserDefaults::endAudoEnableSlideMode(player);
    EXPECT_FALSE(player.extensionSlot().contains(IM_PlayerSlideModeUserDefaults::kObservationSlotKey));
    settings.setBool(false, KUDKeyGeneralSilentPlayMode);
    // The setting is now off but silent mode keeps its last value, which shows the player's
    // observer is gone. otherHeard reaches 1 from this one change.
    EXPECT_TRUE(player.silentMode());
    EXPECT_EQ(otherHeard, 1);
}

TEST(IM_PlayerSlideModeUserDefaults, ANewPreviewStartsSilentWhenTheSettingIsOn)
{
    UserDefaults::standard().setBool(true, KUDKeyGeneralSilentPlayMode);
    IM_Player player;
    // A fresh player starts with silent mode off even with the setting on; begin is what applies
    // it.
    EXPECT_FALSE(player.silentMode());
    IM_PlayerSlideModeUserDefaults::beginAutoEnableSlideMode(player);
    IM_PlayerSlideModeUserDefaults::beginAutoEnableSlideMode(player); // replaces, never doubles
    EXPECT_TRUE(player.silentMode());
    IM_PlayerSlideModeUserDefaults::endAudoEnableSlideMode(player);
    // A proxy over the application's player begins the same way.
    MBProxyPlayer proxy(MBPlayerEngine::createLumivarEngine());
    ASSERT_NE(proxy.playerView(), nullptr);
}
