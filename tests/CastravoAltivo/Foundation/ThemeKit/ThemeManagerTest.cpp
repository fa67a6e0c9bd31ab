/*
 * Follows a theme change from the request to what observers, proxies and the application palette
 * see. A Recorder collects the four notifications of a change, with the thread and the accent
 * colour at that moment, so order and timing can be compared. The manager and the settings are
 * shared by the whole process, so tests that switch to the light theme go back to dark. The last
 * test checks the order in which a widget tree is themed.
 */
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/ThemeKit/ColorHookSystemColor.h"
#include "Foundation/ThemeKit/LightTheme.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/ThemeKit/ThemeURL.h"
#include "Foundation/ThemeKit/ViewTheme.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QPalette>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Event {
    QString name;
    QThread* thread;
    // The colour is read while the notification is handled, which shows on which side of the
    // switch each observer runs.
    QColor accent;
};

// Records the four theme notifications with the accent colour each observer reads.
class Recorder {
public:
    Recorder()
    {
        for (const QString& name :
             {kAppThemeInternalWillChange, kAppThemeWillChange, kAppThemeInternalDidChange, kAppThemeDidChange}) {
            // The callback holds a pointer to this recorder, so the destructor has to remove it;
            // otherwise a later theme change would call into a destroyed object.
            NotificationCenter::defaultCenter().addObserver(this, name, [this, name](const Notification&) {
                events.append({name, QThread::currentThread(), accent.color()});
            });
        }
    }
    ~Recorder() { NotificationCenter::defaultCenter().removeObserver(this); }

    QStringList names() const
    {
        QStringList out;
        for (const Event& e : events) {
            out << e.name;
        }
        return out;
    }

    // A proxy and not a fixed colour, so each read gives the value of the theme in force at that
    // time.
    ThemeColor accent = ThemeColor::color_7B4DBC();
    QList<Event> events;
};

const QStringList kOrder{kAppThemeInternalWillChange, kAppThemeWillChange, kAppThemeInternalDidChange,
                         kAppThemeDidChange};
const QColor kDarkAccent(76, 223, 253);
const QColor kLightAccent(123, 77, 188);

TEST(ThemeManager, FreshManagerIsDarkAndFirstChangeStillPosts)
{
    ThemeManager& manager = ThemeManager::share();
    // Needs a process in which no theme has been chosen yet; dark is the default.
    EXPECT_EQ(manager.theme(), ThemeManager::darkTheme());
    EXPECT_TRUE(manager.theme()->isDark());
    EXPECT_EQ(manager.themeWithIdentifier(QStringLiteral("com.quorvane.ThemeKit.LightTheme")),
              ThemeManager::lightTheme());
    EXPECT_EQ(manager.themeWithIdentifier(QStringLiteral("com.quorvane.ThemeKit.DarkTheme")),
              ThemeManager::darkTheme());
    // Only full identifiers are looked up; a short name gives a null pointer.
    EXPECT_EQ(manager.themeWithIdentifier(QStringLiteral("Dark")), nullptr);

    Recorder recorder;
    // Dark is already in force, but only as the default. The first explicit choice still posts the
    // whole sequence and stores the identifier, and after that choosing it again is silent.
    ThemeManager::darkTheme()->apply();
    EXPECT_EQ(recorder.names(), kOrder);
    EXPECT_EQ(UserDefaults::standard().stringForKey(kUserDefaultsThemeKey),
              QStringLiteral("com.quorvane.ThemeKit.DarkTheme"));

    // The theme that is already current posts nothing.
    recorder.events.clear();
    manager.setTheme(ThemeManager::darkTheme());
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST(ThemeManager, ChangeFromWorkerRunsInOrderOnGuiThread)
{
    Recorder recorder;
    // This one proxy is kept through the whole test: it reads 177 in dark, 27 in light and 177
    // again, without being fetched anew.
    const ThemeColor held = ThemeColor::commonTextColor();
    EXPECT_EQ(held.color(), QColor(177, 177, 177));

    // join() makes sure the worker's call has returned before the checks below; the GUI thread
    // runs no events meanwhile, so the change is still queued.
    std::thread([] { ThemeManager::share().setTheme(ThemeManager::lightTheme()); }).join();
    // Stored on the calling thread at once; the change itself waits for the GUI thread.
    EXPECT_EQ(UserDefaults::standard().stringForKey(kUserDefaultsThemeKey),
              QStringLiteral("com.quorvane.ThemeKit.LightTheme"));
    EXPECT_TRUE(recorder.events.isEmpty());
    QCoreApplication::processEvents();

    // Stops the test if a notification is missing, because the lines below index up to the fourth
    // event.
    ASSERT_EQ(recorder.names(), kOrder);
    for (const Event& e : recorder.events) {
        EXPECT_EQ(e.thread, QCoreApplication::instance()->thread());
    }
    // Before the internal did-change colours are the old theme's; from it on, the new one's.
    EXPECT_EQ(recorder.events[1].accent, kDarkAccent);
    EXPECT_EQ(recorder.events[3].accent, kLightAccent);
    EXPECT_EQ(held.color(), QColor(27, 27, 27));
    EXPECT_EQ(ThemeManager::share().theme(), ThemeManager::lightTheme());

    // A converted proxy follows the theme as well.
    const ThemeColor grey = ThemeColor::commonTextColor().colorUsingColorSpace(ThemeColorSpace::DeviceGray);
    // The text colour has equal components in both themes, so turning it into grey leaves its
    // numbers unchanged and the same values can be expected.
    EXPECT_EQ(grey.color(), QColor(27, 27, 27));

    // And back, from the GUI thread: at once.
    recorder.events.clear();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    EXPECT_EQ(recorder.names(), kOrder);
    EXPECT_EQ(held.color(), QColor(177, 177, 177));
    EXPECT_EQ(grey.color(), QColor(177, 177, 177));
}

TEST(ThemeManager, SelectionColourFollowsTheme)
{
    ThemeColor::color_7B4DBC();
    // Lets queued work finish before the palette is read. The changes below are made on the GUI
    // thread and take effect within the call.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), kDarkAccent);
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), kLightAccent);
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), kDarkAccent);
}

