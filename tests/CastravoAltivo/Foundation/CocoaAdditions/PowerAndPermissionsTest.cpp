/*
 * Checks the power-save inhibitor, menu styling, permission answers and a length-limited text
 * field. The inhibitor tests start their own D-Bus daemon and put a fake screensaver on it, so
 * they neither need nor touch the user's session. The calls under test block until they are
 * answered, so the fake lives on a second thread and guards its record with a mutex. The remaining
 * tests use no bus and check their results directly on widgets and callbacks.
 */
#include "Foundation/CocoaAdditions/MaxLengthFormatter.h"
#include "Foundation/CocoaAdditions/MojaveUseFun.h"
#include "Foundation/CocoaAdditions/QVCommon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A screensaver that hands out cookies and records what it was asked, on its own thread so
// that the blocking calls of the code under test get their answers.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // What the fake has seen so far: the calls in order, the cookies not yet given back, and the
    // texts of the latest Inhibit call.
    struct Record {
        QStringList calls;
        QList<uint> held;
        QString lastApplication;
        QString lastReason;
    };

    // Returns a copy made under the lock, so a test can examine it while the service thread goes
    // on changing the original.
    Record record() const
    {
        QMutexLocker lock(&m_mutex);
        return m_record;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        QMutexLocker lock(&m_mutex);
        // Counting starts from 1000, so the first cookie is 1001, the number a test later expects
        // in the UnInhibit call.
        const uint cookie = ++m_next;
        m_record.calls.append(QStringLiteral("Inhibit"));
        m_record.held.append(cookie);
        m_record.lastApplication = application;
        m_record.lastReason = reason;
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_record.calls.append(QStringLiteral("UnInhibit %1").arg(cookie));
        // An unknown cookie removes nothing, but the call is still recorded, so a needless release
        // would be noticed.
        m_record.held.removeAll(cookie);
    }

private:
    mutable QMutex m_mutex;
    Record m_record;
    uint m_next = 1000;
};

// A session bus of our own, with the fake screensaver on it.
class PrivateSessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The daemon picks its own address and prints it, which is the only way to learn where to
        // connect. Without forking it stays the child process that TearDown can kill.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon is needed (package dbus)";
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());

        m_serviceThread.start();
        // Slots called over the bus run on the object's thread. Left on the test thread, the fake
        // could not answer while that thread is blocked in a call.
        m_service.moveToThread(&m_serviceThread);
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-screensaver"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        // Exporting the slots makes Inhibit and UnInhibit callable, under the interface name given
        // in the class info.
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_service,
                                           QDBusConnection::ExportAllSlots));
    }

    // Closes the connections first so that no new calls come in, then ends the thread, then the
    // daemon. The thread must have finished before the fixture's members are destroyed, as a
    // QThread may not be destroyed while running.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_serviceThread.quit();
        m_serviceThread.wait();
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }
    // A bus nobody listens on: the logind fallback finds nothing there.
    static QDBusConnection noBus() { return QDBusConnection(QStringLiteral("no-such-bus")); }

    QProcess m_daemon;
    QString m_address;
    QThread m_serviceThread;
    FakeScreenSaver m_service;
};

} // namespace

TEST_F(PrivateSessionBus, PowerSaveInhibitorIsTakenOnceAndGivenBack)
{
    {
        // The inner scope ends this object's life before the last check, which looks at what its
        // destructor did.
        QVCommon common(client(), noBus());
        common.enablePowerSave(false);
        common.enablePowerSave(false); // a held inhibitor is kept, not doubled
        EXPECT_TRUE(common.isPowerSaveDisabled());
        FakeScreenSaver::Record record = m_service.record();
        EXPECT_EQ(record.calls, QStringList{QStringLiteral("Inhibit")});
        EXPECT_EQ(record.held.size(), 1);
        EXPECT_EQ(record.lastReason, QStringLiteral("Player is in playback."));
        EXPECT_FALSE(record.lastApplication.isEmpty());

        common.enablePowerSave(true);
        EXPECT_FALSE(common.isPowerSaveDisabled());
        record = m_service.record();
        // The cookie given back must be the one that was handed out, and the second request above
        // must not have used up another.
        EXPECT_EQ(record.calls, (QStringList{QStringLiteral("Inhibit"), QStringLiteral("UnInhibit 1001")}));
        EXPECT_TRUE(record.held.isEmpty());
        common.enablePowerSave(true); // nothing held: nothing to give back
        EXPECT_EQ(m_service.record().calls.size(), 2);

        common.enablePowerSave(false);
        // An inhibitor is held again on purpose, so that the end of the scope has something to
        // release.
        EXPECT_EQ(m_service.record().held.size(), 1);
    }
    // Destroying the holder gives the inhibitor back.
    EXPECT_TRUE(m_service.record().held.isEmpty());
}

