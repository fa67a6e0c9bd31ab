#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>

// The settings an add request reads.
struct DownloadingAddSettings {
    bool autoDownloadMode = false; // "YouTubeAutoDownloadMode"
    bool oneClickMode = false;     // "values.DownAndConvertOneMode"
    QString desiredDownloadFormat; // "DesiredDownloadFormat"
    QString defaultSubtitleCode;   // "DefaultSubtitleLanguageCode"
    int32_t desiredResolution = 0; // the number of "DesiredVideoResolution"

    // As stored now.
    static DownloadingAddSettings current();
};

// How the options dialog ended and what it chose.
struct DownloadingDialogAnswer {
    // 1 Download, 0 closed, any other value: the analysis failed.
    int code = 0;
    int64_t resolution = 0;
    QString format;
    QString subtitleCode;
    bool autoDownload = false;
    // The dialog holds the analysed task, which then starts.
    bool hasAnalysedTask = false;
};

// What an add request does: nothing, a new task, or the start of the dialog's analysed task; with
// the parameters handed to the engine.
struct DownloadingAddPlan {
    enum class Action { Refuse, AddTask, StartAnalysedTask };
    Action action = Action::Refuse;
    QVariantMap params;
    // Push "download-desire-resolution-4-Youtube" with `desiredResolution` first.
    bool pushDesiredResolution = false;
    int32_t desiredResolution = 0;

    // The decision. `content` is the engine's class of the link (2 a video, 16 a playlist, else
    // refused), asked only without `noPlaylist`; `isVideoSite` whether the link is of the video
    // site; `runDialog` is run only when the dialog decides.
    static DownloadingAddPlan decide(const QVariantMap& params, bool showOptions, bool noPlaylist, int32_t content,
                                     bool isVideoSite, const DownloadingAddSettings& settings,
                                     const std::function<DownloadingDialogAnswer()>& runDialog);
};