TEST(ThemeManager, ThemeNotOwnedBySharedPointerDoesNothingOnApply)
{
    const auto before = ThemeManager::share().theme();
    // A theme on the stack has no shared owner, so apply() cannot obtain the shared pointer that
    // the manager would need to keep it.
    LightTheme loose;
    loose.apply();
    EXPECT_EQ(ThemeManager::share().theme(), before);
}

TEST(ThemeManager, ThemeUrlOnlyInDarkTheme)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    EXPECT_TRUE(ThemeURL::themeURL().toLocalFile().endsWith(QStringLiteral("/dark.thm")));
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    EXPECT_TRUE(ThemeURL::themeURL().isEmpty());
    // Puts dark back, since other tests read colours of the current theme without choosing one.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
}

TEST(ThemeManager, StoredChoiceMadeElsewhereIsFollowedWhenEnabled)
{
    ThemeManager& manager = ThemeManager::share();
    manager.setTheme(ThemeManager::darkTheme());
    // Following the stored choice is what this switches on: from here a write to the settings key
    // alone changes the theme, without setTheme().
    manager.setEnable(true);
    UserDefaults::standard().setObject(QStringLiteral("com.quorvane.ThemeKit.LightTheme"), kUserDefaultsThemeKey);
    // The new theme is visible directly after the write, with no events processed in between.
    EXPECT_EQ(manager.theme(), ThemeManager::lightTheme());
    // An identifier naming no theme falls back to the default.
    UserDefaults::standard().setObject(QStringLiteral("unknown"), kUserDefaultsThemeKey);
    EXPECT_EQ(manager.theme(), ThemeManager::darkTheme());
}

// A themeable widget that writes its name to a log each time it is themed. The log is only
// borrowed and must outlive the widget; the parent owns the panel and deletes it.
class Panel : public QWidget, public ThemeableView {
public:
    Panel(QWidget* parent, QStringList* log, QString name) : QWidget(parent), m_log(log), m_name(std::move(name)) {}
    void theme() override { m_log->append(m_name); }

private:
    QStringList* m_log;
    QString m_name;
};

TEST(ViewTheme, DeepThemeIsDepthFirstInChildOrder)
{
    QStringList log;
    QWidget root;
    auto* a = new Panel(&root, &log, QStringLiteral("a"));
    new Panel(a, &log, QStringLiteral("a1"));
    // Not themeable itself, but its child is: the walk must go through such widgets and not stop
    // at them.
    auto* plain = new QWidget(&root);
    new Panel(plain, &log, QStringLiteral("p1"));
    new Panel(&root, &log, QStringLiteral("b"));
    // The walk takes a, then its child a1, passes through the plain widget to p1, and ends with b.
    // Going level by level would put b before a1.
    ViewTheme::themeDeepSubview(&root);
    EXPECT_EQ(log, (QStringList{QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("p1"), QStringLiteral("b")}));
}

} // namespace
