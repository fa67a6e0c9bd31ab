#include "DataModule/CameraDevice/CameraHubForMainWindow.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "MainModule/AppEntry/AppDelegate.h"
#include "MainModule/AppEntry/AppIdentity.h"
#include "MainModule/AppEntry/DrayfenAccountChecker.h"
#include "MainModule/AppEntry/FeedbackReporter.h"
#include "MainModule/AppEntry/LeftoverTemporaries.h"
#include "MainModule/AppEntry/MainPageRegistry.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QuitSignalHandler.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/MediaPlayer/MediaPlayerCompressPreviewer.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/TurboAminWindowCtrl.h"
#include "MainModule/LoadCamDevice/CameraWindowController.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserController.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/LoadMobileDevice/DeviceMediaLoadWndCtrl.h"
#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/Transfer/TransferViewCtrl.h"

#include "BasicModule/ComponentManager/ZTComponentManager.h"
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/Preferences/AccountManager/AccountLogin.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaAdditions/FontDatabaseStart.h"
#include "Foundation/CocoaControl/Control/CMMenu+Theme.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/SecretRedaction.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "Foundation/ThemeKit/ColorHookSystemColor.h"
#include "Foundation/ThemeKit/LazyStandardIconStyle.h"
#include "Foundation/ThemeKit/Theme.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "Groundel/SlicesManager.h"
#include "Platform/NotificationCenter.h"
#include "Velmora/Velmora.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Devorin/Devorin.h"
#include "Platform/AppPaths.h"
#include "Platform/SingleInstance.h"
#include "Platform/UserDefaults.h"
#include "Velmora/ConvertJobFolders.h"
#include "Velmora/EncFormatMgr.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMenuBar>
#include <QSysInfo>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Quits once the window it watches has painted for the first time.
// The bench's clock: the monotonic time of the first paint, in nanoseconds, to the file it names.
void writeFirstPaintTime()
{
    QFile file(qEnvironmentVariable("CASTRAVO_FIRST_PAINT_FILE"));
    if (!file.fileName().isEmpty() && file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::number(qint64(std::chrono::steady_clock::now().time_since_epoch().count())));
    }
}

// Runs `action` once, at the window's first paint, or after a second when it does not paint.
class FirstPaintAction : public QObject {
public:
    FirstPaintAction(QWidget* window, std::function<void()> action) : QObject(window), m_action(std::move(action))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            run();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        if (m_action) {
            std::exchange(m_action, nullptr)();
        }
    }

    std::function<void()> m_action;
};

void whenFirstPainted(QWidget* window, std::function<void()> action)
{
    new FirstPaintAction(window, std::move(action));
}

} // namespace

