/*
 * Exercises the media options dialog mostly without an engine: hand-built analysis results go in,
 * and the choices are read back from its tables and getters. The static helpers are called on bare
 * results, while a shown dialog needs loadWindow, then setSnifferResult, then showResult. The
 * cache test writes entries to disk and lets a dialog fall back on one. The last test runs a real
 * process through the downloading list and follows it by its pid. User defaults, the resources
 * variable and the dispatcher factory are shared process state, so a test sets those it depends
 * on.
 */
#include "MainModule/Download/Downloading/MediaOptionsWndCtrl.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/Common/CommonConstants.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

using namespace DrayfenConstants;

namespace {

// Gives each line count an mp4 candidate of line * 10000 bytes, so 720 becomes 7,200,000. A
// positive line count therefore has a size, which keeps the engine's estimate out of the tests
// that do not zero it.
QVMediaSniffingResult result(const QList<int32_t>& lines, int64_t duration = 200, const QStringList& subtitles = {})
{
    QVMediaSniffingResult r;
    r.setMediaTitle(QStringLiteral("Loopback clip"));
    r.setDuration(duration);
    QList<QVMediaSniffingCandidate> candidates;
    for (const int32_t line : lines) {
        candidates.append(QVMediaSniffingCandidate(
            line, QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4")), int64_t(line) * 10000));
    }
    r.setCandidateMedias(candidates);
    r.setCandidateSubtitles(subtitles);
    return r;
}

// A dialog shown with `r` as its analysis result, without an engine.
std::unique_ptr<MediaOptionsWndCtrl> dialogWith(const QVMediaSniffingResult& r)
{
    auto dialog = std::make_unique<MediaOptionsWndCtrl>(nullptr);
    dialog->loadWindow(QStringLiteral("http://127.0.0.1:9/page"), QString());
    // The result has to be stored first: showResult takes no argument and fills the tables from
    // what the dialog already holds.
    dialog->setSnifferResult(r);
    dialog->showResult();
    return dialog;
}

} // namespace

TEST(MediaOptionsWndCtrl, ResolutionsPreselectionAndAudioSize)
{
    struct Case {
        QList<int32_t> lines;
        QStringList rows;
        int64_t preselected;
    };
    // Rows come out from high to low whatever the input order. 144 and 200 are dropped while 360
    // stays, so the lower limit lies between them. The preselected index is that of 720, here 1,
    // and falls back to 0 when 720 is absent, even for an empty list.
    const Case cases[] = {
        {{1080, 720, 480, 360, 144}, {"1080", "720", "480", "360"}, 1},
        {{360, 1080}, {"1080", "360"}, 0},
        {{144, 200}, {}, 0},
    };
    for (const Case& c : cases) {
        QVMediaSniffingResult r = result(c.lines);
        // Sorting takes a named result because it may write estimated sizes back into it, as the
        // unsized case below shows.
        const QStringList rows = MediaOptionsWndCtrl::sortResolutionArray(r);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(MediaOptionsWndCtrl::select720PResolution(rows), c.preselected);
    }
    // Without a size and without a duration a candidate is left out; with a duration it gets the
    // engine's estimate.
    QVMediaSniffingResult unsized = result({720}, 0);
    unsized.candidateMedias()[0].setFileSize(0);
    EXPECT_TRUE(MediaOptionsWndCtrl::sortResolutionArray(unsized).isEmpty());
    // The candidate still has size 0, so the 60 seconds alone bring the row back, and the estimate
    // ends up in the caller's own object.
    unsized.setDuration(60);
    EXPECT_EQ(MediaOptionsWndCtrl::sortResolutionArray(unsized), QStringList{QStringLiteral("720")});
    EXPECT_EQ(unsized.candidateMedias()[0].fileSize(), Drayfen().filesizeofResolution(720, 60));

    // Kilobits count as 1024 here: 320 * 1024 / 8 * 200 is 8,192,000 bytes, and dividing by 1024
    // twice gives 7.8125. With 1000 the text would be 7.6MB.
    EXPECT_EQ(MediaOptionsWndCtrl::audioSizeText(QStringLiteral("320"), 200), QStringLiteral("7.8MB"));
    EXPECT_EQ(MediaOptionsWndCtrl::formatName(QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4"))),
              QStringLiteral("mp4"));
    EXPECT_EQ(MediaOptionsWndCtrl::containerDisplayName(
                  QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4v"))),
              QStringLiteral("MP4"));
}

TEST(MediaOptionsWndCtrl, ChoicesReadBackThroughTheGetters)
{
    auto dialog =
        dialogWith(result({1080, 720, 480}, 200, {QStringLiteral("en"), QStringLiteral("zz"), QStringLiteral("fr")}));
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Loopback clip"));
    EXPECT_EQ(dialog->videoTable()->rowCount(), 3);
    EXPECT_EQ(dialog->videoTable()->item(1, 2)->text(), QStringLiteral("720P"));
    EXPECT_EQ(dialog->audioTable()->item(0, 3)->text(), QStringLiteral("7.8MB"));
    // Nothing has been clicked yet, so 720 comes from the preselection, row 1 of 1080, 720, 480.
    EXPECT_EQ(dialog->getVideoResolution(), 720);
    EXPECT_EQ(dialog->getVideoFormat(), QStringLiteral("mp4"));

    // A code without a name in the locale gets no item; the next item still gives its own code.
    const auto items = dialog->languageButton()->itemArray();
    ASSERT_EQ(items.size(), 2);
    // The tag is the index in the list of codes, not the position in the menu. "fr" is second in
    // the menu but has index 2 among en, zz, fr; going by position would give "zz".
    EXPECT_EQ(items.at(1)->tag(), 2);
    dialog->languageButton()->setTitle(items.at(1)->title());
    EXPECT_EQ(dialog->getSubtitleCode(), QStringLiteral("fr"));
    dialog->subtitleCheck()->setState(0);
    EXPECT_EQ(dialog->getSubtitleCode(), QStringLiteral("none"));

    // The audio row and the video rows are one choice.
    dialog->selectAudioRow(0);
    // -1 marks an audio choice; the format getter then answers for the audio row although its name
    // speaks of video.
    EXPECT_EQ(dialog->getVideoResolution(), -1);
    EXPECT_EQ(dialog->getVideoFormat(), QStringLiteral("mp3"));
    EXPECT_EQ(dialog->videoTable()->item(1, 0)->checkState(), Qt::Unchecked);
    dialog->selectVideoRow(0);
    EXPECT_EQ(dialog->getVideoResolution(), 1080);
    EXPECT_EQ(dialog->audioTable()->item(0, 0)->checkState(), Qt::Unchecked);

    // Defaults are stored only with the box on.
    UserDefaults::standard().setBool(false, kUDKeyYouTubeAutoDownloadMode);
    dialog->defaultCheck()->setState(1);
    dialog->clickDownload();
    EXPECT_TRUE(dialog->isWinClose());
    // Row 0 and the cleared subtitle box are what is stored. The stored forms differ from the
    // getters: "1080P" against 1080, and "None" against "none".
    EXPECT_EQ(UserDefaults::standard().stringForKey(KUDKeyDesiredVideoResolution), QStringLiteral("1080P"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(kDefaultSubtitleLanguageCode), QStringLiteral("None"));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kUDKeyYouTubeAutoDownloadMode));
}

TEST(MediaOptionsWndCtrl, CacheIsPrivatePlainAndNeverRewritten)
{
    const QString url = QStringLiteral("http://127.0.0.1:9/cached");
    const QString path = MediaOptionsWndCtrl::videoInfosPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), AppPaths::cacheDir());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(AppPaths::cacheDir()).constData(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits; 0700 leaves
    // group and others without access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QVMediaSniffingResult first = result({720});
    EXPECT_TRUE(MediaOptionsWndCtrl::saveMediaInfo(url, first));
    // A different resolution is offered on purpose: if the second save replaced the entry, the
    // next read would return 1080 instead of 720.
    EXPECT_FALSE(MediaOptionsWndCtrl::saveMediaInfo(url, result({1080})));
    EXPECT_EQ(MediaOptionsWndCtrl::readMediaInfo(url), first);
    // Plain values, no archive.
    const QVariant stored = PropertyList::readFile(path).toMap().value(url);
    EXPECT_EQ(stored.typeId(), QMetaType::QVariantMap);
    EXPECT_EQ(QVMediaSniffingResult::fromVariantMap(stored.toMap()), first);

    // A bad entry counts as none.
    QVariantMap entries = PropertyList::readFile(path).toMap();
    entries.insert(QStringLiteral("http://127.0.0.1:9/bad"), QByteArray("not a result"));
    QVariantMap broken = first.toVariantMap();
    // firstKey takes whichever key sorts first, so no field is named here. The rest of the entry
    // stays intact, which shows that one value of the wrong type is enough to reject it.
    broken.insert(broken.firstKey(), QStringLiteral("wrong type"));
    entries.insert(QStringLiteral("http://127.0.0.1:9/broken"), broken);
    ASSERT_TRUE(PropertyList::writeFile(path, entries));
    EXPECT_FALSE(MediaOptionsWndCtrl::readMediaInfo(QStringLiteral("http://127.0.0.1:9/bad")));
    EXPECT_FALSE(MediaOptionsWndCtrl::readMediaInfo(QStringLiteral("http://127.0.0.1:9/broken")));

    // An engine completion without a result shows the cached one.
    MediaOptionsWndCtrl dialog(nullptr);
    dialog.loadWindow(url, QString());
    dialog.mediaDownloadSniffingDidCompleted(nullptr);
    // The single row is the cached 720 candidate. Polling allows for a table that is filled after
    // the call has returned.
    ASSERT_TRUE(TestWait::until([&] { return dialog.videoTable()->rowCount() == 1; }, 5000));
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("Loopback clip"));
}

TEST(MediaOptionsWndCtrl, ClosingTheDialogEndsItsAnalysis)
{
    // The video site is this host, so the list asks the dialog; the tool hangs in its analysis.
    const QString folder = TestHome::path() + QStringLiteral("/resources-options");
    QDir().mkpath(folder);
    // Starts from the real Info.plist and swaps just the host name, so other values read from the
    // copy stay as they are.
    QVariantMap values = PropertyList::readFile(AppPaths::resourcesDir() + QStringLiteral("/Info.plist")).toMap();
    values.insert(kInfoPlistYouTubeHostName, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/Info.plist"), values));
    const QByteArray saved = qgetenv("CASTRAVO_RESOURCES");
    qputenv("CASTRAVO_RESOURCES", folder.toUtf8());
    // The getters test above switches this setting on through clickDownload, so it is set here
    // instead of assumed.
    UserDefaults::standard().setBool(false, kUDKeyYouTubeAutoDownloadMode);
    UserDefaults::standard().setBool(false, QStringLiteral("values.DownAndConvertOneMode"));

    const QString pidFile = TestHome::path() + QStringLiteral("/options-tool.pid");
    const QString tool = TestHome::path() + QStringLiteral("/options-tool");
    // The shell writes its own pid and then exec turns that same process into sleep. The pid in
    // the file is thus the one of the hanging tool, with no child left behind it.
    TestHome::writeFile(tool, "#!/bin/bash\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    DownloadingViewCtr::setDispatcherFactory([tool](const QVariantMap&) {
        return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
            {{kPrefNimbrel, tool}, {kPrefFFmpeg, QStringLiteral("/usr/bin/ffmpeg")}});
    });
    DownloadingViewCtr list;
    // Clears tasks stored earlier, so that the count of 0 at the end speaks for this link alone.
    list.mediaDownloadDispatcher()->removeTasks();
    list.updateUi();

