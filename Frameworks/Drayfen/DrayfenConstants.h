#pragma once

#include <QString>

#include <cstdint>

// The keys and values the download engine exchanges with its callers, spelt as they are stored
// and passed.
namespace DrayfenConstants {

// Dispatcher creation: the two tools. Missing paths mean the links beside the executable
// ("NimbrelCmd", the download tool, and "ffmpeg").
inline const QString kPrefNimbrel = QStringLiteral("download-nimbrel");
inline const QString kPrefFFmpeg = QStringLiteral("download-ffmpeg");

// Preferences pushed with preferencesDidUpdate.
inline const QString kPrefPlaylistWinStyle = QStringLiteral("playlist-win-style");
inline const QString kPrefMaxTasks = QStringLiteral("download-max-tasks");
inline const QString kPrefDirectory = QStringLiteral("download-directory");
inline const QString kPrefDesireResolution = QStringLiteral("download-desire-resolution-4-Youtube");
inline const QString kPrefSubtitle = QStringLiteral("download-subtitle-4-Youtube");
inline const QString kPrefAutoResume = QStringLiteral("download-auto-resume");
inline const QString kPrefSpeedup = QStringLiteral("download-speedup");
// The application's bundle identifier: where the stored site accounts are found.
inline const QString kPrefClientBundleId = QStringLiteral("client-bundle-id");

// Parameters of an add request.
inline const QString kParamContents = QStringLiteral("Contents");
inline const QString kParamQuality = QStringLiteral("Quality");
inline const QString kParamFormat = QStringLiteral("Format");
inline const QString kParamSubtitleCode = QStringLiteral("SubtitleCode");
inline const QString kParamBrowser = QStringLiteral("Browser");
inline const QString kParamCookies = QStringLiteral("Cookies");
// Playlist entries of addMediaDownloadTasks.
inline const QString kEntryTitle = QStringLiteral("Title");
inline const QString kEntryDuration = QStringLiteral("Duration");
inline const QString kEntryPageUrl = QStringLiteral("PageUrl");
inline const QString kSubtitleNone = QStringLiteral("none");

// The "Contents" bits.
constexpr int32_t kContentVideo = 2;
constexpr int32_t kContentAudio = 4;
constexpr int32_t kContentSubtitle = 8;
constexpr int32_t kContentPlaylist = 16;

// expectMediaQuality when no quality was chosen.
constexpr int32_t kNoExpectMediaQuality = 4096000;

constexpr int32_t kDefaultMaxTasks = 4;
constexpr int32_t kDefaultResolution = 720;

// checkAccount answers.
constexpr int32_t kAccountAccepted = 0;
constexpr int32_t kAccountRefused = 1;
constexpr int32_t kAccountNetworkFailure = 2;
constexpr int32_t kAccountToolMissing = 3;
// Asked on the GUI thread, where the check would block the interface.
constexpr int32_t kAccountWrongThread = -1;

} // namespace DrayfenConstants
