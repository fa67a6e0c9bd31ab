/*
 * Tests the object that hosts the media browser plug-in, using a plug-in that records the calls it
 * gets. start() builds the host over that plug-in and opens the same library a second time to
 * reach its record. Settings and theme parameters flow from the host down to the plug-in; picks
 * and downloads come in at the host and end at a delegate or a usage counter. Theme, stored
 * settings and the resources folder are process-wide, so values left by one test can reach the
 * next. One test follows picks through a real load, and the last checks a host with no usable
 * plug-in.
 */
#include "RecordingBrowser.h"

#include "LoadMediaTestSupport.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMedia/MediaBrowser/MBProxyPlayer.h"
#include "MainModule/LoadMedia/MediaBrowser/MediaBrowserController.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "Panorel/IM_MediaBrowserControllerDelegate.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Questrel/QVMediaLoader.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPluginLoader>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class RecordingDelegate : public IMediaBrowser::Delegate {
public:
    void importMediasFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& items) override
    {
        ++calls;
        picks = items;
        if (fail) {
            throw std::runtime_error("the page refused the items");
        }
    }
    int calls = 0;
    bool fail = false;
    QList<std::shared_ptr<MediaAdderInfo>> picks;
};

class Counter : public MediaBrowserUsageCounter {
public:
    // Both kinds of count go into one list as "event/key", so their order relative to each other
    // can be checked.
    void commIncreaseDataCollect(const QString& event, const QString& key) override { counts << event + "/" + key; }
    void autoCreatedIncreaseDataCollect(const QString& event, const QString& key) override
    {
        counts << event + "/" + key;
    }
    QStringList counts;
};

// The resources folder for one test: the built one, or a folder of the test's own.
class ResourcesFolder {
public:
    // Keeps the previous value to put back at the end of the scope. The variable belongs to the
    // whole process, so later tests would otherwise read this test's folder.
    explicit ResourcesFolder(const QString& folder) : m_old(qEnvironmentVariable("CASTRAVO_RESOURCES"))
    {
        qputenv("CASTRAVO_RESOURCES", folder.toUtf8());
    }
    ~ResourcesFolder() { qputenv("CASTRAVO_RESOURCES", m_old.toUtf8()); }

private:
    QString m_old;
};

class MediaBrowserHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
    void TearDown() override
    {
        // The host goes first, while the library is still held by probe, so the plug-in's code is
        // there for its teardown. A test may have unloaded probe itself, hence the check.
        host.reset();
        if (probe.isLoaded()) {
            probe.unload();
        }
    }
    // The host over the recording plug-in, and the plug-in's record.
    RecordingBrowser* start(const QString& plugin = QStringLiteral(RECORDING_BROWSER_PLUGIN))
    {
        host = std::make_unique<MediaBrowserController>(plugin);
        // A second loader on the same file returns the same root object, so this is the browser
        // the host talks to and not a copy. The cast gives null if the library failed to load or
        // has another type, which callers test for before using the record.
        probe.setFileName(plugin);
        return qobject_cast<RecordingBrowser*>(probe.instance());
    }

    std::unique_ptr<MediaBrowserController> host;
    QPluginLoader probe;
};

} // namespace

TEST_F(MediaBrowserHost, CreationConfiguresThePluginInOrderAndSettingsFollowChanges)
{
    UserDefaults::standard().setObject(QStringLiteral("/media/downloads"), kUDKeyDownloadPath);
    UserDefaults::standard().setInteger(3, kUDKeyMaxDownlingTaskCount);
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(host->hasPlugin());
    // The order matters: the host sets itself as delegate last, when the plug-in has its names,
    // extensions, display parameters and limits. The parameter count is read from the browser
    // itself, so that entry checks the position of the call and not its size.
    const QStringList expected{
        QStringLiteral("displayPage 1"),
        QStringLiteral("setBrandName Ostrelle"),
        QStringLiteral("setProductName ") +
            CommonFunUI::mainBundleInfoForKey(QStringLiteral("CFBundleName")).toString(),
        QStringLiteral("setVideoExtension ") + kMediaBrowserVideoExtension,
        QStringLiteral("setAudioExtension ") + kMediaBrowserAudioExtension,
        QStringLiteral("setCustomDisplayParameters %1").arg(browser->parameters().size()),
        QStringLiteral("setDownloadFolderPath /media/downloads"),
        QStringLiteral("setMaxDownloadNumber 3"),
        QStringLiteral("setDelegate host"),
    };
    EXPECT_EQ(browser->calls(), expected);
    EXPECT_EQ(browser->host(), static_cast<IM_MediaBrowserControllerDelegate*>(host.get()));
    EXPECT_TRUE(kMediaBrowserAudioExtension.contains(QStringLiteral(";amr;aif;au;mpa;ra;ram;amr;")));

    // No call to the host follows: it watches the settings and passes a new value on within the
    // set call.
    UserDefaults::standard().setObject(QStringLiteral("/media/other"), kUDKeyDownloadPath);
    UserDefaults::standard().setInteger(7, kUDKeyMaxDownlingTaskCount);
    EXPECT_EQ(browser->downloadFolder(), QStringLiteral("/media/other"));
    EXPECT_EQ(browser->maxDownloads(), 7);
    EXPECT_NE(host->view(), nullptr);
}

