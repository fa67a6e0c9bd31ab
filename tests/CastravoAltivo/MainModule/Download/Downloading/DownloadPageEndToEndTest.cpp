/*
 * Drives the download page of the real main window from an incoming link to a file on disk, with
 * yt-dlp and ffmpeg working against a loopback media server. The fixture makes a short clip,
 * serves it slowly behind an HTML page and opens the window. The tests then hand that page's
 * address in by different routes: an address event, an encoded request, the clipboard or the
 * options dialog. They poll the task and the page's finished count while events run, and read the
 * result from the Finished tab, the disk or a second process. Steps that change process-wide state
 * are undone, because the tests share one process.
 */
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Download/Controller/DLoadingItemViewCtr.h"
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/IntroduceViewCtrl.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaAdditions/DataAdditions.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/CocoaControl/View/QVUrlLabel.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainPageRegistry.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/Download/DownloadViewCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/Downloading/MediaOptionsWndCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Questrel/IM_MediaItem.h"

#include "support/MediaFixtures.h"
#include "support/MediaRangeServer.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace DrayfenConstants;

namespace {

// Upper limit for a single wait, not a fixed delay: 90 seconds, doubled to 180 where a conversion
// follows the download.
constexpr int kWaitMs = 90000;

// A file that cannot be opened reads as empty, the same as an empty one. Comparisons with the clip
// still fail then, because SetUp insists on a clip above 100000 bytes.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The engine made from the system's download tool and ffmpeg (the links beside the application
// are not beside the test).
void useSystemTools()
{
    // The factory ignores the preference map it is handed and passes on the two tool paths alone.
    // Both programs must be installed at exactly these places.
    DownloadingViewCtr::setDispatcherFactory([](const QVariantMap&) {
        return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
            {{kPrefNimbrel, QStringLiteral("/usr/bin/yt-dlp")}, {kPrefFFmpeg, QStringLiteral("/usr/bin/ffmpeg")}});
    });
}

// The application's Info.plist with `host` as the video site's host; each one is read once per
// path, so every call makes a folder of its own.
QString resourcesNamingVideoSite(const QString& host)
{
    // Counts across the whole process, so the first call gets resources-e2e1 and the next
    // resources-e2e2.
    static int count = 0;
    const QString folder = TestHome::path() + QStringLiteral("/resources-e2e%1").arg(++count);
    QDir().mkpath(folder);
    // Starts from the application's own values and replaces the two host entries, so other lookups
    // in Info.plist still find what they expect.
    QVariantMap values = PropertyList::readFile(AppPaths::resourcesDir() + QStringLiteral("/Info.plist")).toMap();
    values.insert(kInfoPlistYouTubeHostName, host);
    values.insert(kInfoPlistYouTubeShortHostName, host);
    // An EXPECT rather than an ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"), values));
    return folder;
}

// One server, one clip and one main window per test. The window owns the page; the helpers below
// reach the list and its rows through the borrowed page pointer and give null while there is
// nothing to reach.
class DownloadPageEndToEnd : public ::testing::Test {
protected:
    // Theme, settings, engine factory, download folder and server are all in place before open()
    // builds the window, since the controllers made there may read them at once.
    void SetUp() override
    {
        // Points the session bus at a socket path inside the test home, so bus clients in this
        // process do not reach the desktop session of whoever runs the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + TestHome::path() + "/no-bus"));
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        useSystemTools();
        downloads = TestHome::path() + QStringLiteral("/Downloads-e2e");
        QDir().mkpath(downloads);
        CommonFunUI::setDir(downloads, kUDKeyDownloadPath);
        // With this setting off, deleting a busy download asks no question, so no modal box can
        // hold up a test.
        UserDefaults::standard().setBool(false, kUDKeyAlertWhenDeleteDownloading);

        MediaFixtures::Request request;
        request.size = {320, 240};
        request.seconds = 4;
        // The bit rate gives the clip some bulk: 1500 kbit/s over 4 seconds aims at about 750 kB.
        // A much smaller file could be complete before a test gets to press Pause.
        request.outputArguments = {QStringLiteral("-b:v"), QStringLiteral("1500k")};
        media = readAll(MediaFixtures::make(request));
        // Stops the test here if the clip could not be made, because readAll() would then give an
        // empty array and the later waits would run to their limits.
        ASSERT_GT(media.size(), 100000);
        MediaRangeServer::Resource clip;
        clip.body = media;
        clip.contentType = "video/mp4";
        // About four seconds for the file, so the pause lands in its middle.
        clip.bytesPerSecond = int(media.size() / 4);
        // A fixed entity tag tells a client that resumes with a range request that the bytes still
        // belong to the same file.
        clip.etag = "\"v1\"";
        server.serve("/video.mp4", clip);
        // Tests pass on this page's address and not the clip's, so the download tool has to find
        // the video element and resolve its relative source itself.
        server.serve("/page.html", MediaRangeServer::page("<html><head><title>Loopback clip</title></head><body>"
                                                          "<video src=\"/video.mp4\"></video></body></html>"));
        open();
    }