int main(int argc, char* argv[])
{
    // The font list is read beside the start; the first text drawn waits for it only if it is late.
    FontDatabaseStart fonts;
    // Temporary files last written before this moment belong to earlier runs.
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    QApplication app(argc, argv);
    AppIdentity::apply();
    // One copy per user: a later one hands its links to the first and leaves before any window.
    // The first listens for them once its window has painted (the local socket loads the network
    // library); a later copy started meanwhile tries again until then.
    SingleInstance instance(AppIdentity::kDesktopId);
    if (!instance.start(QCoreApplication::arguments().mid(1))) {
        fonts.wait(); // fontconfig's set-up ends before the application's font database goes
        if (!instance.handedOver()) {
            // Links the running copy did not take are not lost without a word.
            std::fprintf(stderr, "%s: %s\n", qUtf8Printable(AppIdentity::kDisplayName),
                         qUtf8Printable(instance.handOverError()));
            return 1;
        }
        return 0;
    }
    fonts.applicationReady();
    QApplication::setStyle(new LazyStandardIconStyle);
    IM_Logger::installQtMessageHandler();
    // Every quit closes the windows, also those that only hide or end by their buttons, and then
    // runs the quit steps; the session ending (SIGTERM) and Ctrl+C quit the same way.
    ApplicationTerminate quitClosesWindows;
    QuitSignalHandler quitOnSignal;
    IM_Logger::share().logInfo("%s version %s started", qUtf8Printable(AppIdentity::kDisplayName),
                               qUtf8Printable(AppIdentity::version()));

    // The settings are read once now, so a damaged file is kept aside and logged before any window.
    UserDefaults& settings = UserDefaults::standard();
    // What the start changes (the clean-up, "FirstOpenDay", the folders) is saved once the window
    // has shown, not before its first frame: the save waits for the disk.
    settings.holdAutomaticSaves();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&settings] {
        // Releasing also saves: a run that quits before its first paint keeps what it changed.
        if (!settings.releaseAutomaticSaves()) {
            IM_Logger::share().logError("the settings could not be saved to %s", qUtf8Printable(settings.filePath()));
        }
    });

    // The application runs in the dark theme; first use of the theme colours also makes the
    // accent the selection colour.
    IM_Logger::share().logInfo("theme %s", qUtf8Printable(ThemeManager::share().theme()->identifier()));
    ThemeColor::color_7B4DBC();
    ColorHookSystemColor::applySelectionColor();
    ColorHookSystemColor::applyStandardWidgetPalettes();
    // The themed menus take the palette's menu colours, now and after every theme change.
    CMMenuTheme::registerThemeChangeNotifications();

    // Conversions of a copy that was killed left their private job folders behind.
    ConvertJobFolders::removeOrphans();

    // Every default registered before anything reads a setting; the engine told the names of the
    // three keys it reads itself.
    DefaultValueConfiger::initDefaultValues();
    Velmora::setUserDefaultsConvertedAddFilesToiTunesKey(KUDKeyConvertAddFilesToiTunes);
    Velmora::setUserDefaultsConvertedOpenChapterOfDvdKey(KUDKeyConvertOpenChapterOfDvd);
    Velmora::setUserDefaultsConvertedKeepMediaMetadataKey(KUDKeyConvertKeepMediaMetadata);
    // Site accounts are checked by the download engine (its dispatcher is made only for a check).
    AccountLogin::setChecker(std::make_shared<DrayfenAccountChecker>());

    // Will finish launching: the update schedule, the default folders, the start line.
    ZTComponentManager::share().autoSaveUpdateReserveHelp();
    DefaultValueConfiger::initDefaultProductFolder();
    IM_Logger::share().logInfo("%s %s on %s", qUtf8Printable(CommonFunUI::bundleDisplayName()),
                               qUtf8Printable(CommonFunUI::bundleForKey(kInfoPlistShortVersionString).toString()),
                               qUtf8Printable(QSysInfo::prettyProductName()));
    if (const auto caseSensitive = AppDelegate::volumeIsCaseSensitive(QCoreApplication::applicationDirPath())) {
        IM_Logger::share().logInfo("App Volume File System CaseSensitive:%d", int(*caseSensitive));
        GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(
            QStringLiteral("Default"), QStringLiteral("VolumeCaseSensitive"), QString::number(int(*caseSensitive)),
            QString());
    }
    // The slice sheets of the current theme, now and after every theme change, before any
    // slice-drawn control is made.
    UIManager::reloadConfigs();
    UIManager::registerThemeChangeNotifications();
    // The sheets the window's first frame draws from, in the order it asks for them, are read
    // beside the rest of the start.
    SlicesManager::defaultManager().readAhead({QStringLiteral("MainSlice"), QStringLiteral("window"),
                                               QStringLiteral("TBFuctions"), QStringLiteral("illustration")});

    // The output-format catalogue, built in and the user's own; later callers share it.
    {
        QString family = kProductFamilyName;
        family.replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString customFolder = AppPaths::dataHome() + QLatin1Char('/') + kBrandName + QLatin1Char('/') + family;
        AppPaths::makePrivateFolder(customFolder);
        EncFormatMgr::setSharedManagerFiles(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                            customFolder + QLatin1Char('/') + kCustomFormatFileName);
        // Saves and conversions of a copy that was killed left their temporary files behind.
        LeftoverTemporaries::removeInBackground(LeftoverTemporaries::knownFolders({customFolder}), startedAt);
    }

    // The window's first text needs fontconfig: waiting for the worker's set-up here costs less
    // than the GUI thread setting it up a second time beside it. The font list it fills next is
    // waited for only by the first text measured.
    fonts.waitForFontconfig();
    // Repaired disc files: those older than 30 days go now, beside the start; at quit, after the
    // window and its rows, those no item uses any more.
    QThreadPool::globalInstance()->start([] { MediaLoaderCtr::removeRepairCopiesOlderThan(30); });
    struct RepairCopiesAtQuit {
        ~RepairCopiesAtQuit() { MediaLoaderCtr::removeUnusedRepairCopies(); }
    } repairCopiesAtQuit;
    // The main window, its tabs and its menu. The pages come with their subsystems.
    AppDelegate appDelegate;
    // The Compress Video preview plays in the player window, made when first asked for.
    MediaPlayerCompressPreviewer::registerShared();
    MainPageRegistry pages;
    pages.convert = [] {
        auto page = std::make_unique<ConvertViewCtrl>();
        // High Speed asks through the explanation window before it turns on.
        ConvertPageServices services;
        services.createTurboWindow = []() -> std::unique_ptr<ITurboAminWindowCtrl> {
            return std::make_unique<TurboAminWindowCtrl>();
        };
        page->setServices(std::move(services));
        return page;
    };
    pages.download = [] { return std::make_unique<DownloadViewCtrl>(); };
    CameraHubForMainWindow cameras;
    pages.cameraDeviceManager = [&cameras]() -> ICameraDeviceManager* { return &cameras; };
    pages.cameraWindow = [] { return std::make_unique<CameraWindowController>(); };
    pages.feedback = [] { return std::make_unique<FeedbackReporter>(); };
    // The device media window joins the device manager and the camcorder import at its first
    // opening: the main window makes it before its first paint, when neither is started yet.
    pages.deviceMediaLoadWnd = [] { return std::make_unique<DeviceMediaLoadWndCtrl>(); };
    pages.mediaBrowser = [] { return std::make_unique<MediaBrowserController>(); };
    const ToolBoxViewCtrl::ToolOpeners toolOpeners =
        ToolBoxOpeners::applicationOpeners(ToolBoxOpeners::VRConverterOpener());
    pages.toolbox = [&appDelegate, toolOpeners] {
        return std::make_unique<ToolBoxViewCtrl>(toolOpeners, [&appDelegate] { return appDelegate.riskSwitchState(); });
    };
    pages.transfer = [] { return std::make_unique<TransferViewCtrl>(); };
    MainWindowCtrl mainWindow(std::move(pages), [&appDelegate] { return !appDelegate.riskSwitchState(); });
    ApplicationAppMainWindow::setDelegateMainWindow(mainWindow.window());
    QMenuBar* menu = appDelegate.createMainMenu(mainWindow.window());
    appDelegate.changeMainMenuProductDisplayName(menu);
    mainWindow.setMainMenu(menu);
    mainWindow.setWindowTitle(appDelegate.fullProductName());
    // The catalogue is read on a worker once the window has painted (it loads libav, and the
    // library loader's lock would hold up the window's own plugins); an earlier caller reads it.
    whenFirstPainted(mainWindow.window(), [&cameras, &settings, &fonts, &instance] {
        fonts.wait();
        instance.listen();
        if (!settings.releaseAutomaticSaves()) {
            IM_Logger::share().logError("the settings could not be saved to %s", qUtf8Printable(settings.filePath()));
        }
        cameras.start();
        // Phones are listened for from now on: the manager starts its Android and iOS backends.
        QThreadPool::globalInstance()->start([] { Devorin::defaultManager(); });
        // The program's icon on the application and every window; drawing it from its SVG would
        // hold up the first frame.
        DockProcessSetter::showApplicationIcon();
        EncFormatMgr::loadSharedManagerInBackground([](EncFormatMgr& formats) {
            if (!formats.isLoaded()) {
                IM_Logger::share().logError("format catalogue not loaded: %s", qUtf8Printable(formats.loadError()));
            }
        });
    });
    if (qEnvironmentVariableIsSet("CASTRAVO_QUIT_ON_FIRST_PAINT")) {
        // For the start-up bench: the time to the main window's first paint.
        whenFirstPainted(mainWindow.window(), [] {
            writeFirstPaintTime();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        });
    }
    mainWindow.window()->show();
    mainWindow.window()->raise();
    GaCollectManager::shareNewGaCollectManager().sendCollectAction(QStringLiteral("Default"), QStringLiteral("Start"));

    // Links from this copy's command line and from later copies; an empty hand-over brings the
    // window to the front.
    QWidget* window = mainWindow.window();
    auto takeLinks = [window, &mainWindow](const QStringList& links) {
        if (links.isEmpty()) {
            window->showNormal();
            window->raise();
            window->activateWindow();
            return;
        }
        for (const QString& link : links) {
            // A scheme request's payload is encoded, not hidden: it may carry cookies, and the
            // window logs it decoded and redacted.
            const qsizetype scheme = link.indexOf(MainWindowCtrl::kSchemePrefix);
            if (scheme >= 0) {
                IM_Logger::share().logInfo(
                    "received link %s(%lld characters)",
                    qUtf8Printable(LoggedValue::capped(link.left(scheme + MainWindowCtrl::kSchemePrefix.size()))),
                    qlonglong(link.size() - scheme - MainWindowCtrl::kSchemePrefix.size()));
            } else {
                IM_Logger::share().logInfo("received link %s", qUtf8Printable(SecretRedaction::forLog(link)));
            }
            mainWindow.handleGetURLEvent(link);
        }
    };
    QObject::connect(&instance, &SingleInstance::argumentsReceived, window, takeLinks);
    if (QCoreApplication::arguments().size() > 1) {
        takeLinks(QCoreApplication::arguments().mid(1));
    }

    // The quit steps: the last usage events (bounded), the failed-download log, the notice, then the
    // device manager (its adb child ends with it).
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        IM_Logger::share().logInfo("applicationShouldTerminate");
        GaCollectManager::shareNewGaCollectManager().waitAllEventsSendFinished();
        GolobFun::waitForDowbloadFailedLog();
        NotificationCenter::defaultCenter().postNotification(AppWillQuitNotification);
        Devorin::stopDefaultManager();
    });

    const int result = app.exec();
    fonts.wait();
    EncFormatMgr::waitForBackgroundLoad();
    IM_Logger::share().logInfo("%s quit with %d", qUtf8Printable(AppIdentity::kDisplayName), result);
    return result;
}
