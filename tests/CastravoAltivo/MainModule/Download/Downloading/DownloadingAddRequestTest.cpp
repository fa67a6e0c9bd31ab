/*
 * Tests how a request to add a download is turned into a decision, without a window, a network or
 * a real dialog. DownloadingAddPlan::decide() takes the caller's parameters, the class of the
 * link, the settings and a function that runs the dialog, and returns an action with the
 * parameters for the engine. A table of cases checks the outcome and whether the dialog was asked.
 * The last test covers the step around it: stored settings become the engine's preferences, and an
 * unusable download folder is replaced.
 */
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/Download/Downloading/DownloadingAddPlan.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "Platform/UserDefaults.h"

#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace DrayfenConstants;
using Action = DownloadingAddPlan::Action;

namespace {

// What the dialog is made to answer, and whether it was asked.
struct Dialog {
    DownloadingDialogAnswer answer;
    int runs = 0;
    // The function returned points back at this object, so the Dialog must stay in place for as
    // long as decide() may call it.
    std::function<DownloadingDialogAnswer()> runner()
    {
        return [this] {
            ++runs;
            return answer;
        };
    }
};

// A resolution above 0 stands for video and gives mp4; 0 or less stands for audio and gives mp3,
// so answered(1, -1) is an audio choice. In the table, code 1 starts the download, 0 is a closed
// dialog and -1 a failed analysis.
DownloadingDialogAnswer answered(int code, int64_t resolution = 0, const QString& subtitle = QStringLiteral("none"),
                                 bool hasTask = true)
{
    DownloadingDialogAnswer a;
    a.code = code;
    a.resolution = resolution;
    a.format = resolution > 0 ? QStringLiteral("mp4") : QStringLiteral("mp3");
    a.subtitleCode = subtitle;
    a.hasAnalysedTask = hasTask;
    return a;
}

} // namespace

