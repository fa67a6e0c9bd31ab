#include "support/LumivarFixtures.h"

#include "Lumivar/LumivarPlayback.h"

#include "Questrel/IM_MediaItem.h"

#include "support/TestWait.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sound server of this test alone, with a null sink as its only output.
class PrivateSoundServer {
public:
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !m_home.isValid()) {
            return false;
        }
        m_socket = m_home.filePath(QStringLiteral("native"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                         QStringLiteral("--load=module-null-sink sink_name=lumivar"),
                         QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        if (!m_process.waitForStarted(10000)) {
            return false;
        }
        return TestWait::until([&] { return QFileInfo::exists(m_socket); }, 15000);
    }
    QString server() const { return QStringLiteral("unix:") + m_socket; }
    QString log() { return QString::fromLocal8Bit(m_process.readAll()); }
    ~PrivateSoundServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir m_home;
    QString m_socket;
    QProcess m_process;
};

} // namespace

// The only test of this executable: the sound server must be known before Qt Multimedia first
// looks for devices.
TEST(LumivarSound, PlaysToTheEndThroughARealAudioSink)
{
    PrivateSoundServer server;
    if (!server.start()) {
        GTEST_SKIP() << "no private sound server: " << qPrintable(server.log());
    }
    qputenv("PULSE_SERVER", server.server().toLocal8Bit());
    const QString clip = LumivarFixtures::indexedClip(2.0);
    ASSERT_FALSE(clip.isEmpty());

    LumivarPlayback playback;
    ASSERT_TRUE(playback.usesAudioDevice()) << qPrintable(server.log());
    playback.open(std::make_shared<IM_MediaItem>(clip));
    ASSERT_TRUE(LumivarFixtures::waitForPicture(playback));
    ASSERT_TRUE(playback.hasAudio());
    int stops = 0;
    double soundSeen = 0.0;
    double worstOffset = 0.0;
    QObject::connect(&playback, &LumivarPlayback::stopped, [&] { ++stops; });
    QObject::connect(&playback, &LumivarPlayback::progressChanged, [&] {
        soundSeen = std::max(soundSeen, playback.soundPlayed());
        if (playback.presentedFrames() > 2) {
            worstOffset = std::max(worstOffset, std::abs(playback.lastOffset()));
        }
    });
    QElapsedTimer wall;
    wall.start();
    playback.play();
    ASSERT_TRUE(TestWait::until([&] { return stops == 1; }, 60000)) << qPrintable(server.log());
    // The device took the sound at its own pace: two seconds of it, in no less time.
    EXPECT_GE(wall.elapsed(), 1700);
    EXPECT_GT(soundSeen, 1.5);
    EXPECT_NEAR(playback.position(), 2.0, 0.05);
    EXPECT_LT(worstOffset, 0.5); // pictures shown within half a second of the sound (loaded machines)
}