    bool closed = false;
    // Registered before the link is added, since that call runs the dialog and returns after it
    // has closed. Waiting for the pid file makes sure the tool is running when the dialog goes.
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& dialog) {
        closed = TestWait::until([&] { return QFileInfo::exists(pidFile); }, 20000);
        dialog.close();
    });
    const auto task = list.addMediaDownloadTask(QStringLiteral("http://127.0.0.1:9/video"), {}, true);
    // Variable and factory are put back before the checks, as a failed ASSERT returns from the
    // test at once.
    qputenv("CASTRAVO_RESOURCES", saved);
    DownloadingViewCtr::setDispatcherFactory({});
    list.mediaDownloadDispatcher()->removeTasks();

    EXPECT_TRUE(closed);
    EXPECT_EQ(task, nullptr);
    EXPECT_EQ(list.tasksCount(), 0);
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t toolPid = pid_t(pid.readAll().trimmed().toInt());
    // toInt gives 0 for unreadable text, and kill with pid 0 addresses the caller's own process
    // group, which would make the probe below meaningless.
    ASSERT_GT(toolPid, 0);
    // Signal 0 delivers nothing and just asks whether the process exists. An ended process still
    // exists until its parent has reaped it, hence the polling; 10 seconds is well short of the
    // tool's own 60.
    EXPECT_TRUE(TestWait::until([&] { return ::kill(toolPid, 0) != 0; }, 10000));
}