TEST_F(PrivateSessionBus, NoServiceHoldsNothing)
{
    // The bus itself keeps running: the client can still connect, but nobody owns the screensaver
    // name any more.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
    QVCommon common(client(), noBus());
    common.enablePowerSave(false);
    // With neither the screensaver nor the fallback there, the request fails, and the object must
    // not claim to hold an inhibitor.
    EXPECT_FALSE(common.isPowerSaveDisabled());
    common.enablePowerSave(true);
    EXPECT_FALSE(common.isPowerSaveDisabled());
}

TEST(QVCommon, MenuTitlesAndAttributedTexts)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Play"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Stop"));
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(15);
    // Neither connection name exists, so both buses are unconnected; styling a menu must work
    // without them.
    QVCommon common(QDBusConnection(QStringLiteral("no-session-bus")),
                    QDBusConnection(QStringLiteral("no-system-bus")));
    common.setMenuBackgroundColorTitleFont(&menu, QColor(10, 20, 30), font, TextAlignmentCenter);
    for (QAction* item : menu.actions()) {
        if (item->isSeparator()) {
            // Separators have no title, so they get no attributed text, and the checks below would
            // not apply to them.
            EXPECT_FALSE(item->property(QVCommon::kAttributedTitleProperty).isValid());
            continue;
        }
        const auto title = item->property(QVCommon::kAttributedTitleProperty).value<AttributedString>();
        EXPECT_EQ(title.string(), item->text());
        EXPECT_EQ(title.attributesAtIndex(0).foreground().color(), QColor(10, 20, 30));
        // A fatal check, because the next lines dereference the paragraph style.
        ASSERT_TRUE(title.paragraphStyle());
        EXPECT_EQ(title.paragraphStyle()->alignment, TextAlignmentCenter);
        EXPECT_EQ(title.paragraphStyle()->lineBreakMode, LineBreakByTruncatingTail);
        EXPECT_EQ(item->font().pixelSize(), 15);
    }
    // With no alignment and no font given, the text carries neither a paragraph style nor a font
    // size, rather than default values.
    const AttributedString plain =
        QVCommon::attributedStringWithTextAndTextColor(QStringLiteral("x"), Qt::red, std::nullopt);
    EXPECT_FALSE(plain.paragraphStyle());
    EXPECT_FALSE(plain.attributesAtIndex(0).hasProperty(QTextFormat::FontPixelSize));
}

TEST(MojaveUseFun, EveryPermissionIsGrantedWithoutAsking)
{
    EXPECT_TRUE(MojaveUseFun::isMusicAutomatePermissionByUser());
    EXPECT_EQ(MojaveUseFun::getAuthorizeStatusType(CaptureMediaType::Video), AuthorizationStatusAuthorized);
    // The callbacks capture this counter by reference and are expected to have run by the time the
    // calls return, as no events are processed before the count is checked.
    int calls = 0;
    MojaveUseFun::checkMicrophoneAuthorization([&](bool granted, bool goOn) {
        ++calls;
        EXPECT_TRUE(granted && goOn);
    });
    MojaveUseFun::checkCameraAuthorization([&](bool granted) {
        ++calls;
        EXPECT_TRUE(granted);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(MojaveUseFun::checkRecordSreenRight());
}

TEST(MaxLengthFormatter, RefusesEditsBeyondTheLimitWhole)
{
    MaxLengthFormatter formatter;
    // Until a limit is set it is the largest 32-bit int, in effect no limit.
    EXPECT_EQ(formatter.maximumLength(), 2147483647);
    formatter.setMaximumLength(5);
    QLineEdit field;
    // QLineEdit does not take ownership of its validator. The formatter is declared before the
    // field and so outlives it.
    field.setValidator(&formatter);
    // Typed keys arrive as separate edits, so the first five are accepted and "f" and "g" are
    // refused one by one.
    QTest::keyClicks(&field, QStringLiteral("abcdefg"));
    EXPECT_EQ(field.text(), QStringLiteral("abcde"));
    field.clear();
    QTest::keyClicks(&field, QStringLiteral("abc"));
    field.insert(QStringLiteral("xyz")); // a paste that would make 6 is refused, not cut
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    // 3 + 2 = 5 characters reach the limit exactly, which is still allowed.
    field.insert(QStringLiteral("xy"));
    EXPECT_EQ(field.text(), QStringLiteral("abcxy"));
    EXPECT_FALSE(formatter.attributedStringForObjectValue(QStringLiteral("abc")));
}

#include "PowerAndPermissionsTest.moc"
