/*
 * Checks how the virtual sound card is named, loaded, found and removed as a sink on a sound
 * server. The long test starts a private server and points PULSE_SERVER at it, then works through
 * one continuous story in which each step relies on the sinks left by the steps before. It ends
 * with the menu command, whose two message boxes are answered by handlers registered in advance.
 * The last test points at a socket that does not exist and expects false or empty answers.
 */
#include "MainModule/Download/QVAudioDevice.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "MainModule/AppEntry/AppDelegate.h"

#include "support/ModalWait.h"
#include "support/PrivateSoundServer.h"

#include <QLabel>
#include <QStandardPaths>
#include <QtGlobal>

#include <functional>

#include <gtest/gtest.h>

using namespace QVAudioDevice;

namespace {

// Points pactl at a server for the test's length.
struct SoundServerFor {
    // The old value is saved in the initializer list, before the body overwrites the variable. The
    // environment belongs to the whole process, so two of these must be nested, not interleaved.
    explicit SoundServerFor(const QString& server) : m_old(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", server.toUtf8());
    }
    ~SoundServerFor() { qputenv("PULSE_SERVER", m_old); }
    QByteArray m_old;
};

// Answers the next message box with its default button and notes its message; `then` runs just
// before the answer (to wait for the box that follows).
void answerNextBox(QString* text, std::function<void()> then = {})
{
    // Both captures are copies because this function returns before the box appears. The string
    // behind `text` must still exist when the box is answered.
    ModalWait::whenShown<MGMessageBox>([text, then](MGMessageBox& box) {
        *text = box.messageField()->text();
        // This has to come before done(), since the code that raised the box may show the next one
        // as soon as this one ends.
        if (then) {
            then();
        }
        box.done(1);
    });
}

} // namespace

TEST(QVAudioDevice, NamesStandForSinksAndUnsafeNamesAreRefused)
{
    EXPECT_EQ(sinkNameFor(kAudioEngineClassName), kVirtualSoundCardSinkName);
    EXPECT_EQ(sinkNameFor(kAudioDeviceBundleName), kVirtualSoundCardSinkName);
    // The bundle suffix is cut off to get the sink name, so "rec_2.driver" stands for the sink
    // "rec_2".
    EXPECT_EQ(sinkNameFor(QStringLiteral("Other.kext")), QStringLiteral("Other"));
    EXPECT_EQ(sinkNameFor(QStringLiteral("rec_2.driver")), QStringLiteral("rec_2"));
    // A blank, a semicolon, an empty name, something that reads like a further argument, and a
    // line break: each must yield no sink name at all.
    for (const QString& name : {QStringLiteral("System Audio.kext"), QStringLiteral("a;b"), QStringLiteral(""),
                                QStringLiteral("x sink_name=y"), QStringLiteral("a\nb")}) {
        EXPECT_FALSE(sinkNameFor(name)) << qPrintable(name);
    }
    EXPECT_EQ(openPreferenceSecurity(), 1);
    EXPECT_EQ(launchAudioDeviceWithClassName(kAudioEngineClassName), 0);
}

TEST(QVAudioDevice, LoadDetectRemoveAgainstAPrivateSoundServer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        GTEST_SKIP() << "no pactl program";
    }
    PrivateSoundServer server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    // Declared after the server, so it is destroyed first and PULSE_SERVER is put back before the
    // server object goes away.
    SoundServerFor pointed(server.server());

    EXPECT_FALSE(isInstallAudioDeviceWithClassName(kAudioEngineClassName));
    EXPECT_FALSE(getServicesObjectByClass(kAudioEngineClassName));
    EXPECT_TRUE(unInstallAudioDevice(kAudioDeviceBundleName)); // nothing to remove
    EXPECT_FALSE(AppDelegate::canUninstallSoundCard(false));

    ASSERT_TRUE(installAudioDevice2(kAudioDeviceBundleName));
    EXPECT_TRUE(installAudioDevice2(kAudioDeviceBundleName)); // there already: no second sink
    EXPECT_TRUE(isInstallAudioDeviceWithClassName(kAudioEngineClassName));
    EXPECT_TRUE(getServicesObjectByClass(kAudioEngineClassName));
    EXPECT_TRUE(AppDelegate::canUninstallSoundCard(false));
    // With true the answer is no even though the card is loaded, so the argument alone can rule
    // out uninstalling.
    EXPECT_FALSE(AppDelegate::canUninstallSoundCard(true));
    EXPECT_EQ(getAudioEnginePathFromIORegistryTree(kVirtualSoundCardSinkName), kVirtualSoundCardSinkName);
    EXPECT_EQ(getAudioEnginePathFromIORegistryTree(QStringLiteral("no_such_sink")), QString());
    // The fixture's own null sink is the default; no ALSA card on a private server.
    EXPECT_FALSE(getDefaultAuidoEnginePath().isEmpty());
    EXPECT_EQ(getBuildInOutput(), QString());

    // A second sink beside the virtual card, there to show further down that the menu command
    // removes only its own.
    ASSERT_TRUE(installAduioDriver(QStringLiteral("second_card.driver")));
    EXPECT_TRUE(isInstalledAudioDriver(QStringLiteral("second_card")));
    EXPECT_FALSE(installAduioDriver(QStringLiteral("with blank")));

    // The menu's command: asked, removed, told.
    AppDelegate delegate;
    QString question;
    QString told;
    // The second handler is registered from inside the first. Registered together, both would be
    // waiting when the question appears, and the closing message could be left without an answer.
    answerNextBox(&question, [&told] { answerNextBox(&told); });
    const bool removed = delegate.uninstallSoundCard();
    EXPECT_EQ(question, QStringLiteral("Uninstall Virtual Sound Card?"));
    EXPECT_TRUE(removed);
    EXPECT_EQ(told, QStringLiteral("Uninstall successed!"));
    EXPECT_FALSE(isInstallAudioDeviceWithClassName(kAudioEngineClassName));
    EXPECT_TRUE(isInstalledAudioDriver(QStringLiteral("second_card")));
    // Removal takes the bundle name and lookup the bare one; both lead to the sink "second_card".
    EXPECT_TRUE(unInstallAudioDevice(QStringLiteral("second_card.driver")));
    EXPECT_FALSE(isInstalledAudioDriver(QStringLiteral("second_card")));
}

TEST(QVAudioDevice, NoSoundServerAnswersNo)
{
    SoundServerFor pointed(QStringLiteral("unix:/nonexistent/castravo-no-server"));
    EXPECT_FALSE(isInstallAudioDeviceWithClassName(kAudioEngineClassName));
    EXPECT_FALSE(installAudioDevice2(kAudioDeviceBundleName));
    // Having nothing to remove counts as success on a server that answers, as the long test shows,
    // but an unreachable server is a failure.
    EXPECT_FALSE(unInstallAudioDevice(kAudioDeviceBundleName));
    EXPECT_EQ(getDefaultAuidoEnginePath(), QString());
    EXPECT_EQ(getBuildInOutput(), QString());
}
