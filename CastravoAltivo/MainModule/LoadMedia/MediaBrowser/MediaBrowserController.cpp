/*
 * Hosts the media browser plug-in: loads its library, passes it the brand, file extensions, look
 * and download settings, and acts as its delegate. Control runs both ways, since the application
 * calls the plug-in through this object, and the plug-in calls back for a preview player,
 * thumbnails, picked media and download counts. If no usable plug-in is found the controller
 * pointer stays null, and the forwarding methods then do nothing. The preview player and thumbnail
 * delegate are made on first request and must go before the library is unloaded.
 */
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserController.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMedia/MediaAdderInfoObject.h"
#include "MainModule/LoadMedia/MediaBrowser/MBMediaInfoDelegate.h"
#include "MainModule/LoadMedia/MediaBrowser/MBProxyPlayer.h"
#include "Panorel/IM_MediaBrowserController.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <exception>

namespace {

const QStringList kYoutubeDomains{QStringLiteral("youtube.com"), QStringLiteral("youtu.be")};

// Builds the path list for the log when adding fails. Null items stay visible: a pick with path
// a.mp4 followed by a null one gives "a.mp4, (null)".
QString itemsText(const QList<std::shared_ptr<MediaAdderInfo>>& items)
{
    QStringList paths;
    for (const auto& item : items) {
        paths << (item ? item->urlString() : QStringLiteral("(null)"));
    }
    return paths.join(QStringLiteral(", "));
}

// Looks for the entries anywhere in the text and ignores case, so the text may be a whole page
// address or a bare host: "YOUTU.BE" matches the entry "youtu.be".
bool containsAny(const QString& text, const QStringList& entries)
{
    for (const QString& entry : entries) {
        // Every text contains the empty string, so an empty entry would match everything and is
        // passed over.
        if (!entry.isEmpty() && text.contains(entry, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

// The plug-in is located relative to the executable's folder, not the working directory. cleanPath
// folds parent steps, so /app/bin/../plugins becomes /app/plugins.
QString MediaBrowserController::defaultPluginPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + kMediaBrowserPluginRelativePath);
}

MediaBrowserController::MediaBrowserController(const QString& pluginPath, QObject* parent)
    : ModuleController(parent), m_playerEngineFactory([] { return MBPlayerEngine::createLumivarEngine(); })
{
    if (!QFileInfo::exists(pluginPath)) {
        IM_Logger::share().logInfo("no media browser plug-in at %s", qUtf8Printable(pluginPath));
        // Leaving here keeps m_controller null, the state the other methods check for; a missing
        // plug-in is not an error.
        return;
    }
    m_loader.setFileName(pluginPath);
    // The first instance call loads the library and gives null on failure. qobject_cast accepts
    // null, so a failed load and a root object of the wrong type both end in the branch below,
    // which tells them apart by root.
    QObject* root = m_loader.instance();
    auto* controller = qobject_cast<IM_MediaBrowserController*>(root);
    if (!controller) {
        IM_Logger::share().logError("media browser plug-in %s not used: %s", qUtf8Printable(pluginPath),
                                    root ? "it is not a media browser" : qUtf8Printable(m_loader.errorString()));
        // A library that loaded but is of the wrong kind is released at once; after a failed load
        // there is nothing to unload.
        if (m_loader.isLoaded()) {
            m_loader.unload();
        }
        return;
    }
    m_controller = controller;
    m_controllerObject = root;

    m_controller->displayPage(1);
    m_controller->setBrandName(kBrandName);
    m_controller->setProductName(CommonFunUI::mainBundleInfoForKey(QStringLiteral("CFBundleName")).toString());
    m_controller->setVideoExtension(kMediaBrowserVideoExtension);
    m_controller->setAudioExtension(kMediaBrowserAudioExtension);
    theme();
    m_settingsObservation = connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this,
                                    [this](const QString& key) { observeValueForKeyPath(key); });
    // The connection reports later changes only, so the observer is called by hand once for each
    // setting to pass on its present value.
    observeValueForKeyPath(kUDKeyDownloadPath);
    observeValueForKeyPath(kUDKeyMaxDownlingTaskCount);
    // The delegate comes last, so the plug-in has its names, extensions, look and settings before
    // it is given this object to call back.
    m_controller->setDelegate(this);
}

MediaBrowserController::~MediaBrowserController()
{
    // Cut first, so that no settings change can reach the plug-in while it is being taken down.
    disconnect(m_settingsObservation);
    if (m_controller && m_controllerObject) {
        m_controller->setDelegate(nullptr);
    }
    // The preview's views sit in the plug-in's view, and the plug-in's tasks wait in the delegate:
    // both go before the library does.
    m_mediaBrowserProxyPlayer.reset();
    m_mediaBrowserInfoDelegate.reset();
    // Cleared before the unload, because unloading the library destroys the root object behind
    // this pointer.
    m_controller = nullptr;
    if (m_loader.isLoaded()) {
        m_loader.unload();
    }
}

// Null without a plug-in, so callers must check before placing the view.
QWidget* MediaBrowserController::view()
{
    return m_controller ? m_controller->view() : nullptr;
}

void MediaBrowserController::refresh()
{
    if (!m_controller) {
        return;
    }
    // The look is set again on each refresh, before the plug-in redraws, so that theme colours and
    // slices that have changed since are picked up.
    theme();
    m_controller->refresh();
}

void MediaBrowserController::stopPreview()
{
    if (m_controller) {
        m_controller->stopPreview();
    }
}

void MediaBrowserController::setDisplayPage(uint32_t page)
{
    if (m_controller) {
        m_controller->displayPage(page);
    }
}

void MediaBrowserController::showTransferPageSate(int32_t state)
{
    if (m_controller) {
        m_controller->showTransferPageState(state);
    }
}

bool MediaBrowserController::appShouldTeminate()
{
    if (m_controller) {
        m_controller->taskIsTransfering();
    }
    return true;
}

// The factory is consulted only while no preview player exists, so a replacement must be set
// before the first call of player() to have an effect.
void MediaBrowserController::setPlayerEngineFactory(std::function<std::unique_ptr<MBPlayerEngine>()> factory)
{
    m_playerEngineFactory = std::move(factory);
}

// Starts from the parameter file in the resources folder and lays the application's pictures and
// colours over it. An insert replaces a value the file has under the same key; keys not named here
// keep the file's value. The result is empty only when the file does not yield a map.
std::optional<QVariantMap> MediaBrowserController::themeParameters()
{
    const QVariant read =
        PropertyList::readFile(AppPaths::resourcesDir() + QLatin1Char('/') + kMediaBrowserParameterFile);
    // A property list whose root is something else, an array for instance, counts as unread too.
    if (read.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    QVariantMap parameters = read.toMap();
    const auto mainSlice = [&parameters](const QString& key, const QString& slice) {
        parameters.insert(key, UIManager::sliceNamedInMain(slice));
    };
    const auto windowSlice = [&parameters](const QString& key, const QString& slice) {
        parameters.insert(key, UIManager::sliceNamedInWindow(slice));
    };
    // One theme colour serves several parts of the browser, so it is stored under each key of the
    // list: the four background and frame keys below all get the table view colour.
    const auto colour = [&parameters](const QStringList& keys, const ThemeColor& colour) {
        for (const QString& key : keys) {
            parameters.insert(key, colour.color());
        }
    };
    // Keys are the plug-in's own picture names, and the second argument names the application's
    // slice that stands in. The normal and pressed add button share one slice.
    mainSlice(QStringLiteral("AddButtonNormal.png"), QStringLiteral("Slice-picture-667_"));
    mainSlice(QStringLiteral("AddButtonDown.png"), QStringLiteral("Slice-picture-667_"));
    mainSlice(QStringLiteral("PlayButtonNormal.png"), QStringLiteral("Slice-picture-308_play"));
    mainSlice(QStringLiteral("PlayButtonNormalDown.png"), QStringLiteral("Slice-picture-310_play2"));
    mainSlice(QStringLiteral("PlayButtonPlaying.png"), QStringLiteral("Slice-picture-1059_"));
    mainSlice(QStringLiteral("PlayButtonPlayingDown.png"), QStringLiteral("Slice-picture-1061_"));
    windowSlice(QStringLiteral("segment_left_selected_unhighlighted.png"), QStringLiteral("window-120_"));
    windowSlice(QStringLiteral("segment_left_unselected_unhighlighted.png"), QStringLiteral("window-118_"));
    windowSlice(QStringLiteral("segment_right_selected_unhighlighted.png"), QStringLiteral("window-128_"));
    windowSlice(QStringLiteral("segment_right_unselected_unhighlighted.png"), QStringLiteral("window-129_"));
    colour({QStringLiteral("com.mediabrowser.mainview.headcolor"),
            QStringLiteral("com.mediabrowser.mainview.bottomcolor")},
           ThemeColor::darkerBoxContentColor());
    colour({QStringLiteral("com.mediabrowser.mainview.backgroundcolor"), QStringLiteral("com.mediabrowser.framecolor"),
            QStringLiteral("com.mediabrowser.folder.backgroundcolor"),
            QStringLiteral("com.mediabrowser.file.browser.backgroundcolor")},
           ThemeColor::tableViewcommon_Color());
    colour({QStringLiteral("com.mediabrowser.file.table.seletedcolor")}, ThemeColor::tableViewHighlight_Color());
    colour({QStringLiteral("com.mediabrowser.tabcontrol.normaltextcolor"),
            QStringLiteral("com.mediabrowser.folder.cell.textcolor"),
            QStringLiteral("com.mediabrowser.file.browser.textcolor")},
           ThemeColor::hBStrokeNormalTextColor());
    colour({QStringLiteral("com.mediabrowser.tabcontrol.highlighttextcolor")}, ThemeColor::hBFillNormalTextColor());
    parameters.insert(QStringLiteral("com.mediabrowser.customscroller.horizontal.classname"),
                      kCustomizeScrollerClassName);
    parameters.insert(QStringLiteral("com.mediabrowser.customscroller.vertical.classname"),
                      kCustomizeScrollerClassName);
    return parameters;
}

void MediaBrowserController::theme()
{
    if (!m_controller) {
        return;
    }
    // When the file cannot be read nothing is passed, so the plug-in's current parameters are left
    // alone.
    if (const auto parameters = themeParameters()) {
        m_controller->setCustomDisplayParameters(*parameters);
    } else {
        IM_Logger::share().logInfo("%s not read: the media browser keeps its own look",
                                   qUtf8Printable(kMediaBrowserParameterFile));
    }
}

// Called for every changed setting and by the constructor. Only the download folder and the limit
// of simultaneous downloads are passed on; other keys fall through without effect.
void MediaBrowserController::observeValueForKeyPath(const QString& key)
{
    if (!m_controller) {
        return;
    }
    // Runs as a slot, and an exception must not escape into Qt's signal delivery. In the
    // constructor the catch also lets the setup go on after one setting fails.
    try {
        if (key == kUDKeyDownloadPath) {
            m_controller->setDownloadFolderPath(UserDefaults::standard().stringForKey(kUDKeyDownloadPath));
        } else if (key == kUDKeyMaxDownlingTaskCount) {
            m_controller->setMaxDownloadNumber(UserDefaults::standard().integerForKey(kUDKeyMaxDownlingTaskCount));
        }
    } catch (const std::exception& error) {
        IM_Logger::share().logError("media browser setting %s not passed: %s", qUtf8Printable(key), error.what());
    }
}

// Creates the preview player on the first request and returns the same one afterwards. This object
// keeps ownership. Without a factory, or when the factory returns no engine, the answer is null
// and the next call tries again.
MediaBrowserPlayer* MediaBrowserController::player()
{
    if (!m_mediaBrowserProxyPlayer && m_playerEngineFactory) {
        if (auto engine = m_playerEngineFactory()) {
            // The plug-in's view becomes the parent of the picture view, which is why the
            // destructor drops this player before the library.
            m_mediaBrowserProxyPlayer = std::make_unique<MBProxyPlayer>(std::move(engine), view());
        }
    }
    return m_mediaBrowserProxyPlayer.get();
}

// Created on first use and kept, so that all snapshot requests wait in one list. The plug-in gets
// a borrowed pointer that is valid until this controller is destroyed.
MediaInfoDelegate* MediaBrowserController::mediaInfoDelegate()
{
    if (!m_mediaBrowserInfoDelegate) {
        m_mediaBrowserInfoDelegate = std::make_unique<MBMediaInfoDelegate>();
    }
    return m_mediaBrowserInfoDelegate.get();
}

void MediaBrowserController::didStartLoadFile(const QString&)
{
    // Only an existing preview is stopped; going through player() here would create an engine just
    // to stop it.
    if (m_mediaBrowserProxyPlayer) {
        m_mediaBrowserProxyPlayer->stop();
    }
}

bool MediaBrowserController::addMedias(const QList<std::shared_ptr<MediaAdderInfo>>& items, QString*)
{
    // The picks are copied: the plug-in's own objects die with its library, and the lists keep
    // their sources longer than that.
    QList<std::shared_ptr<MediaAdderInfo>> picks;
    for (const auto& item : items) {
        // Null picks are skipped, so the delegate need not check: three items with one null reach
        // it as two.
        if (item) {
            picks << std::make_shared<MediaAdderInfoObject>(item->urlString(), item->displayName());
        }
    }
    // With no delegate to take the picks the call still reports success to the plug-in.
    if (!m_delegate) {
        return true;
    }
    // The exception stops here instead of unwinding into the plug-in that made the call. The log
    // lists the original items, nulls included.
    try {
        m_delegate->importMediasFromMediaBrowers(picks);
    } catch (const std::exception& error) {
        IM_Logger::share().logError("media browser items %s not added: %s", qUtf8Printable(itemsText(items)),
                                    error.what());
    }
    return true;
}

// Tests the text against the site list in the application's Info.plist, so the sites can change
// without touching this code. A missing key or a value that is not a list gives false.
bool MediaBrowserController::isReelvaneWebSite(const QString& text)
{
    const QVariant sites = InfoPlist::valueForKey(kInfoPlistReelvaneWebSites);
    // A list read from a property list may arrive as either type, and toStringList converts both.
    if (sites.typeId() != QMetaType::QVariantList && sites.typeId() != QMetaType::QStringList) {
        return false;
    }
    return containsAny(text, sites.toStringList());
}

// Matches the full and the short domain by the same search as the configured sites, but with a
// fixed list.
bool MediaBrowserController::isYoutubeWebSite(const QString& text)
{
    return containsAny(text, kYoutubeDomains);
}

// Records web download use: once for the first download ever added, then for each download under
// its site's name. Counting needs a usage counter, while the first-use flag is handled without
// one.
void MediaBrowserController::downloadDidAdd(const QString& pageAddress)
{
    UserDefaults& settings = UserDefaults::standard();
    if (settings.boolForKey(kUDKeyFirstUsedDownloadModule)) {
        // Cleared and written out before counting, so that later downloads, also after a restart,
        // do not count as the first again.
        settings.setBool(false, kUDKeyFirstUsedDownloadModule);
        settings.synchronize();
        if (m_usageCounter) {
            m_usageCounter->commIncreaseDataCollect(QStringLiteral("FunctionCount"), QStringLiteral("WebVideoCount"));
        }
    }
    QString host = QUrl(pageAddress).host();
    host.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (m_usageCounter) {
        m_usageCounter->autoCreatedIncreaseDataCollect(QStringLiteral("DownloadWeb"), host);
    }
}
