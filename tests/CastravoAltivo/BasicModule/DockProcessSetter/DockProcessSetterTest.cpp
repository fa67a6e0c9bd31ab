/*
 * Checks how a run of tasks is counted and shown: as a bar in the dock image, as a launcher signal
 * on D-Bus and as a suffix in the main window's title. Both tests use the same shared setter, so a
 * run left open in one would carry over into the next; each therefore finishes with its run ended.
 * The image is judged by counting bar-coloured pixels, the signal by listening on a private
 * session bus.
 */
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include "support/PrivateSessionBus.h"
#include "support/TestWait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Bar pixels in the image: the row through the bar's middle, from its left edge.
int barPixels(const QImage& image)
{
    // The expected colour comes from the theme colours, not from a fixed value, so the count
    // follows the theme in force.
    const QColor bar = ThemeColor::dockTaskProgressColor().color();
    int count = 0;
    // Columns 5 to 124 are 120 pixels, the width of a full bar; the row is 128 - 6 - 7 = 115.
    for (int x = 5; x < 125; ++x) {
        const QColor pixel = image.pixelColor(x, 128 - 6 - 7);
        // Each channel may differ by up to 2.
        if (std::abs(pixel.red() - bar.red()) < 3 && std::abs(pixel.green() - bar.green()) < 3 &&
            std::abs(pixel.blue() - bar.blue()) < 3) {
            ++count;
        }
    }
    return count;
}

class SignalSink : public QObject {
    Q_OBJECT
public:
    QList<QList<QVariant>> updates;
public slots:
    // Taking the whole QDBusMessage keeps the arguments undecoded; the property map is unpacked
    // later with qdbus_cast.
    void update(const QDBusMessage& message) { updates << message.arguments(); }
};

} // namespace

TEST(DockProcessSetter, CountersFollowTheRun)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    DockProcessSetter& dock = DockProcessSetter::sharedDockProcessSetter();
    dock.dockFinishOneTask(); // before any run: nothing
    EXPECT_FALSE(dock.isReady());
    EXPECT_TRUE(dock.dockImage().isNull());

    dock.dockReadyWithTotalTaskNumber(3);
    // One third of 120 pixels for each finished task.
    const int bars[] = {40, 80, 120};
    for (int i = 0; i < 3; ++i) {
        dock.dockFinishOneTask();
        EXPECT_EQ(dock.done(), i + 1);
        EXPECT_EQ(barPixels(dock.dockImage()), bars[i]) << i;
    }
    dock.dockFinishOneTask(); // more finishes than tasks keep 3/3
    EXPECT_EQ(dock.done(), 3);
    dock.dockEndConvert();
    EXPECT_FALSE(dock.isReady());
    EXPECT_TRUE(dock.dockImage().isNull());

    // 120 * 2 / 7 is 34.28, drawn as 34 whole pixels.
    EXPECT_EQ(DockProcessSetter::barWidth(2, 7), 34);
    dock.dockAddNumber(3); // not ready: a new run
    dock.dockFinishOneTask();
    dock.dockAddNumber(2);
    EXPECT_EQ(dock.done(), 1);
    EXPECT_EQ(dock.total(), 5); // 1/3 became 1/5
    // 120 * 1 / 5: the bar shrinks from 40 pixels when the total grows from 3 to 5.
    EXPECT_EQ(barPixels(dock.dockImage()), 24);
    dock.dockFinishAllTask();
    EXPECT_EQ(dock.done(), 5);
    dock.dockEndConvert();

    dock.dockReadyWithTotalTaskNumber(0); // shown, but nothing drawn
    EXPECT_TRUE(dock.isReady());
    EXPECT_TRUE(dock.dockImage().isNull());
    dock.dockFinishOneWithEndWhenAllFinished(); // done equals total: the run ends
    EXPECT_FALSE(dock.isReady());

    dock.dockReadyWithTotalTaskNumber(3);
    dock.dockFinishOneWithEndWhenAllFinished();
    dock.dockFinishOneWithEndWhenAllFinished();
    EXPECT_TRUE(dock.isReady());
    dock.dockFinishOneWithEndWhenAllFinished();
    EXPECT_FALSE(dock.isReady()); // the third finish ends the run
}

TEST(DockProcessSetter, TheLauncherAndTheTitleShowTheRun)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    // Has to come before the setter sends anything, so that its signals reach this bus, where the
    // listener is.
    bus.makeSessionBus();
    QDBusConnection listener = bus.connect(QStringLiteral("listener"));
    SignalSink sink;
    // Empty service and path match whichever sender emits the signal.
    ASSERT_TRUE(listener.connect(QString(), QString(), DockProcessSetter::kLauncherInterface, QStringLiteral("Update"),
                                 &sink, SLOT(update(QDBusMessage))));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Castravo Altivo"));
    ApplicationAppMainWindow::setDelegateMainWindow(&window);

    DockProcessSetter& dock = DockProcessSetter::sharedDockProcessSetter();
    dock.dockReadyWithTotalTaskNumber(3);
    dock.dockFinishOneTask();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Castravo Altivo 1/3"));
    // Signals arrive through the event loop, so the test waits for two updates, one for the start
    // and one for the finished task.
    ASSERT_TRUE(TestWait::until([&] { return sink.updates.size() >= 2; }));
    const QList<QVariant> last = sink.updates.last();
    EXPECT_EQ(last.value(0).toString(), DockProcessSetter::launcherAppUri());
    const QVariantMap properties = qdbus_cast<QVariantMap>(last.value(1));
    EXPECT_NEAR(properties.value(QStringLiteral("progress")).toDouble(), 1.0 / 3.0, 1e-9);
    EXPECT_EQ(properties.value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_TRUE(properties.value(QStringLiteral("progress-visible")).toBool());

    dock.dockEndConvert();
    // Ending the run puts the bare title back, without the counter.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Castravo Altivo"));
    ASSERT_TRUE(TestWait::until([&] { return sink.updates.size() >= 3; }));
    EXPECT_FALSE(
        qdbus_cast<QVariantMap>(sink.updates.last().value(1)).value(QStringLiteral("progress-visible")).toBool());
    // The window is a local variable, so its pointer is withdrawn before it is destroyed.
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}

#include "DockProcessSetterTest.moc"
