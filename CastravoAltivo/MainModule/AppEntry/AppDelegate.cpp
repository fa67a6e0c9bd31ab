/*
 * Holds the application-level actions and builds the main menu bar that triggers them. Menu items
 * call back into this object, the main window or shared services; the About and Preferences
 * windows are created on first use, then kept and centred over the main window before each
 * showing. Helpers here also work out the product's display name, probe a volume's case handling
 * and remove the virtual sound card after asking the user.
 */
#include "MainModule/AppEntry/AppDelegate.h"

#include "BasicModule/About/AboutWindowCtrl.h"
#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "MainModule/Download/QVAudioDevice.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QWidget>

#include <sys/vfs.h>

#include <exception>

namespace {

// File systems whose names ignore case (their statfs magic numbers).
constexpr long kCaseInsensitive[] = {
    0x4d44,     // FAT
    0x2011BAB0, // exFAT
    0x5346544e, // NTFS
    0x65735546, // FUSE (ntfs-3g and kin): no answer either way, see below
};

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {}

AppDelegate::~AppDelegate() = default;

QString AppDelegate::fullProductName() const
{
    return fullProductNameFor(CommonFunUI::bundleDisplayName());
}

QString AppDelegate::fullProductNameFor(const QString& name)
{
    // The comparison ignores case so that the brand is not put in twice: with a brand of "Brand",
    // "brand Player" stays as it is and "Player" becomes "Brand Player".
    if (name.toLower().contains(kBrandName.toLower())) {
        return name;
    }
    return QStringLiteral("%1 %2").arg(kBrandName, name);
}

std::optional<bool> AppDelegate::volumeIsCaseSensitive(const QString& path)
{
    struct statfs info = {};
    // Fails for a path that does not exist, for example, and the caller then gets no answer rather
    // than a guess.
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    const long type = long(info.f_type);
    // Has to come before the loop: the table holds this number too, and a match there would answer
    // false.
    if (type == 0x65735546) {
        return std::nullopt; // a FUSE file system does not say
    }
    for (long magic : kCaseInsensitive) {
        if (type == magic) {
            return false;
        }
    }
    // Each type not listed above counts as case-sensitive.
    return true;
}

// Qt reads a single ampersand in a menu text as the mark of a shortcut letter. "Tutorial & FAQ"
// becomes "Tutorial && FAQ" and is shown with one ampersand. Pass a text through only once, or the
// ampersands double again.
QString AppDelegate::menuTitle(const QString& text)
{
    QString title = text;
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void AppDelegate::centreOverMainWindow(QWidget* window)
{
    QWidget* main = ApplicationAppMainWindow::applicationMainWindow();
    // A window already on screen is left where it is, so choosing its menu item again does not
    // move it. For the same reason this must be called before the window is shown.
    if (window && !window->isVisible() && main && main != window) {
        // The size showing would give it first (a window never resized takes its layout's).
        if (!window->testAttribute(Qt::WA_Resized)) {
            window->adjustSize();
        }
        WindowCommon::moveToWindowCenter(window, main);
    }
}

void AppDelegate::clickAboutMenuItem()
{
    if (!m_about) {
        m_about = std::make_unique<AboutWindowCtrl>();
    }
    centreOverMainWindow(m_about->window());
    m_about->showWindow();
}

void AppDelegate::clickPreferencesMenuItem()
{
    if (!m_preferences) {
        // The preferences window gets a function, not a value, so the risk switch is asked only
        // when that function is called; the first such call may wait for the network.
        m_preferences = std::make_unique<PreferenceWndCtr>([this] { return !riskSwitchState(); });
    }
    // Run on each opening, not just the first, and ahead of the centring and showing.
    m_preferences->setupViewDefault();
    centreOverMainWindow(m_preferences->window());
    m_preferences->showWindow();
}

void AppDelegate::changeMainMenuProductDisplayName(QMenuBar* menu) const
{
    // Relies on createMainMenu adding the application menu first. A null or empty menu bar is left
    // alone.
    if (menu && !menu->actions().isEmpty()) {
        menu->actions().first()->setText(menuTitle(fullProductName()));
    }
}

QMenuBar* AppDelegate::createMainMenu(QWidget* mainWindow)
{
    // The bar has no parent, so ownership passes to the caller. The main window must not be null:
    // it is the context of several connections below, which end when it is destroyed.
    auto* bar = new QMenuBar;
    QMenu* application = bar->addMenu(menuTitle(fullProductName()));
    connect(application->addAction(menuTitle(tr("About Castravo Altivo"))), &QAction::triggered, this,
            [this] { clickAboutMenuItem(); });
    QAction* preferences = application->addAction(menuTitle(tr("Preferences…")));
    preferences->setShortcut(QKeySequence::Preferences);
    connect(preferences, &QAction::triggered, this, [this] { clickPreferencesMenuItem(); });
    QAction* feature = application->addAction(menuTitle(tr("New Feature Request")));
    connect(feature, &QAction::triggered, this, [] { ZTComponentManager::share().openNewFeatureRequestURL(); });
    feature->setVisible(false);
    // Theme choice: kept callable, hidden like the other items the product does not offer.
    QMenu* themes = application->addMenu(menuTitle(tr("Theme")));
    // An action group is exclusive by default, so choosing one theme clears the tick on the other.
    auto* themeGroup = new QActionGroup(themes);
    for (const auto& theme : {ThemeManager::darkTheme(), ThemeManager::lightTheme()}) {
        if (!theme) {
            continue;
        }
        QAction* item = themes->addAction(menuTitle(theme->localizedDisplayName()));
        item->setCheckable(true);
        // The handler looks the theme up again by this identifier when the item is chosen; an
        // identifier that is no longer known changes nothing.
        item->setData(theme->identifier());
        item->setChecked(ThemeManager::share().theme() == theme);
        themeGroup->addAction(item);
        connect(item, &QAction::triggered, this, [item] {
            if (auto chosen = ThemeManager::share().themeWithIdentifier(item->data().toString())) {
                ThemeManager::share().setTheme(chosen);
            }
        });
    }
    // A submenu's entry in its parent is its menu action, so that is what has to be hidden, not
    // the menu widget.
    themes->menuAction()->setVisible(false);
    QAction* soundCard = application->addAction(menuTitle(tr("Uninstall Virtual Sound Card")));
    // Visibility and enabling are separate here: the handler below changes only the enabled state,
    // and skips the device query while the item is hidden.
    soundCard->setVisible(false);
    soundCard->setEnabled(false);
    connect(soundCard, &QAction::triggered, this, [this] { uninstallSoundCard(); });
    // Asked as the menu opens, while the item is offered; no recorder exists here.
    connect(application, &QMenu::aboutToShow, soundCard, [soundCard] {
        if (soundCard->isVisible()) {
            soundCard->setEnabled(canUninstallSoundCard(false));
        }
    });
    connect(application->addAction(menuTitle(tr("Check for Updates..."))), &QAction::triggered, this,
            [] { ZTComponentManager::share().openCheckUpdates(); });
    application->addSeparator();
    QAction* hide = application->addAction(menuTitle(tr("Hide Castravo Altivo")));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(hide, &QAction::triggered, mainWindow, [mainWindow] { mainWindow->showMinimized(); });
    QAction* quit = application->addAction(menuTitle(tr("Quit Castravo Altivo")));
    quit->setShortcut(ApplicationTerminate::quitKey());
    // Queued so that quitting starts from the event loop, after the menu has finished handling the
    // click.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu* edit = bar->addMenu(menuTitle(tr("Edit")));
    QAction* paste = edit->addAction(menuTitle(tr("Paste")));
    paste->setShortcut(QKeySequence::Paste);
    // Into whatever has the keyboard focus and can take a paste (text fields and editors).
    connect(paste, &QAction::triggered, this, [] {
        QWidget* focus = QApplication::focusWidget();
        // Finds the method by name, so widgets of unrelated classes such as QLineEdit and
        // QTextEdit both work without casts. The signature must be spelled exactly like this; a
        // focus widget without it is ignored.
        if (focus && focus->metaObject()->indexOfMethod("paste()") >= 0) {
            QMetaObject::invokeMethod(focus, "paste");
        }
    });
    QMenu* exportMenu = bar->addMenu(menuTitle(tr("Export")));
    exportMenu->menuAction()->setVisible(false);

    QMenu* window = bar->addMenu(menuTitle(tr("Window")));
    QAction* minimize = window->addAction(menuTitle(tr("Minimize")));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, mainWindow, [mainWindow] { mainWindow->showMinimized(); });
    connect(window->addAction(menuTitle(tr("Zoom"))), &QAction::triggered, mainWindow,
            [mainWindow] { mainWindow->isMaximized() ? mainWindow->showNormal() : mainWindow->showMaximized(); });
    connect(window->addAction(menuTitle(tr("Bring All to Front"))), &QAction::triggered, mainWindow, [mainWindow] {
        // A minimised window has to be restored first, as raising and activating alone would not
        // bring it back.
        mainWindow->showNormal();
        mainWindow->raise();
        mainWindow->activateWindow();
    });

    QMenu* help = bar->addMenu(menuTitle(tr("Help")));
    connect(help->addAction(menuTitle(tr("Tutorial & FAQ"))), &QAction::triggered, this,
            [] { ZTComponentManager::share().openHelpOnlineURL(); });
    connect(help->addAction(menuTitle(tr("Support Center"))), &QAction::triggered, this,
            [] { ZTComponentManager::share().openSupportURL(); });
    return bar;
}

bool AppDelegate::canUninstallSoundCard(bool isRecording)
{
    // The device is not queried at all while a recording runs.
    return !isRecording && QVAudioDevice::isInstallAudioDeviceWithClassName(QVAudioDevice::kAudioEngineClassName);
}

bool AppDelegate::uninstallSoundCard()
{
    QWidget* window = ApplicationAppMainWindow::applicationMainWindow();
    const QRect parent = window ? window->frameGeometry() : QRect();
    // An answer other than 1 ends here, before the device is touched. Without a main window the
    // dialogs get an empty parent rectangle.
    if (MGMessageBox::questionTitleDefaultButton(tr("Uninstall Virtual Sound Card?"), QString(), tr("Uninstall"),
                                                 tr("Cancel"), QImage(), parent) != 1) {
        return false;
    }
    bool removed = false;
    try {
        // If this throws, removed keeps its false, so the error is logged and the user sees the
        // same failure message as for a plain refusal.
        removed = QVAudioDevice::unInstallAudioDevice(QVAudioDevice::kAudioDeviceBundleName);
    } catch (const std::exception& error) {
        IM_Logger::share().logError("uninstall virtual sound card: %s", error.what());
    }
    MGMessageBox::messageTitleNote(removed ? tr("Uninstall successed!") : tr("Uninstall failed!"), QString(), QString(),
                                   tr("OK"), QImage(), parent);
    return removed;
}