    void TearDown() override
    {
        // The window goes first, while the server it may still be downloading from is alive.
        window.reset();
        // The factory is static and would outlive this fixture, so it is emptied for the next
        // test.
        DownloadingViewCtr::setDispatcherFactory({});
    }

    // Builds a fresh main window. SetUp calls it, and the restart test calls it a second time to
    // stand for the next start of the application.
    void open()
    {
        MainPageRegistry registry;
        // Runs when the window wants its download page, not here, so page stays null until a test
        // navigates or hands in a link. Ownership goes to the caller; the fixture keeps a plain
        // pointer.
        registry.download = [this] {
            auto made = std::make_unique<DownloadViewCtrl>();
            page = made.get();
            return made;
        };
        window = std::make_unique<MainWindowCtrl>(std::move(registry), [] { return true; });
        window->window()->resize(1000, 700);
        window->window()->show();
    }

    DownloadingViewCtr* list() const { return page ? page->downloadingViewCtr() : nullptr; }

    // Gives null unless the list holds exactly one task, so none and two both read as "not yet" in
    // a wait. The shared pointer returned keeps the task readable after the list has dropped it on
    // finishing.
    std::shared_ptr<QVMediaDownloadTask> onlyTask() const
    {
        return list() && list()->tasksCount() == 1 ? list()->downloadTaskNodeArray().first()->mediaDownloadTask()
                                                   : nullptr;
    }

    // Null while the list is empty or the first node has no row controller. The pointer is
    // borrowed from the node, so callers ask again after each change instead of keeping it.
    DLoadingItemViewCtr* firstRow() const
    {
        return list() && !list()->displayNodeArray().isEmpty()
                   ? list()->displayNodeArray().first()->downloadingItemViewCtr().get()
                   : nullptr;
    }

    // Moves the mouse over the first row, which then holds the hover bar.
    DownloadingActionViewCtrl* hoverFirstRow()
    {
        // Needs an existing page, as list() is used unchecked. The move is sent to the widget and
        // also handed to the list directly, so the result does not hang on the platform delivering
        // it. The list has one action bar for its rows, and null means the first row did not
        // receive it.
        DownloadTableView* table = list()->tableView();
        QTest::mouseMove(table->viewport(), QPoint(200, 40));
        list()->tableViewMouseMoved(table, QPointF(200, 40));
        return firstRow() && firstRow()->holdsActionView() ? list()->downloadingActionViewCtrl() : nullptr;
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the window,
    // declared last, even if TearDown did not get to reset it.
    MediaRangeServer server;
    QByteArray media;
    QString downloads;
    // Borrowed from the window: null before the page is made and dangling once the window is gone.
    DownloadViewCtrl* page = nullptr;
    std::unique_ptr<MainWindowCtrl> window;
};

} // namespace