TEST_F(MediaBrowserHost, ThemeParametersCarryTheSlicesColoursAndScrollerNames)
{
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->parameterCalls(), 1);
    const QVariantMap parameters = browser->parameters();
    EXPECT_EQ(parameters.value("com.mediabrowser.customscroller.vertical.classname").toString(),
              QStringLiteral("CustomizeScroller"));
    EXPECT_EQ(parameters.value("com.mediabrowser.customscroller.horizontal.classname").toString(),
              QStringLiteral("CustomizeScroller"));
    EXPECT_EQ(parameters.value("com.mediabrowser.framecolor").value<QColor>(),
              ThemeColor::tableViewcommon_Color().color());
    EXPECT_EQ(parameters.value("com.mediabrowser.file.table.seletedcolor").value<QColor>(),
              ThemeColor::tableViewHighlight_Color().color());
    EXPECT_EQ(parameters.value("com.mediabrowser.tabcontrol.highlighttextcolor").value<QColor>(),
              ThemeColor::hBFillNormalTextColor().color());
    for (const char* key :
         {"AddButtonNormal.png", "PlayButtonPlayingDown.png", "segment_right_unselected_unhighlighted.png"}) {
        EXPECT_FALSE(parameters.value(key).value<QImage>().isNull()) << key;
    }

    // refresh() sends the parameters again, 1 becoming 2, before it refreshes the plug-in, as the
    // last entry shows.
    host->refresh();
    EXPECT_EQ(browser->parameterCalls(), 2);
    EXPECT_EQ(browser->calls().last(), QStringLiteral("refresh "));
}

TEST_F(MediaBrowserHost, WithoutTheParameterFileThePluginGetsNoParameters)
{
    // With an empty folder themeParameters() returns no value, so the host leaves the parameter
    // call out at creation and at refresh, while the refresh itself still goes through.
    const QString folder = freshFolder(QStringLiteral("bare-resources"));
    ResourcesFolder resources(folder);
    ASSERT_FALSE(MediaBrowserController::themeParameters().has_value());
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->parameterCalls(), 0);
    host->refresh();
    EXPECT_EQ(browser->parameterCalls(), 0);
    EXPECT_EQ(browser->calls().last(), QStringLiteral("refresh "));
}

