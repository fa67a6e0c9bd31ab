/*
 * Drives the main window, its toolbar and its menu as real widgets and checks what a user would
 * see. Pages reach the window through a registry of factories, and a counter captured by a factory
 * shows when, and how often, it ran. Tests that measure the toolbar first set the theme and reload
 * the UI configuration, then build the window and have it painted, because item frames are empty
 * before that. The layout figures tie together: the tab metrics checked per language reappear as
 * toolbar widths and as the indicator's width.
 */
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "BasicModule/About/AboutWindowCtrl.h"
#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/AppDelegate.h"
#include "MainModule/AppEntry/FeedbackReporter.h"

#include "support/TestWait.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pointer is used during construction and not kept. Since the page claims to have a task, the
// window's own answer changes once this page exists.
class Page : public IDownloadPage {
public:
    explicit Page(int* made) { ++*made; }
    QWidget* view() override { return &m_view; }
    bool isHasTask() const override { return true; }

private:
    QWidget m_view;
};

// Theme and configuration are shared by the whole process, so a test that builds windows sets them
// itself and does not depend on what an earlier test left behind.
void prepare()
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
}

// Call this before reading item frames or clicking on the bar. The first event pass handles the
// show and the layout, repaint() paints at once, and the second pass delivers whatever the
// painting queued.
void shown(MainWindowCtrl& ctrl)
{
    ctrl.window()->show();
    QApplication::processEvents();
    ctrl.toolBar()->repaint(); // the bar learns its item frames when it paints
    QApplication::processEvents();
}

// The action of `menu` (or its submenus) titled `title`; null when there is none.
QAction* actionTitled(QMenuBar* menu, const QString& title)
{
    // Looks at the bar's own entries and one level of menu below each; entries nested deeper are
    // not found. Texts are compared exactly, so an ampersand must be given in its doubled form.
    for (QAction* top : menu->actions()) {
        if (top->text() == title) {
            return top;
        }
        if (QMenu* sub = top->menu()) {
            for (QAction* action : sub->actions()) {
                if (action->text() == title) {
                    return action;
                }
                if (action->menu() && action->menu()->title() == title) {
                    return action;
                }
            }
        }
    }
    return nullptr;
}

} // namespace

TEST(MainWindow, NamesAndTheMenu)
{
    EXPECT_EQ(AppDelegate::fullProductNameFor(QStringLiteral("Castravo Altivo")),
              QStringLiteral("Ostrelle Castravo Altivo"));
    // A name that already starts with the brand, here in capitals, comes back unchanged and gets
    // no second prefix.
    EXPECT_EQ(AppDelegate::fullProductNameFor(QStringLiteral("OSTRELLE Converter")),
              QStringLiteral("OSTRELLE Converter"));
    AppDelegate app;
    QWidget window;
    // Declared after the window, so it is destroyed first. If the menu is a child of the window,
    // the opposite order would delete it twice.
    std::unique_ptr<QMenuBar> menu(app.createMainMenu(&window));
    app.changeMainMenuProductDisplayName(menu.get());
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Ostrelle Castravo Altivo"));
    for (const char* hidden : {"New Feature Request", "Theme", "Uninstall Virtual Sound Card", "Export"}) {
        QAction* action = actionTitled(menu.get(), QLatin1String(hidden));
        // Asserted, not merely expected, because the next line dereferences the action. The entry
        // has to exist and be hidden; a missing one fails here.
        ASSERT_TRUE(action) << hidden;
        EXPECT_FALSE(action->isVisible()) << hidden;
    }
    EXPECT_FALSE(actionTitled(menu.get(), QStringLiteral("Uninstall Virtual Sound Card"))->isEnabled());
    EXPECT_TRUE(actionTitled(menu.get(), QStringLiteral("Check for Updates..."))->isVisible());
}

// Main-menu titles keep "&" as a character; Paste goes to the focused field; About and
// Preferences open centred over the main window.
TEST(MainWindow, MenuTitlesPasteAndTheWindowsItOpens)
{
    prepare();
    // Qt takes a single ampersand in a menu title as the mark of a mnemonic and shows a doubled
    // one as a plain character.
    EXPECT_EQ(AppDelegate::menuTitle(QStringLiteral("Tom & Jerry")), QStringLiteral("Tom && Jerry"));
    AppDelegate app;
    QWidget window;
    window.setGeometry(200, 150, 900, 600);
    auto* field = new QLineEdit(&window);
    window.show();
    // This window lives on the stack, so the registration is undone at the end of the test;
    // otherwise the application would keep a pointer to a dead window.
    ApplicationAppMainWindow::setDelegateMainWindow(&window);
    std::unique_ptr<QMenuBar> menu(app.createMainMenu(&window));
    EXPECT_TRUE(actionTitled(menu.get(), QStringLiteral("Tutorial && FAQ")));
    EXPECT_FALSE(actionTitled(menu.get(), QStringLiteral("Tutorial & FAQ")));

    // Activation and focus arrive through the event loop, so the test waits until the field really
    // has the focus. Triggering Paste sooner could leave the text with no receiver.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(TestWait::until([&] { return QApplication::focusWidget() == field; }));
    QApplication::clipboard()->setText(QStringLiteral("https://example.com/v"));
    actionTitled(menu.get(), QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("https://example.com/v"));

    app.clickAboutMenuItem();
    app.clickPreferencesMenuItem();
    // The cast gives both elements the same type, which the braced list needs for its element type
    // to be deduced.
    for (QWidget* opened : {static_cast<QWidget*>(app.about()->window()), app.preferences()->window()}) {
        // Centres are compared with the window frames included. The tolerance allows for rounding
        // of the halves: an offset of (1, 1) has length 2 and passes, (2, 1) has length 3 and
        // fails.
        const QPoint offset = opened->frameGeometry().center() - window.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << opened->metaObject()->className();
    }
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}

