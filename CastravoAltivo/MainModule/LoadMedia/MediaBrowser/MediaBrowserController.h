#pragma once

#include "MainModule/AppEntry/IMediaBrowser.h"
#include "MainModule/LoadMedia/MediaBrowser/MBPlayerEngine.h"
#include "MainModule/LoadMedia/MediaBrowser/ModuleController.h"
#include "Panorel/IM_MediaBrowserControllerDelegate.h"
#include "Panorel/MediaAdder.h"
#include "Panorel/MediaBrowserDownloadDelegate.h"
#include "Panorel/MediaBrowserTransferDelegate.h"

#include <QPluginLoader>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class IM_MediaBrowserController;
class MBMediaInfoDelegate;
class MBProxyPlayer;

// Texts the host hands the media browser.
inline const QString kMediaBrowserPluginRelativePath = QStringLiteral("../lib/Panorel/Panorel.so");
inline const QString kMediaBrowserParameterFile = QStringLiteral("MediaBrowserParameter.plist");
inline const QString kMediaBrowserVideoExtension = QStringLiteral(
    "mts;m2ts;mov;mp4;m4v;wmv;asf;flv;f4v;dat;m2v;dpg;mpg;mpeg;ps;vob;mod;evo;ts;trp;tod;avi;3gp;3gpp;3g2;divx;mkv;"
    "dv;dif;dv-avi;rm;rmvb;ogg;ogm;ogv;webm;m2t;ifo;bup;tp;mxf;dvr-ms");
inline const QString kMediaBrowserAudioExtension = QStringLiteral(
    "mp3;m4a;wma;m4r;aac;ac3;aiff;caf;wav;ape;flac;alac;mka;ogg;mp2;amr;aif;au;mpa;ra;ram;amr;3ga;cda;dts;dtshd;iff;"
    "atrac;mpga;oga;nsa;sd;sd2");
inline const QString kInfoPlistReelvaneWebSites = QStringLiteral("Reelvane web sites");
inline const QString kUDKeyFirstUsedDownloadModule = QStringLiteral("FirstUsedDownloadModule");
inline const QString kCustomizeScrollerClassName = QStringLiteral("CustomizeScroller");

// The application's requests for usage counts; the application answers none of them today.
class MediaBrowserUsageCounter {
public:
    virtual ~MediaBrowserUsageCounter() = default;
    virtual void commIncreaseDataCollect(const QString& event, const QString& key) = 0;
    virtual void autoCreatedIncreaseDataCollect(const QString& event, const QString& key) = 0;
};

// The application's side of the media-browser plug-in. It loads the plug-in library, configures
// the plug-in's controller (names, extension lists, theme, download folder and limit, kept in step
// with the settings), answers its questions and hands the media the user adds to its delegate,
// the main window. Without a plug-in, or with a library that is not one, the host is inert: no
// view, and every forward does nothing. GUI thread.
class MediaBrowserController : public ModuleController,
                               public IMediaBrowser,
                               public IM_MediaBrowserControllerDelegate,
                               public MediaAdder,
                               public MediaBrowserDownloadDelegate,
                               public MediaBrowserTransferDelegate {
    Q_OBJECT
public:
    // "../lib/Panorel/Panorel.so" beside the executable, as the shipped libraries.
    static QString defaultPluginPath();

    explicit MediaBrowserController(const QString& pluginPath = defaultPluginPath(), QObject* parent = nullptr);
    ~MediaBrowserController() override;

    bool hasPlugin() const { return m_controller != nullptr; }

    // ---- for the application
    QWidget* view() override;
    void refresh() override;
    void stopPreview() override;
    void setDisplayPage(uint32_t page);
    void showTransferPageSate(int32_t state);
    bool appShouldTeminate();
    void setDelegate(IMediaBrowser::Delegate* delegate) override { m_delegate = delegate; }
    IMediaBrowser::Delegate* delegate() const { return m_delegate; }
    // Not owned; null (the default) sends no usage counts.
    void setUsageCounter(MediaBrowserUsageCounter* counter) { m_usageCounter = counter; }
    // Makes the preview's player engine; Lumivar's player by default.
    void setPlayerEngineFactory(std::function<std::unique_ptr<MBPlayerEngine>()> factory);

    // The theme dictionary for the plug-in: "MediaBrowserParameter.plist" of the resources with
    // the images and colours of the current theme set; none when the file cannot be read.
    static std::optional<QVariantMap> themeParameters();
    void theme();

    // ---- for the plug-in
    MediaBrowserPlayer* player() override;
    MediaInfoDelegate* mediaInfoDelegate() override;
    MediaAdder* mediaAdder() override { return this; }
    MediaBrowserDownloadDelegate* downloadDelegate() override { return this; }
    MediaBrowserTransferDelegate* transferDelegate() override { return this; }
    bool shouldAuthenticateFolderAccess() override { return false; }
    bool shouldShowDVDDriver() override { return true; }
    QString nameForPage(uint32_t) override { return {}; }
    bool shouldShowWifiTransfer() override { return false; }
    void didStartLoadFile(const QString& file) override;

    bool addMedias(const QList<std::shared_ptr<MediaAdderInfo>>& items, QString* error) override;

    bool isReelvaneWebSite(const QString& text) override;
    bool isYoutubeWebSite(const QString& text) override;
    bool isShouldDownloadURL(const QString&) override { return true; }
    QRectF getMainWindowFrameRect() override { return {}; }
    void downloadDidAdd(const QString& pageAddress) override;
    void downloadDidFail() override {}
    void downloadHadSuccess() override {}
    void transferTaskDidFinished(const QString&) override {}

private:
    void observeValueForKeyPath(const QString& key);

    QPluginLoader m_loader;
    IM_MediaBrowserController* m_controller = nullptr;
    QPointer<QObject> m_controllerObject;
    std::unique_ptr<MBMediaInfoDelegate> m_mediaBrowserInfoDelegate;
    std::unique_ptr<MBProxyPlayer> m_mediaBrowserProxyPlayer;
    std::function<std::unique_ptr<MBPlayerEngine>()> m_playerEngineFactory;
    IMediaBrowser::Delegate* m_delegate = nullptr;
    MediaBrowserUsageCounter* m_usageCounter = nullptr;
    QMetaObject::Connection m_settingsObservation;
};