TEST_F(MediaBrowserHost, WebSiteTestsMatchByContainmentIgnoringCase)
{
    const QString folder = freshFolder(QStringLiteral("site-resources"));
    ASSERT_TRUE(PropertyList::writeFile(
        folder + QStringLiteral("/Info.plist"),
        QVariantMap{{kInfoPlistReelvaneWebSites, QVariantList{QStringLiteral("reelvane.example"), QString()}}}));
    ResourcesFolder resources(folder);
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    // The first row matches because its text holds "reelvane.example" once case is ignored,
    // whatever stands before and after it. The short youtu.be form counts as YouTube as well.
    const struct {
        const char* text;
        bool reelvane;
        bool youtube;
    } rows[] = {
        {"https://shop.REELVANE.example/video/1", true, false},
        {"reelvane.example", true, false},
        {"https://www.youtube.com/watch?v=1", false, true},
        {"https://M.YouTube.com/watch?v=1", false, true},
        {"https://youtu.be/abc", false, true},
        {"https://vimeo.com/1", false, false},
        {"", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(host->isReelvaneWebSite(QString::fromUtf8(row.text)), row.reelvane) << row.text;
        EXPECT_EQ(host->isYoutubeWebSite(QString::fromUtf8(row.text)), row.youtube) << row.text;
    }
}

TEST_F(MediaBrowserHost, WithoutASiteListNothingIsAReelvaneSite)
{
    start();
    EXPECT_FALSE(host->isReelvaneWebSite(QStringLiteral("https://anything.example/")));
}

TEST_F(MediaBrowserHost, PicksReachTheDelegateAndLoadWithTheirBrowserNames)
{
    const QString movie = MediaFixtures::videoWithAudio();
    const QString sound = MediaFixtures::audioOnly();
    ASSERT_FALSE(movie.isEmpty());
    ASSERT_FALSE(sound.isEmpty());
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    RecordingDelegate delegate;
    host->setDelegate(&delegate);
    ASSERT_TRUE(browser->pick({{movie, QStringLiteral("Holiday clip")}, {sound, QStringLiteral("Morning tone")}}));
    ASSERT_EQ(delegate.calls, 1);
    ASSERT_EQ(delegate.picks.size(), 2);
    EXPECT_EQ(delegate.picks[0]->urlString(), movie);
    EXPECT_EQ(delegate.picks[1]->displayName(), QStringLiteral("Morning tone"));

    // What the Convert page does with them: a general load of the picks.
    QWidget parent;
    parent.resize(600, 400);
    parent.show();
    MediaLoaderCtr sheet;
    RecordingSheetDelegate loaded;
    sheet.setDelegate(&loaded);
    sheet.runSheetForWindow(&parent, 0, delegate.picks);
    ASSERT_TRUE(loaded.waitForEnd());
    const auto items = loaded.items();
    ASSERT_EQ(items.size(), 2);
    QStringList titles;
    for (const auto& item : items) {
        titles << item->dstTitle();
    }
    // The order in which the two items come back is not part of the check, so the titles are
    // sorted first.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Holiday clip"), QStringLiteral("Morning tone")}));
    // Waits for the shared loader to return to state 0, so the next test does not start on work
    // left from this one.
    EXPECT_TRUE(TestWait::until([] { return QVMediaLoader::defaultMediaLoader().mediaLoadState() == 0; }));
}

TEST_F(MediaBrowserHost, AFailingDelegateIsCaughtAndThePicksOutliveThePlugin)
{
    RecordingBrowser* browser = start();
    ASSERT_NE(browser, nullptr);
    RecordingDelegate delegate;
    delegate.fail = true;
    host->setDelegate(&delegate);
    // pick() still returns true: the host catches the exception, so it does not travel back into
    // the plug-in.
    EXPECT_TRUE(browser->pick({{QStringLiteral("/movies/a.mp4"), QStringLiteral("A")}}));
    EXPECT_EQ(delegate.calls, 1);

    // Both loaders must let go for the library to be unloaded; browser is not usable from here on.
    // The items are read and released after that, so they may not depend on code that lives in the
    // plug-in.
    host.reset();
    probe.unload();
    ASSERT_EQ(delegate.picks.size(), 1);
    EXPECT_EQ(delegate.picks[0]->displayName(), QStringLiteral("A"));
}

TEST_F(MediaBrowserHost, DownloadsCountTheirFirstUseAndTheirSite)
{
    start();
    Counter counter;
    host->setUsageCounter(&counter);
    UserDefaults::standard().setBool(true, kUDKeyFirstUsedDownloadModule);
    host->downloadDidAdd(QStringLiteral("https://www.youtube.com/watch?v=1"));
    host->downloadDidAdd(QStringLiteral("https://vimeo.com/1"));
    EXPECT_EQ(counter.counts,
              (QStringList{QStringLiteral("FunctionCount/WebVideoCount"), QStringLiteral("DownloadWeb/www_youtube_com"),
                           QStringLiteral("DownloadWeb/vimeo_com")}));
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kUDKeyFirstUsedDownloadModule));
}

TEST_F(MediaBrowserHost, NoPluginOrAnotherInterfaceLeavesTheHostInert)
{
    for (const QString& plugin :
         {TestHome::path() + QStringLiteral("/lib/Panorel/Panorel.so"), QStringLiteral(OTHER_INTERFACE_PLUGIN)}) {
        MediaBrowserController inert(plugin);
        RecordingDelegate delegate;
        inert.setDelegate(&delegate);
        EXPECT_FALSE(inert.hasPlugin()) << qPrintable(plugin);
        EXPECT_EQ(inert.view(), nullptr);
        inert.refresh();
        inert.stopPreview();
        inert.setDisplayPage(2);
        inert.showTransferPageSate(1);
        // Without a plug-in the host answers for itself: quitting is allowed, addMedias() counts
        // as done and menu items are not valid.
        EXPECT_TRUE(inert.appShouldTeminate());
        EXPECT_TRUE(inert.addMedias({}, nullptr));
        EXPECT_FALSE(inert.validateMenuItem(nullptr, nullptr));
    }
    EXPECT_TRUE(MediaBrowserController::defaultPluginPath().endsWith(QStringLiteral("/lib/Panorel/Panorel.so")));
}
