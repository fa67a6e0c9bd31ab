/*
 * Works out what an add request does before anything is sent to the engine. The settings are read
 * into a plain struct first, and the decision then uses only its arguments, so it keeps no state
 * of its own. It goes through the playlist check, the settings that skip the dialog, the dialog's
 * answer and last the plain add, and the first one that applies returns. A plan starts as Refuse,
 * so a return that sets no action turns the link down.
 */
#include "MainModule/Download/Downloading/DownloadingAddPlan.h"

#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Drayfen/DrayfenConstants.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>

using namespace DrayfenConstants;

DownloadingAddSettings DownloadingAddSettings::current()
{
    const UserDefaults& settings = UserDefaults::standard();
    DownloadingAddSettings out;
    out.autoDownloadMode = settings.boolForKey(kUDKeyYouTubeAutoDownloadMode);
    out.oneClickMode = settings.boolForKey(kDownAndConvertOneModeKey);
    out.desiredDownloadFormat = settings.stringForKey(kUDKeyDesiredDownloadFormat);
    out.defaultSubtitleCode = settings.stringForKey(kDefaultSubtitleLanguageCode);
    // A stored "1080P" becomes 1080. Text that is no whole number once each capital P is gone
    // gives 0.
    out.desiredResolution = settings.stringForKey(KUDKeyDesiredVideoResolution).remove(QLatin1Char('P')).toInt();
    return out;
}

DownloadingAddPlan DownloadingAddPlan::decide(const QVariantMap& params, bool showOptions, bool noPlaylist,
                                              int32_t content, bool isVideoSite, const DownloadingAddSettings& settings,
                                              const std::function<DownloadingDialogAnswer()>& runDialog)
{
    DownloadingAddPlan plan;
    plan.params = params;
    QVariantMap& d = plan.params;
    if (!noPlaylist) {
        // The playlist bit is added to the contents the caller asked for: 2 becomes 18.
        if (content == kContentPlaylist) {
            d[kParamContents] = params.contains(kParamContents)
                                    ? (params.value(kParamContents).toInt() | kContentPlaylist)
                                    : kContentPlaylist;
            plan.action = Action::AddTask;
            return plan;
        }
        if (content != kContentVideo) {
            return plan;
        }
    }
    if (showOptions && isVideoSite) {
        if (settings.autoDownloadMode || settings.oneClickMode) {
            int32_t c = kContentVideo;
            if (!settings.oneClickMode) {
                c = settings.desiredDownloadFormat == QCoreApplication::translate("Localizable", "Audio")
                        ? kContentAudio
                        : kContentVideo;
                // Contents named by the caller win over the format setting, though one-click mode
                // never gets here and stays with video.
                if (params.contains(kParamContents)) {
                    c = params.value(kParamContents).toInt();
                }
            }
            // Subtitles are added only to a plain video, so contents of 18 passed in by the caller
            // keep their value.
            if (settings.autoDownloadMode && c == kContentVideo) {
                if (settings.defaultSubtitleCode == QLatin1String("None")) {
                    d[kParamSubtitleCode] = kSubtitleNone;
                } else {
                    d[kParamSubtitleCode] = settings.defaultSubtitleCode;
                    c = kContentVideo | kContentSubtitle;
                }
            }
            d[kParamContents] = c;
            plan.action = Action::AddTask;
            return plan;
        }
        // With no runner the answer is the default one, whose code 0 counts as a closed dialog.
        const DownloadingDialogAnswer answer = runDialog ? runDialog() : DownloadingDialogAnswer{};
        if (answer.code == 0) {
            return plan;
        }
        if (answer.code != 1) {
            // The analysis failed: the link goes in as it came.
            plan.action = Action::AddTask;
            return plan;
        }
        if (answer.resolution < 1) {
            d[kParamContents] = kContentAudio;
        } else {
            d[kParamQuality] = qlonglong(answer.resolution);
            d[kParamContents] = kContentVideo;
            d[kParamFormat] = answer.format;
            if (answer.autoDownload) {
                plan.pushDesiredResolution = true;
                plan.desiredResolution = settings.desiredResolution;
            }
        }
        // "none" is the dialog's word for no subtitles: it asks for none rather than for subtitles.
        if (answer.subtitleCode == kSubtitleNone) {
            d[kParamSubtitleCode] = kSubtitleNone;
        } else if (!answer.subtitleCode.isEmpty()) {
            // The contents were set just above, so the subtitle bit joins either the audio or the
            // video bit.
            d[kParamContents] = d.value(kParamContents).toInt() | kContentSubtitle;
            d[kParamSubtitleCode] = answer.subtitleCode;
        }
        plan.action = answer.hasAnalysedTask ? Action::StartAnalysedTask : Action::AddTask;
        return plan;
    }
    if (!d.contains(kParamContents)) {
        d[kParamContents] = kContentVideo;
    }
    plan.action = Action::AddTask;
    return plan;
}