// Each add request and what reaches the engine, the dialog run only where it decides.
TEST(DownloadingAddRequest, DecisionTable)
{
    DownloadingAddSettings plain;
    DownloadingAddSettings autoNone;
    autoNone.autoDownloadMode = true;
    // Written with a capital here, while the dialog answers "none". Both spellings have to reach
    // the engine as kSubtitleNone.
    autoNone.defaultSubtitleCode = QStringLiteral("None");
    DownloadingAddSettings autoFrench = autoNone;
    autoFrench.defaultSubtitleCode = QStringLiteral("fr");
    DownloadingAddSettings oneClick;
    oneClick.oneClickMode = true;
    // Asks for audio on purpose: one-click mode has to win over both this setting and the caller's
    // audio parameter.
    oneClick.desiredDownloadFormat = QStringLiteral("Audio");
    // Still carries the "None" subtitle choice from autoNone, yet the expected parameters hold no
    // subtitle entry, because an audio download leaves it out.
    DownloadingAddSettings autoAudio = autoNone;
    autoAudio.desiredDownloadFormat = QStringLiteral("Audio");

    // One request and its expected outcome. The contents values add up from parts: 2 for video, 4
    // for audio, 8 for subtitles and 16 for a playlist. A playlist wanted as audio is therefore 16
    // + 4 = 20, and a video with subtitles is 2 + 8 = 10.
    struct Case {
        const char* name;
        QVariantMap params;
        bool showOptions;
        bool noPlaylist;
        int32_t content;
        bool videoSite;
        DownloadingAddSettings settings;
        std::optional<DownloadingDialogAnswer> dialog; // asked exactly when set
        Action action;
        QVariantMap sent;
    };
    const QVariantMap audio{{kParamContents, kContentAudio}};
    // To trace one row: "dialog: subtitles" answers 480 and "de", so the plan holds contents 10,
    // quality 480, format mp4 and the code. For "dialog: audio" the resolution is -1, so contents
    // is 4 and neither quality nor format is passed.
    const Case cases[] = {
        {"playlist with audio",
         audio,
         false,
         false,
         kContentPlaylist,
         false,
         plain,
         {},
         Action::AddTask,
         {{kParamContents, 20}}},
        {"playlist bare", {}, true, false, kContentPlaylist, true, plain, {}, Action::AddTask, {{kParamContents, 16}}},
        {"refused link", {}, true, false, 0, true, plain, {}, Action::Refuse, {}},
        {"plain link", {}, false, false, kContentVideo, false, plain, {}, Action::AddTask, {{kParamContents, 2}}},
        {"plain link keeps contents", audio, true, false, kContentVideo, false, plain, {}, Action::AddTask, audio},
        {"no playlist ignores the class", {}, false, true, 0, false, plain, {}, Action::AddTask, {{kParamContents, 2}}},
        {"automatic, None",
         {},
         true,
         false,
         kContentVideo,
         true,
         autoNone,
         {},
         Action::AddTask,
         {{kParamContents, 2}, {kParamSubtitleCode, kSubtitleNone}}},
        {"automatic, a code",
         {},
         true,
         false,
         kContentVideo,
         true,
         autoFrench,
         {},
         Action::AddTask,
         {{kParamContents, 10}, {kParamSubtitleCode, QStringLiteral("fr")}}},
        {"automatic, audio wanted",
         {},
         true,
         false,
         kContentVideo,
         true,
         autoAudio,
         {},
         Action::AddTask,
         {{kParamContents, 4}}},
        {"one click forces video",
         audio,
         true,
         false,
         kContentVideo,
         true,
         oneClick,
         {},
         Action::AddTask,
         {{kParamContents, 2}}},
        {"dialog: video",
         {},
         true,
         false,
         kContentVideo,
         true,
         plain,
         answered(1, 720),
         Action::StartAnalysedTask,
         {{kParamContents, 2},
          {kParamQuality, 720},
          {kParamFormat, QStringLiteral("mp4")},
          {kParamSubtitleCode, kSubtitleNone}}},
        {"dialog: audio",
         {},
         true,
         false,
         kContentVideo,
         true,
         plain,
         answered(1, -1),
         Action::StartAnalysedTask,
         {{kParamContents, 4}, {kParamSubtitleCode, kSubtitleNone}}},
        {"dialog: subtitles",
         {},
         true,
         false,
         kContentVideo,
         true,
         plain,
         answered(1, 480, QStringLiteral("de")),
         Action::StartAnalysedTask,
         {{kParamContents, 10},
          {kParamQuality, 480},
          {kParamFormat, QStringLiteral("mp4")},
          {kParamSubtitleCode, QStringLiteral("de")}}},
        {"dialog closed", audio, true, false, kContentVideo, true, plain, answered(0), Action::Refuse, audio},
        {"dialog analysis failed", audio, true, false, kContentVideo, true, plain, answered(-1), Action::AddTask,
         audio},
    };
    for (const Case& c : cases) {
        // Puts the row's name into any failure message, as all rows share the same checks.
        SCOPED_TRACE(c.name);
        Dialog dialog;
        if (c.dialog) {
            dialog.answer = *c.dialog;
        }
        const DownloadingAddPlan plan = DownloadingAddPlan::decide(c.params, c.showOptions, c.noPlaylist, c.content,
                                                                   c.videoSite, c.settings, dialog.runner());
        // Catches both mistakes: a dialog opened where the settings already decide, and one
        // skipped where the user has to choose.
        EXPECT_EQ(dialog.runs, c.dialog ? 1 : 0);
        EXPECT_EQ(int(plan.action), int(c.action));
        // A refused request sends nothing, so its parameters are not compared.
        if (c.action != Action::Refuse) {
            EXPECT_EQ(plan.params, c.sent);
        }
    }
}

