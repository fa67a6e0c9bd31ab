#pragma once

#include <QString>

// The GIF maker's settings keys, file names and texts, spelt as the system defines them.
namespace GifMakerConstants {

// User defaults (neither registered nor written by the application).
inline const QString kVAZIzuveDelayTime = QStringLiteral("VAZIzuveDelayTime");                     // int, ms
inline const QString kVAZIzuveKeepPhotoProportion = QStringLiteral("VAZIzuveKeepPhotoProportion"); // bool
// Info.plist: letterboxed photos on black rather than white.
inline const QString kGIFBlackBorder = QStringLiteral("GIFBlackBorder");

inline const QString kJobFileName = QStringLiteral("makegif.plist");
inline const QString kToolName = QStringLiteral("Animora");
inline const QString kThumbFolder = QStringLiteral("thumb");
inline const QString kGifNameFormat = QStringLiteral("%1.GIF"); // the bundle display name

inline constexpr int kMaxPhotoCount = 20;
inline constexpr double kVideoFrameStep = 0.25;
inline constexpr double kDefaultPhotoDelay = 0.5;

// Art.
inline const QString kBrowserCellBackground = QStringLiteral("PhotoImageBrowseerBigBG.png");
inline const QString kDeleteBadgeSlice = QStringLiteral("Slice-picture-539_");
inline const QString kLoadingSlice = QStringLiteral("animation-28_");
inline const QString kAddIconSlice = QStringLiteral("Slice-picture-72_");

// Texts (keys of the localisation table).
inline constexpr const char* kTitle = "GIF Maker";
inline constexpr const char* kVideoTab = "Video to GIF";
inline constexpr const char* kPhotosTab = "Photos to GIF";
inline constexpr const char* kAdd = "Add";
inline constexpr const char* kCreateGif = "Create GIF";
inline constexpr const char* kLoading = "Loading...";
inline constexpr const char* kCreatingProgress = "Creating GIF %d%% ...";
inline constexpr const char* kCreateFailed = "Create Failed.";
inline constexpr const char* kOperationCompleted = "Operation completed!";
inline constexpr const char* kCloseRefused = "Transferring GIF images to device, please wait...";
inline constexpr const char* kOK = "OK";
inline constexpr const char* kPhotoTip = "Add JPG, PNG, JPEG, BMP files to start making GIFs.";
inline constexpr const char* kPhotoLimitTip = "To ensure the quality of GIF images, 20 photos can be added at most.";
inline constexpr const char* kVideoTip = "Add video to start making GIFs.";
inline constexpr const char* kVideoLoadError = "Loading video error.";
inline constexpr const char* kStartTime = "Start Time:";
inline constexpr const char* kDuration = "Duration:";
inline constexpr const char* kSize = "Size:";

// Log lines.
inline constexpr const char* kLogWriteJobFailed = "write makegif.plist failed.";
inline constexpr const char* kLogGenerateFailed = "Generator Gif failed.";

} // namespace GifMakerConstants