TEST_F(DownloadPageEndToEnd, PlainLinkDownloadsWithPauseAndResumeFromTheHoverBar)
{
    // An ordinary address is accepted as it is. The event alone must bring up the download page,
    // since the test never navigates there itself.
    window->handleGetURLEvent(server.url(QStringLiteral("/page.html")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->currentPageView(), page->view());
    ASSERT_TRUE(TestWait::until([&] { return onlyTask() != nullptr; }, kWaitMs));
    const auto task = onlyTask();
    // The status alone could change before any data arrives. Waiting for a byte count as well
    // makes sure the pause meets a partly written file.
    ASSERT_TRUE(TestWait::until(
        [&] { return task->downloadStatus() == MediaDownloadTaskDownloading && task->downloadedSize() > 0; }, kWaitMs));
    ASSERT_NE(firstRow(), nullptr);
    EXPECT_TRUE(firstRow()->progressIndicator()->isVisible());

    DownloadingActionViewCtrl* bar = hoverFirstRow();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->pauseButton()->isVisible());
    QTest::mouseClick(bar->pauseButton(), Qt::LeftButton);
    ASSERT_TRUE(TestWait::until([&] { return task->downloadStatus() == MediaDownloadTaskPaused; }, 20000));
    EXPECT_TRUE(firstRow()->downloadStatusField()->text().endsWith(QStringLiteral(" - paused")))
        << qPrintable(firstRow()->downloadStatusField()->text());
    // The row's own Resume button and the one on the hover bar must both follow the paused state.
    EXPECT_TRUE(firstRow()->resumeButton()->isVisible());
    EXPECT_TRUE(bar->resumeButton()->isVisible());
    EXPECT_FALSE(bar->pauseButton()->isVisible());

    QTest::mouseClick(bar->resumeButton(), Qt::LeftButton);
    ASSERT_TRUE(TestWait::until([&] { return page->finishedCount() >= 1; }, kWaitMs));
    // A condition that is never true turns the wait into a plain 300 ms of event handling. A
    // download reported twice would push the count to 2 in that time and fail the next check.
    TestWait::until([] { return false; }, 300);
    EXPECT_EQ(page->finishedCount(), 1);
    EXPECT_EQ(list()->tasksCount(), 0);
    EXPECT_TRUE(QFileInfo(task->targetFileName()).absolutePath().startsWith(downloads));
    EXPECT_GE(MediaFixtures::probeStreams(task->targetFileName()), 1);
    // Compares byte for byte after the resume. A repeated or missing stretch at the join could
    // still leave a file that probes well.
    EXPECT_EQ(readAll(task->targetFileName()), media);
    // The empty list shows its introduction again.
    ASSERT_NE(list()->introduceViewCtrl(), nullptr);
    EXPECT_TRUE(list()->introduceViewCtrl()->view()->isVisible());

    // Probed, stored and on top of the Finished tab, which carries the red dot until shown.
    DownloadedViewCtrl* finished = page->downloadedViewCtrl();
    // The record can appear before its probe has filled in duration and resolution, so the wait
    // also needs an empty probe queue.
    ASSERT_TRUE(TestWait::until(
        [&] { return !finished->displayNodeArr().isEmpty() && finished->probeQueue().isEmpty(); }, kWaitMs));
    const auto top = finished->displayNodeArr().first();
    EXPECT_EQ(top->filePath(), task->targetFileName());
    // The clip lasts 4 seconds; the lower bound leaves room for rounding in the container's
    // duration.
    EXPECT_GT(top->downloadItem()->time(), 3.0);
    // The resolution is the height, 240 of the 320 by 240 clip.
    EXPECT_EQ(top->downloadItem()->resolution(), 240);
    EXPECT_GT(top->downloadID(), 0);
    EXPECT_TRUE(page->downloadedBtn()->drawRedOval());
    QTest::mouseClick(page->downloadedBtn(), Qt::LeftButton);
    EXPECT_TRUE(page->isShowingFinished());
    EXPECT_FALSE(page->downloadedBtn()->drawRedOval());
    EXPECT_TRUE(finished->view()->isVisible());

    // Play opens the shared player window on the file, stepping through this list.
    finished->startPlayVideo(top->downloadID());
    MediaPlayerWinCtrl* player = MediaPlayerWinCtrl::sharedIfMade();
    ASSERT_TRUE(player);
    // The cast matters because a base class pointer may differ in address from the object that
    // holds it when there are several bases.
    EXPECT_EQ(player->listDelegate(), static_cast<MediaPlayerListDelegate*>(finished));
    EXPECT_TRUE(TestWait::until(
        [&] { return player->currentMediaItem() && player->currentMediaItem()->mediaPath() == top->filePath(); },
        kWaitMs));
    // The player is shared by the process and its list delegate is this page's finished list, so
    // it is released before the window takes that list away.
    MediaPlayerWinCtrl::release();

    // The next start opens on the Finished tab: nothing downloads and something has finished.
    {
        // Built without a window and over the same store, then destroyed at the end of the block,
        // before the child process reads that store.
        DownloadViewCtrl again;
        EXPECT_TRUE(again.isShowingFinished());
        EXPECT_EQ(again.downloadedViewCtrl()->downloadedNodeArr().size(), 1);
    }

    // A new process over the same data folder lists it.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child starts from a copy of this environment, plus this process's data folder under a
    // name of its own.
    environment.insert(QStringLiteral("CASTRAVO_DOWNLOADED_STORE_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
    child.setProcessEnvironment(environment);
    // The program must lie beside this test's binary. If it is absent or cannot start,
    // waitForFinished() returns false and the assertion below reports it.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/DownloadedTests"),
                {QStringLiteral("--gtest_filter=DownloadedListChild.ListsWhatTheStoreHolds")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_TRUE(
        QString::fromUtf8(child.readAllStandardOutput()).contains(QStringLiteral("listed ") + task->targetFileName()));
}

TEST_F(DownloadPageEndToEnd, OneClickModeConvertsTheFinishedDownloadIntoAReadableFile)
{
    ASSERT_TRUE(EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                            TestHome::path() + QLatin1Char('/') + kCustomFormatFileName));
    // Starts from a known state, because the setting belongs to the process and the click below
    // acts on the switch.
    UserDefaults::standard().setBool(false, QStringLiteral("values.DownAndConvertOneMode"));
    window->gotoDownloadView();
    ASSERT_NE(page, nullptr);
    // Through the page: the switch pops the shared selector, and its pick (MKV) turns the mode on.
    QTest::mouseClick(page->oneConverterBtn(), Qt::LeftButton);
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    // The delegate shows that the click really opened the shared selector for this page.
    ASSERT_EQ(selector.delegate(), static_cast<FormatSelectorDelegate*>(page));
    // The pop-up is closed and the pick is delivered straight to the delegate method, which avoids
    // clicking through the selector's own widgets.
    selector.dismiss();
    page->formatSelectorDidSelectItem(65);
    ASSERT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("values.DownAndConvertOneMode")));
    QGuiApplication::clipboard()->setText(server.url(QStringLiteral("/page.html")));
    QTest::mouseClick(page->psateUrlBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    DownloadedViewCtrl* finished = page->downloadedViewCtrl();
    // The wait covers the download and the conversion, hence twice the usual limit. Status 5 is
    // what this test takes as converted.
    const bool converted = TestWait::until(
        [&] {
            return !finished->displayNodeArr().isEmpty() &&
                   finished->displayNodeArr().first()->downloadItem()->status() == 5;
        },
        kWaitMs * 2);
    // Switched off before the assertion, since a failed ASSERT leaves the test at once and later
    // tests would then convert their downloads too.
    UserDefaults::standard().setBool(false, QStringLiteral("values.DownAndConvertOneMode"));
    ASSERT_TRUE(converted);
    const auto record = finished->displayNodeArr().first()->downloadItem();
    const QString output = record->filePath();
    // The converted file took the download's place; the download went to the Trash.
    ASSERT_EQ(record->videoPaths().size(), 1);
    EXPECT_NE(output, record->videoPaths().first());
    EXPECT_FALSE(QFile::exists(record->videoPaths().first()));
    EXPECT_TRUE(output.endsWith(QStringLiteral(".mkv"))) << qPrintable(output);
    EXPECT_GE(MediaFixtures::probeStreams(output), 1);
    EXPECT_FALSE(page->isHasTask());
}

TEST_F(DownloadPageEndToEnd, SchemeRequestDownloadsAndAnUnfinishedTaskComesBack)
{
    const QString request = QStringLiteral("pageUrl=") + server.url(QStringLiteral("/page.html"));
    // The request text is turned into UTF-8, then base64, and put behind the scheme prefix; the
    // window has to undo this to reach the page address.
    window->handleGetURLEvent(MainWindowCtrl::kSchemePrefix + DataAdditions::base64Encoding(request.toUtf8()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TestWait::until([&] { return onlyTask() != nullptr; }, kWaitMs));
    auto task = onlyTask();
    ASSERT_TRUE(TestWait::until(
        [&] { return task->downloadStatus() == MediaDownloadTaskDownloading && task->downloadedSize() > 0; }, kWaitMs));
    // Copied out because the task itself is let go on the next line.
    const QString pageUrl = task->pageUrl();
    // Drops this test's share of the task, so that closing the window can really destroy it
    // instead of leaving it alive in the test.
    task.reset();

    // Quit mid-download: the next start shows the task again, and it still finishes.
    page = nullptr;
    window.reset();
    open();
    window->gotoDownloadView();
    ASSERT_NE(page, nullptr);
    // Checked without waiting: the unfinished task must be in the list as soon as the page exists.
    ASSERT_EQ(list()->tasksCount(), 1);
    task = onlyTask();
    EXPECT_EQ(task->pageUrl(), pageUrl);
    ASSERT_NE(firstRow(), nullptr);
    // The restored task may come back paused or may already be moving again; resuming is needed
    // only in the first case.
    if (task->downloadStatus() == MediaDownloadTaskPaused) {
        list()->resumeAll();
    }
    ASSERT_TRUE(TestWait::until([&] { return page->finishedCount() == 1; }, kWaitMs));
    EXPECT_GE(MediaFixtures::probeStreams(task->targetFileName()), 1);
}

TEST_F(DownloadPageEndToEnd, VideoSiteLinkOpensTheOptionsDialogWhoseDownloadStartsTheAnalysedTask)
{
    const QByteArray savedResources = qgetenv("CASTRAVO_RESOURCES");
    // Names the loopback address as the video site, so the local page counts as a video-site link
    // and takes the path through the options dialog.
    qputenv("CASTRAVO_RESOURCES", resourcesNamingVideoSite(QStringLiteral("127.0.0.1")).toUtf8());
    // In automatic mode a video-site link is added without asking, and the dialog would never
    // open.
    UserDefaults::standard().setBool(false, kUDKeyYouTubeAutoDownloadMode);
    window->gotoDownloadView();
    ASSERT_NE(page, nullptr);

    bool sawDialog = false;
    bool downloadEnabled = false;
    std::shared_ptr<QVMediaDownloadTask> analysed;
    // Stands in for the list's own way of running the dialog, but opens the real dialog and keeps
    // what happened in the locals above. It holds them by reference, so it must be removed before
    // this test returns.
    DownloadingViewCtr::setOptionsDialogRunner([&](QVMediaDownloadTaskDispatcher& dispatcher, const QString& url,
                                                   const QString& browser, DownloadingViewCtr::TaskPtr* out) {
        MediaOptionsWndCtrl dialog(&dispatcher);
        // Set up before the dialog opens, because showModalWithURL() does not return until the
        // dialog has closed. The click therefore has to come from inside the modal run, once the
        // analysis has enabled the button.
        ModalWait::whenShown<ModalRunDialog>(
            [&](ModalRunDialog& shown) {
                sawDialog = shown.objectName() == QStringLiteral("MediaOptionsWndCtrl");
                downloadEnabled = TestWait::until([&] { return dialog.downloadButton()->isEnabled(); }, kWaitMs);
                QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
            },
            kWaitMs);
        // Filled in after the dialog has closed, when its choices are final. The analysed task
        // goes back through the out pointer, and a second reference is kept for the comparison
        // below.
        DownloadingDialogAnswer answer;
        answer.code = int(dialog.showModalWithURL(url, browser));
        answer.resolution = dialog.getVideoResolution();
        answer.format = dialog.getVideoFormat();
        answer.subtitleCode = dialog.getSubtitleCode();
        answer.hasAnalysedTask = bool(dialog.curTask());
        analysed = dialog.curTask();
        *out = dialog.curTask();
        return answer;
    });
    // Returns after the dialog is over, so the runner and the resource folder can be put back
    // right away, before an assertion could end the test.
    const auto task = list()->addMediaDownloadTask(server.url(QStringLiteral("/page.html")), {}, true);
    DownloadingViewCtr::setOptionsDialogRunner({});
    qputenv("CASTRAVO_RESOURCES", savedResources);

    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(downloadEnabled);
    ASSERT_NE(task, nullptr);
    // The very task that the dialog analysed must be the one started, not a second one made from
    // the same address.
    EXPECT_EQ(task, analysed);
    ASSERT_TRUE(TestWait::until([&] { return page->finishedCount() == 1; }, kWaitMs));
    EXPECT_GE(MediaFixtures::probeStreams(task->targetFileName()), 1);
}

TEST_F(DownloadPageEndToEnd, ALinkOnTheClipboardDownloadsAfterPasteURL)
{
    window->gotoDownloadView();
    ASSERT_NE(page, nullptr);
    const QString link = server.url(QStringLiteral("/page.html"));
    // The line break imitates copied text; the task's address is later compared with the link
    // without it, so it has to be trimmed.
    QGuiApplication::clipboard()->setText(link + QStringLiteral("\n"));
    QTest::mouseClick(page->psateUrlBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(TestWait::until([&] { return onlyTask() != nullptr; }, kWaitMs));
    const auto task = onlyTask();
    EXPECT_EQ(task->pageUrl(), link);
    // Pasting takes the link off the clipboard as well.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    ASSERT_TRUE(TestWait::until(
        [&] { return task->downloadStatus() == MediaDownloadTaskDownloading && task->downloadedSize() > 0; }, kWaitMs));
    ASSERT_NE(firstRow(), nullptr);
    EXPECT_TRUE(firstRow()->progressIndicator()->isVisible());
    // The label uses the same wording for one item as for several, and goes empty once nothing is
    // left to download.
    EXPECT_EQ(page->stateInfoLable()->text(), QStringLiteral("1 items"));
    ASSERT_TRUE(TestWait::until([&] { return page->finishedCount() == 1; }, kWaitMs));
    EXPECT_EQ(readAll(task->targetFileName()), media);
    EXPECT_EQ(page->stateInfoLable()->text(), QString());
}