TEST(DownloadingAddRequest, DialogDefaultsPushTheDesiredResolution)
{
    DownloadingAddSettings settings;
    settings.desiredResolution = 1080;
    DownloadingDialogAnswer answer = answered(1, 1080);
    // The answer also asks for automatic downloads from now on; together with the 1080 setting
    // this must make the plan pass the resolution on to the engine.
    answer.autoDownload = true;
    const DownloadingAddPlan plan =
        DownloadingAddPlan::decide({}, true, false, kContentVideo, true, settings, [&] { return answer; });
    EXPECT_TRUE(plan.pushDesiredResolution);
    EXPECT_EQ(plan.desiredResolution, 1080);
    // The function passed to decide() reads this variable by reference, so the change reaches the
    // second call. With no analysed task there is nothing to start, and the plan falls back to
    // adding a new one.
    answer.hasAnalysedTask = false;
    EXPECT_EQ(
        int(DownloadingAddPlan::decide({}, true, false, kContentVideo, true, settings, [&] { return answer; }).action),
        int(Action::AddTask));
}

TEST(DownloadingAddRequest, SettingsMapAndReadOnlyFolderFallback)
{
    UserDefaults& settings = UserDefaults::standard();
    // Stored as text with a trailing P; the engine's map must carry the plain number 1080.
    settings.setObject(QStringLiteral("1080P"), KUDKeyDesiredVideoResolution);
    settings.setObject(6, kUDKeyMaxDownlingTaskCount);
    settings.setBool(false, kUDKeyAutoDownloadYouTubeCaptions);
    settings.setBool(true, kUDKeyIsAutoResumeTask);
    settings.setBool(true, kUDKeyAutoDownloadSpeedup);
    const QString chosen = TestHome::path() + QStringLiteral("/chosen-downloads");
    QDir().mkpath(chosen);
    CommonFunUI::setDir(chosen, kUDKeyDownloadPath);
    const QVariantMap engine = DownloadingViewCtr::enginePreferences();
    EXPECT_EQ(engine.value(kPrefDesireResolution).toInt(), 1080);
    EXPECT_EQ(engine.value(kPrefMaxTasks).toInt(), 6);
    EXPECT_EQ(engine.value(kPrefDirectory).toString(), chosen);
    EXPECT_FALSE(engine.value(kPrefSubtitle).toBool());
    EXPECT_TRUE(engine.value(kPrefAutoResume).toBool());
    EXPECT_TRUE(engine.value(kPrefSpeedup).toBool());
    // Only the presence of this entry is checked, because the test does not set its value.
    EXPECT_TRUE(engine.contains(kPrefPlaylistWinStyle));

    // A folder that cannot be written (a file in its place, a folder gone, or, for a user the
    // permissions bind, a read-only folder) is replaced by the default download folder, made when
    // missing; what stood there is left alone.
    const QString fallback = DefaultValueConfiger::defaultFolders().last().second;
    const QString notAFolder = TestHome::path() + QStringLiteral("/downloads-file");
    TestHome::writeFile(notAFolder, "kept");
    QStringList unusable{notAFolder, TestHome::path() + QStringLiteral("/downloads-gone")};
    // For the superuser the permission bits do not stop writing, so the read-only folder would
    // count as usable and the case is left out.
    if (::geteuid() != 0) {
        // Reading and entering stay allowed, so the folder looks normal until something tries to
        // create a file in it.
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        unusable << chosen;
    }
    for (const QString& folder : unusable) {
        SCOPED_TRACE(qPrintable(folder));
        settings.setObject(folder, kUDKeyDownloadPath);
        // Removed before each pass, so that finding the folder afterwards proves this check
        // created it and not the pass before.
        QDir(fallback).removeRecursively();
        DownloadingViewCtr list;
        list.checkDownloadDestPath();
        EXPECT_TRUE(QFileInfo(fallback).isDir());
        EXPECT_EQ(CommonFunUI::dirForPreferencesKey(kUDKeyDownloadPath), fallback);
    }
    // The fallback must not have replaced or emptied the file that stood in the folder's place.
    QFile kept(notAFolder);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    // Gives the write permission back, without which the folder's contents could not be changed or
    // cleared later.
    QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
