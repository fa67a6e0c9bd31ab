#pragma once

#include <QString>

// Keys of the application's Info.plist (a resource, read through InfoPlist). The links that point
// at the maker's sites are settings in that file, never texts in code.
inline const QString kInfoPlistPID = QStringLiteral("PID");
inline const QString kInfoPlistLogName = QStringLiteral("LogName");
// The remote feature switches: web addresses judged by where they redirect. The shipped file
// carries neither, so a default start asks no server.
inline const QString kInfoPlistRiskState = QStringLiteral("RiskState");
inline const QString kInfoPlistAvoidPatentRiskURL = QStringLiteral("AvoidPatentRiskURL");
// The host a patent-risk switch address redirects to when the switch is on.
inline const QString kInfoPlistSwitchMarkerHost = QStringLiteral("SwitchMarkerHost");
// Seconds a switch request may take; when missing, 30 for the download switch and 20 for the others.
inline const QString kInfoPlistSwitchRequestTimeout = QStringLiteral("SwitchRequestTimeout");
// The usage statistics: the tracker's property id and the service's https address (scheme and
// host); empty in the shipped file, so nothing is sent until both are set.
inline const QString kInfoPlistGAPropertyID = QStringLiteral("GAPropertyID");
inline const QString kInfoPlistGAHost = QStringLiteral("GAHost");
inline const QString kInfoPlistDisableUpdate = QStringLiteral("DisableUpdate");
inline const QString kInfoPlistHomePageURL = QStringLiteral("HomePageURL");
inline const QString kInfoPlistProductPageURL = QStringLiteral("ProductPageURL");
inline const QString kInfoPlistCustomerServiceURL = QStringLiteral("CustomerServiceURL");
inline const QString kInfoPlistSupportURL = QStringLiteral("SupportURL");
inline const QString kInfoPlistUnConnectFAQURL = QStringLiteral("UnConnectFAQURL");
inline const QString kInfoPlistVlcPlayerSupportURL = QStringLiteral("VlcPlayerSupportURL");
inline const QString kInfoPlistProresCodecSupportURL = QStringLiteral("ProresCodecSupportURL");
inline const QString kInfoPlistAvidCodecSupportURL = QStringLiteral("AvidCodecSupportURL");
inline const QString kInfoPlistDVDIFOLoadURL = QStringLiteral("DVDIFOLoadURL");
inline const QString kInfoPlistHelpOnlineURL = QStringLiteral("HelpOnlineURL");
inline const QString kInfoPlistTurboHelperURL = QStringLiteral("TurboHelperURL");
inline const QString kInfoPlistSurveyURL = QStringLiteral("SurveyURL");
inline const QString kInfoPlistNewFeatureRequestURL = QStringLiteral("NewFeatureRequestURL");
// The update feed: an https address answering {"version": "x.y.z"}; empty, no check is made.
inline const QString kInfoPlistUpdateFeedURL = QStringLiteral("UpdateFeedURL");
inline const QString kInfoPlistCopyright = QStringLiteral("NSHumanReadableCopyright");
inline const QString kInfoPlistBundleDisplayName = QStringLiteral("CFBundleDisplayName");
inline const QString kInfoPlistBundleName = QStringLiteral("CFBundleName");
inline const QString kInfoPlistBundleIdentifier = QStringLiteral("CFBundleIdentifier");
inline const QString kInfoPlistShortVersionString = QStringLiteral("CFBundleShortVersionString");
inline const QString kInfoPlistBundleVersion = QStringLiteral("CFBundleVersion");
// The host names of the video site that `GolobFun::isYouTubeURL` recognises.
inline const QString kInfoPlistYouTubeHostName = QStringLiteral("YouTubeHostName");
inline const QString kInfoPlistYouTubeShortHostName = QStringLiteral("YouTubeShortHostName");

// The brand and product family words used in folder names.
inline const QString kBrandName = QStringLiteral("Ostrelle");
inline const QString kProductFamilyName = QStringLiteral("Castravo");
// The application's own folder name inside the brand's folders.
inline const QString kApplicationFolderName = QStringLiteral("CastravoAltivo");

// The log of failed downloads and its entry keys.
inline const QString kDownloadFailedLogFileName = QStringLiteral("DownloadFailedLog.plist");
inline const QString kDownloadFailedLogCoreKey = QStringLiteral("core");
inline const QString kDownloadFailedLogURLKey = QStringLiteral("FailedURL");
// At most this many failures are kept, newest last.
inline constexpr int kDownloadFailedLogCapacity = 6;

// The application's small custom settings file (one key and value each).
inline const QString kCustomPlistFileName = QStringLiteral("custom.plist");

// The environment variable that tells the application runs sandboxed.
inline const QString kSandboxContainerVariable = QStringLiteral("APP_SANDBOX_CONTAINER_ID");
