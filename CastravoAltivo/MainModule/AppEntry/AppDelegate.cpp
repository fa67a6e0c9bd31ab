#include "MainModule/AppEntry/AppDelegate.h"

#include "BasicModule/About/AboutWindowCtrl.h"
#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <sys/vfs.h>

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
    if (name.toLower().contains(kBrandName.toLower())) {
        return name;
    }
    return QStringLiteral("%1 %2").arg(kBrandName, name);
}

std::optional<bool> AppDelegate::volumeIsCaseSensitive(const QString& path)
{
    struct statfs info = {};
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    const long type = long(info.f_type);
    if (type == 0x65735546) {
        return std::nullopt; // a FUSE file system does not say
    }
    for (long magic : kCaseInsensitive) {
        if (type == magic) {
            return false;
        }
    }
    return true;
}

void AppDelegate::clickAboutMenuItem()
{
    if (!m_about) {
        m_about = std::make_unique<AboutWindowCtrl>();
    }
    m_about->showWindow();
}

void AppDelegate::clickPreferencesMenuItem()
{
    if (!m_preferences) {
        m_preferences = std::make_unique<PreferenceWndCtr>([this] { return !riskSwitchState(); });
    }
    m_preferences->setupViewDefault();
    m_preferences->showWindow();
}

void AppDelegate::changeMainMenuProductDisplayName(QMenuBar* menu) const
{
    if (menu && !menu->actions().isEmpty()) {
        menu->actions().first()->setText(fullProductName());
    }
}

QMenuBar* AppDelegate::createMainMenu(QWidget* mainWindow)
{
    auto* bar = new QMenuBar;
    QMenu* application = bar->addMenu(fullProductName());
    connect(application->addAction(tr("About Castravo Altivo")), &QAction::triggered, this,
            [this] { clickAboutMenuItem(); });
    QAction* preferences = application->addAction(tr("Preferences…"));
    preferences->setShortcut(QKeySequence::Preferences);
    connect(preferences, &QAction::triggered, this, [this] { clickPreferencesMenuItem(); });
    QAction* feature = application->addAction(tr("New Feature Request"));
    connect(feature, &QAction::triggered, this, [] { ZTComponentManager::share().openNewFeatureRequestURL(); });
    feature->setVisible(false);
    // Theme choice: kept callable, hidden like the other items the product does not offer.
    QMenu* themes = application->addMenu(tr("Theme"));
    auto* themeGroup = new QActionGroup(themes);
    for (const auto& theme : {ThemeManager::darkTheme(), ThemeManager::lightTheme()}) {
        if (!theme) {
            continue;
        }
        QAction* item = themes->addAction(theme->localizedDisplayName());
        item->setCheckable(true);
        item->setData(theme->identifier());
        item->setChecked(ThemeManager::share().theme() == theme);
        themeGroup->addAction(item);
        connect(item, &QAction::triggered, this, [item] {
            if (auto chosen = ThemeManager::share().themeWithIdentifier(item->data().toString())) {
                ThemeManager::share().setTheme(chosen);
            }
        });
    }
    themes->menuAction()->setVisible(false);
    QAction* soundCard = application->addAction(tr("Uninstall Virtual Sound Card"));
    soundCard->setVisible(false);
    soundCard->setEnabled(false); // no such driver here
    connect(application->addAction(tr("Check for Updates...")), &QAction::triggered, this,
            [] { ZTComponentManager::share().openCheckUpdates(); });
    application->addSeparator();
    QAction* hide = application->addAction(tr("Hide Castravo Altivo"));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(hide, &QAction::triggered, mainWindow, [mainWindow] { mainWindow->showMinimized(); });
    QAction* quit = application->addAction(tr("Quit Castravo Altivo"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu* edit = bar->addMenu(tr("Edit"));
    QAction* paste = edit->addAction(tr("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    QMenu* exportMenu = bar->addMenu(tr("Export"));
    exportMenu->menuAction()->setVisible(false);

    QMenu* window = bar->addMenu(tr("Window"));
    QAction* minimize = window->addAction(tr("Minimize"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, mainWindow, [mainWindow] { mainWindow->showMinimized(); });
    connect(window->addAction(tr("Zoom")), &QAction::triggered, mainWindow,
            [mainWindow] { mainWindow->isMaximized() ? mainWindow->showNormal() : mainWindow->showMaximized(); });
    connect(window->addAction(tr("Bring All to Front")), &QAction::triggered, mainWindow, [mainWindow] {
        mainWindow->showNormal();
        mainWindow->raise();
        mainWindow->activateWindow();
    });

    QMenu* help = bar->addMenu(tr("Help"));
    connect(help->addAction(tr("Tutorial & FAQ")), &QAction::triggered, this,
            [] { ZTComponentManager::share().openHelpOnlineURL(); });
    connect(help->addAction(tr("Support Center")), &QAction::triggered, this,
            [] { ZTComponentManager::share().openSupportURL(); });
    return bar;
}
