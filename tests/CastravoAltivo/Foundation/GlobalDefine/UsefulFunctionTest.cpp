/*
 * Covers helpers for folders, checksums, letter-boxed pictures, buttons and window fades, then the
 * sleep and shut-down requests. The power tests send those requests over a private bus, where
 * FakeLogind takes the login manager's name and path and records what reaches it. They cover a
 * service that is already running, one the bus starts on demand, and a missing service or bus.
 * Requests return before the fake has recorded them, so the tests wait for its list to fill.
 */
#include "Foundation/GlobalDefine/UsefulFunction.h"
#include "Foundation/Common/LoginManager.h"

#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using TestHome::writeFile;

TEST(UsefulFunction, FoldersProcessorsAndInfoPlist)
{
    const QString folder = TestHome::path() + QStringLiteral("/made/a/b");
    EXPECT_TRUE(MakeSureFolderExist(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Asking again for a folder that exists is a success, so callers need not check first.
    EXPECT_TRUE(MakeSureFolderExist(folder));
    EXPECT_FALSE(MakeSureFolderExist(QString()));
    writeFile(TestHome::path() + QStringLiteral("/plain"), "x");
    // A plain file in the folder's place is a failure, and so is a folder that would have to lie
    // below that file.
    EXPECT_FALSE(MakeSureFolderExist(TestHome::path() + QStringLiteral("/plain")));
    EXPECT_FALSE(MakeSureFolderExist(TestHome::path() + QStringLiteral("/plain/below")));

    EXPECT_GE(getCPUNumber(), 1);

    EXPECT_EQ(ValueForKeyInInfoPlist(QStringLiteral("CFBundleDisplayName")).toString(),
              QStringLiteral("Castravo Altivo"));
    EXPECT_FALSE(ValueForKeyInInfoPlist(QStringLiteral("NoSuchKey")).isValid());
    EXPECT_FALSE(ValueForKeyInLocalizedInfoDictionary(QStringLiteral("NoSuchKey")).isValid());
    EXPECT_FALSE(isDRMProtected(QStringLiteral("/some/file.m4v")));
    EXPECT_TRUE(externalSubtitleLanguages().isEmpty());
}

TEST(UsefulFunction, Md5OfFiles)
{
    const QString path = TestHome::path() + QStringLiteral("/md5/abc.txt");
    writeFile(path, "abc");
    EXPECT_EQ(MD5String(path), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString big = TestHome::path() + QStringLiteral("/md5/big.bin");
    writeFile(big, QByteArray(3 * 1024 * 1024, 'a'));
    // Only the form is checked for the large file: 16 digest bytes written as 32 hex digits.
    EXPECT_EQ(MD5String(big).size(), 32);
    writeFile(TestHome::path() + QStringLiteral("/md5/empty"), QByteArray());
    // An empty file gives an empty text and not the digest of zero bytes, so a caller cannot tell
    // it from a missing file.
    EXPECT_TRUE(MD5String(TestHome::path() + QStringLiteral("/md5/empty")).isEmpty());
    EXPECT_TRUE(MD5String(TestHome::path() + QStringLiteral("/md5/missing")).isEmpty());
}

TEST(UsefulFunction, LetterBoxedPictures)
{
    const QString path = TestHome::path() + QStringLiteral("/wide.png");
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(path));

    // The smaller ratio decides the scale: 108/1000 is 0.108 and 72/500 is 0.144, so the width
    // fills the box and the height becomes 500 x 0.108 = 54.
    const QImage boxed = getImageWithPicPath(path, 108, 72);
    ASSERT_EQ(boxed.size(), QSize(108, 72));
    // Drawn 108 x 54 with black bands of 9 above and below.
    EXPECT_EQ(QColor(boxed.pixel(54, 4)), QColor(Qt::black));
    EXPECT_EQ(QColor(boxed.pixel(54, 67)), QColor(Qt::black));
    // The picture covers rows 9 to 62. Rows 10 and 61 lie one row inside its edges, where scaling
    // is less likely to have blended white with black.
    EXPECT_EQ(QColor(boxed.pixel(54, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(boxed.pixel(54, 61)), QColor(Qt::white));
    EXPECT_EQ(QColor(boxed.pixel(0, 36)), QColor(Qt::white));

    // One unusable side discards both: the height of 50 is dropped too, and the whole default of
    // 108 x 72 is used.
    EXPECT_EQ(getImageWithPicPath(path, 0, 50).size(), QSize(108, 72));
    const QImage tall = getImageWithPicPath(path, 100, 200);
    // 100 x 50, centred: black above 75 and below 125.
    EXPECT_EQ(QColor(tall.pixel(50, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(tall.pixel(50, 70)), QColor(Qt::black));
    EXPECT_EQ(QColor(tall.pixel(50, 130)), QColor(Qt::black));
    EXPECT_TRUE(getImageWithPicPath(TestHome::path() + QStringLiteral("/none.png"), 10, 10).isNull());

    // Sizes that are no number fall back; huge ones are capped per side.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int cap = int(kMaxLetterBoxSide);
    // NaN or a side that is not positive selects the default size, while a side that is too large
    // is cut to the cap and the other is kept, so 1e300 x 72 becomes cap x 72. The cap must apply
    // before the conversion to int, because converting a double outside int's range is undefined.
    const struct {
        double width;
        double height;
        QSize size;
    } sizes[] = {{nan, 72, QSize(108, 72)},
                 {72, nan, QSize(108, 72)},
                 {1e300, 72, QSize(cap, 72)},
                 {72, inf, QSize(72, cap)},
                 {-inf, 10, QSize(108, 72)}};
    for (const auto& row : sizes) {
        EXPECT_EQ(getImageWithPicPath(path, row.width, row.height).size(), row.size) << row.width << " " << row.height;
    }
}

TEST(UsefulFunction, ButtonTitlesAndWindowFades)
{
    QPushButton button(QStringLiteral("Convert"));
    setBtnTitleColorWithSize(&button, QColor(10, 20, 30), 15);
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(10, 20, 30));
    EXPECT_EQ(button.font().pointSizeF(), 15.0);
    // A null button is accepted and nothing happens.
    setBtnTitleColorWithSize(nullptr, Qt::red, 10);

    QWidget shown;
    QWidget hidden;
    // Only the window that is to fade out is shown beforehand; fadeWindow() has to show the other
    // one itself.
    hidden.show();
    fadeWindow(&shown, &hidden);
    EXPECT_TRUE(shown.isVisible());
    // The old window is hidden some time after the call returns, so the final opacity is read only
    // after this wait.
    EXPECT_TRUE(TestWait::until([&] { return !hidden.isVisible(); }, 5000));
    EXPECT_DOUBLE_EQ(shown.windowOpacity(), 1.0);
}

// --- sleep and power off, against a private bus with a fake logind

class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // One entry for each call received, made of the method name and the interactive flag as 1 or
    // 0, in order of arrival.
    QStringList calls;

public slots:
    // The object is registered with ExportScriptableSlots, so a slot without Q_SCRIPTABLE would
    // not be reachable over the bus.
    Q_SCRIPTABLE void Suspend(bool interactive)
    {
        calls.append(QStringLiteral("Suspend ") + (interactive ? u'1' : u'0'));
    }
    Q_SCRIPTABLE void PowerOff(bool interactive)
    {
        calls.append(QStringLiteral("PowerOff ") + (interactive ? u'1' : u'0'));
    }
};

TEST(UsefulFunctionPower, SleepAndShutDownGoToLogind)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    FakeLogind fake;
    QDBusConnection service = bus.connect(QStringLiteral("fake-logind"));
    // The object is registered before the name is taken, so a call cannot find the name while
    // nothing answers at the path.
    ASSERT_TRUE(service.registerObject(LoginManager::kPath, &fake, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(service.registerService(LoginManager::kService));
    const QDBusConnection client = bus.connect(QStringLiteral("client"));

    EXPECT_EQ(SendAppleEventToSystemProcess(kAESleep, client), 0);
    EXPECT_EQ(SendAppleEventToSystemProcess(kAEShutDown, client), 0);
    EXPECT_EQ(SendAppleEventToSystemProcess(fourCharCode("rstr"), client), kSystemEventNotHandled);
    // No connection is passed here, so the code has to be one that is refused: a sleep or
    // shut-down request would not be confined to the private bus.
    EXPECT_EQ(SendAppleEventToSystemProcess(fourCharCode("rstr")), kSystemEventNotHandled);
    ASSERT_TRUE(TestWait::until([&] { return fake.calls.size() == 2; }));
    // The flag of 1 shows that both requests are sent as interactive.
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("Suspend 1"), QStringLiteral("PowerOff 1")}));
    // The code packs its four letters with the first in the highest byte: s is 73, l is 6C, e is
    // 65 and p is 70 in hex.
    EXPECT_EQ(kAESleep, 0x736C6570u);
}

TEST(UsefulFunctionPower, ALogindTheBusStartsOnDemandIsCalled)
{
    // The bus "starts" logind by running a script that marks that it ran and waits; the test
    // then takes the name, and the bus hands it the queued call.
    const QString services = TestHome::path() + QStringLiteral("/services");
    // The marker works both ways: its appearance tells the test that the script ran, and its
    // removal tells the script to stop.
    const QString marker = TestHome::path() + QStringLiteral("/activated");
    ASSERT_TRUE(QDir().mkpath(services));
    QFile service(services + QStringLiteral("/login1.service"));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    // The script checks for the marker up to 100 times, 0.1 s apart, so it ends by itself after
    // about ten seconds even if the test stops early.
    service.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=/bin/sh -c 'touch \"%2\"; for i in $(seq 100); do "
                                 "[ -e \"%2\" ] || exit 0; sleep 0.1; done'\n")
                      .arg(LoginManager::kService, marker)
                      .toUtf8());
    // The service file must be complete on disk before the bus below is started with this folder.
    service.close();
    PrivateSessionBus bus(services);
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    const QDBusConnection client = bus.connect(QStringLiteral("client"));

    // The request already reports success here, although nobody owns the name yet: the bus holds
    // the call while it starts the service.
    EXPECT_EQ(SendAppleEventToSystemProcess(kAESleep, client), 0);
    // Waiting for the marker proves that the bus began the start on its own. Taking the name
    // earlier would leave it nothing to start.
    ASSERT_TRUE(TestWait::until([&] { return QFileInfo::exists(marker); }));
    FakeLogind fake;
    QDBusConnection logind = bus.connect(QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.registerObject(LoginManager::kPath, &fake, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(logind.registerService(LoginManager::kService));
    EXPECT_TRUE(TestWait::until([&] { return fake.calls.size() == 1; }));
    EXPECT_EQ(fake.calls, QStringList{QStringLiteral("Suspend 1")});
    QFile::remove(marker);
}

TEST(UsefulFunctionPower, ReportsAMissingServiceOrBus)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    const QDBusConnection client = bus.connect(QStringLiteral("client"));
    // This bus has no owner for the name and was given no service folder to start one from, so the
    // failure is reported at once.
    EXPECT_EQ(SendAppleEventToSystemProcess(kAESleep, client), LoginManager::StatusNoService);

    // No socket exists at this path, so the connection object is returned unconnected.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1/no-bus").arg(TestHome::path()), QStringLiteral("nowhere"));
    EXPECT_EQ(SendAppleEventToSystemProcess(kAEShutDown, nowhere), LoginManager::StatusNoBus);
    // Qt keeps a named connection until it is dropped by name, even a failed one.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace

#include "UsefulFunctionTest.moc"