TEST(MainWindow, TabWidthsFollowTheLanguage)
{
    const struct {
        const char* language;
        int gap;
        int width;
    } rows[] = {{"fr", 16, 88},  {"de", 16, 88}, {"ja", 16, 88},  {"es", 16, 70},
                {"pt", 10, 130}, {"it", 16, 86}, {"ru", 16, 100}, {"en", 26, 68}};
    for (const auto& row : rows) {
        const auto metrics = MainWindowCtrl::tabMetricsForLanguage(QLatin1String(row.language));
        EXPECT_EQ(metrics.gap, row.gap) << row.language;
        EXPECT_EQ(metrics.itemWidth, row.width) << row.language;
    }
    const auto french = MainWindowCtrl::tabMetricsForLanguage(QStringLiteral("fr"));
    // The width is that of two tabs with one gap between them: 2 * 88 + 16 = 192. The same sum for
    // English is 2 * 68 + 26 = 162, the bar width expected further down.
    EXPECT_EQ(2 * french.itemWidth + french.gap, 192); // two tabs in French
}

TEST(MainWindow, WithTheSwitchOnConvertStandsAloneCentred)
{
    prepare();
    // An empty registry and a predicate that answers false leave a single item, so the bar is one
    // English tab wide, 68, with no gap.
    MainWindowCtrl ctrl(MainPageRegistry{}, [] { return false; });
    shown(ctrl);
    EXPECT_EQ(ctrl.toolBar()->allBarItem().size(), 1);
    EXPECT_EQ(ctrl.toolBar()->width(), 68);
    // Integer division, as the window's layout must round too: a window 901 wide puts the bar at
    // (901 - 68) / 2 = 416.
    EXPECT_EQ(ctrl.toolBar()->x(), (ctrl.window()->width() - 68) / 2);
    EXPECT_FALSE(ctrl.isHasTask());                                  // no page reports a task
    EXPECT_FALSE(ctrl.feedbackButton()->isVisibleTo(ctrl.window())); // no reporter registered
}

TEST(MainWindow, PagesAreMadeOnceAndTheIndicatorFollows)
{
    prepare();
    int made = 0;
    MainPageRegistry registry;
    registry.download = [&made] { return std::make_unique<Page>(&made); };
    MainWindowCtrl ctrl(std::move(registry), [] { return true; });
    shown(ctrl);
    ASSERT_EQ(ctrl.toolBar()->allBarItem().size(), 2);
    EXPECT_EQ(ctrl.toolBar()->width(), 2 * 68 + 26);
    const QRect download = ctrl.toolBarItemFrame(MainWindowCtrl::TagDownload);
    ASSERT_FALSE(download.isEmpty());
    EXPECT_EQ(download.width(), 68);
    // A tag with no item on the bar gives a null rectangle, so callers can tell it from a real
    // frame.
    EXPECT_TRUE(ctrl.toolBarItemFrame(MainWindowCtrl::TagToolbox).isNull());
    // Taken before the clicks, so that the later comparison proves the page was really switched.
    QWidget* convertPage = ctrl.currentPageView();
    // The second click lands on the tab already selected. With the counter still at 1 afterwards,
    // the page was kept and not built again.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(ctrl.toolBar(), Qt::LeftButton, {},
                          QPoint(download.center().x(), ctrl.toolBar()->height() / 2));
        QApplication::processEvents();
    }
    EXPECT_EQ(made, 1);
    EXPECT_NE(ctrl.currentPageView(), convertPage);
    EXPECT_TRUE(ctrl.isHasTask());
    // The indicator may still be on its way when the click returns, so its position is polled for
    // up to two seconds.
    ASSERT_TRUE(TestWait::until([&] { return ctrl.tabIndicator()->indicatorView()->x() == download.x(); }, 2000));
    EXPECT_EQ(ctrl.tabIndicator()->indicatorView()->width(), 68);

    // Sheets drop from just below the indicator, keeping their x and size.
    const QRect sheet = ctrl.windowWillPositionSheet(QRect(100, 5, 400, 200));
    EXPECT_EQ(sheet.x(), 100);
    EXPECT_EQ(sheet.size(), QSize(400, 200));
    // The y of 5 passed in is dropped. The new one is the top of the body, mapped to window
    // coordinates, plus the height of the indicator.
    EXPECT_EQ(sheet.y(), ctrl.bodyView()->mapTo(ctrl.window(), QPoint(0, 0)).y() + MainWindowCtrl::kIndicatorHeight);
}

TEST(MainWindow, TheFeedbackButtonShowsOnceAReporterIsRegistered)
{
    prepare();
    int made = 0;
    MainPageRegistry registry;
    registry.feedback = [&made] {
        ++made;
        return std::make_unique<FeedbackReporter>();
    };
    MainWindowCtrl ctrl(std::move(registry), [] { return true; });
    shown(ctrl);
    // isVisibleTo() asks whether the button would show along with the window. Registering the
    // factory is enough for that; it need not have been called.
    EXPECT_TRUE(ctrl.feedbackButton()->isVisibleTo(ctrl.window()));
    EXPECT_EQ(made, 0); // the window is made on the first click only
}
