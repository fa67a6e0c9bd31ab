/*
 * Gives code that reads or writes settings one shared name for each stored key, and one for the
 * notification sent after OK. It holds names only, with no types or default values. The quoted
 * text is what identifies an entry, so renaming a constant changes nothing stored, while editing
 * its text leaves earlier values under a key that is no longer read. As inline variables the
 * constants are one object each across all source files that include them, and QStringLiteral
 * builds their character data at compile time.
 */
#pragma once

#include <QString>

// The settings keys with registered defaults, and the stored keys around them.
inline const QString KUDKeyGeneralAlertSound = QStringLiteral("GeneralAlertSound");
// The key is spelled Updata; any other spelling names a different entry, and a choice stored under
// this one would no longer be found.
inline const QString KUDKeyGeneralCheckForUpdata = QStringLiteral("GeneralCheckForUpdata");
inline const QString KUDKeyGeneralSilentPlayMode = QStringLiteral("GeneralSilentPlayMode");
inline const QString KUDKeyConvertSameAsSource = QStringLiteral("ConvertSameAsSource");
inline const QString KUDKeyConvertAddFilesToiTunes = QStringLiteral("ConvertAddFilesToiTunes");
inline const QString KUDKeyConvertOpenChapterOfDvd = QStringLiteral("ConvertOpenChapterOfDvd");
inline const QString KUDKeyConvertKeepMediaMetadata = QStringLiteral("ConvertKeepMediaMetadata");
inline const QString KUDKeyConvertRemoveSrcFileItem = QStringLiteral("ConvertRemoveSrcFileItem");
inline const QString KUDKeyConvertExportContent = QStringLiteral("ConvertExportContent");
inline const QString KUDKeyConvertTaskNumber = QStringLiteral("ConvertTaskNumber");
// Meger is likewise part of the key and has to stay letter for letter.
inline const QString KUDKeyMegerConvertOneMode = QStringLiteral("MegerConvertOneMode");
inline const QString KUDKeySpeedUpConvert = QStringLiteral("SpeedUpConvert");
inline const QString KUDKeyShowLoadDVDPreferencesWindow = QStringLiteral("ShowLoadDVDPreferencesWindow");
inline const QString KUDKeyShowCommercialDVDWaringWindow = QStringLiteral("ShowCommercialDVDWaringWindow");
inline const QString KUDKeyDefaultOpenVideoPathKey = QStringLiteral("DefaultOpenVideoPathKey");
inline const QString KUDKeyDefaultOpenDVDPathKey = QStringLiteral("DefaultOpenDVDPathKey");
inline const QString KUDKeyTrimMergeCheckBtnState = QStringLiteral("TrimMergeCheckBtnState");
inline const QString KUDKeySubtitleDefaultEncoding = QStringLiteral("SubtitleDefaultEncoding");
inline const QString kUDKeyAlertWhenDeleteDownloading = QStringLiteral("AlertWhenDeleteDownloading");
inline const QString kUDKeyAlertWhenDeleteAllDownloading = QStringLiteral("AlertWhenDeleteAllDownloading");
inline const QString KUDKeyDesiredVideoResolution = QStringLiteral("DesiredVideoResolution");
inline const QString kDefaultSubtitleLanguageCode = QStringLiteral("DefaultSubtitleLanguageCode");
inline const QString kUDKeyYouTubeAutoDownloadMode = QStringLiteral("YouTubeAutoDownloadMode");
inline const QString kUDKeyAutoDownloadYouTubeCaptions = QStringLiteral("AutoDownloadYouTubeCaptions");
inline const QString kUDKeyAutoDownloadMergeSubtitle = QStringLiteral("AutoDownloadMergeSubtitle");
// The text starts with a small i although the constant's name has Is, so take the text, not the
// name, when looking for the entry in stored settings.
inline const QString kUDKeyIsAutoResumeTask = QStringLiteral("isAutoResumeTask");
inline const QString kUDKeyAutoDownloadSpeedup = QStringLiteral("AutoDownloadSpeedup");
// Name and text differ here: the constant says DownloadPath, the key is DownloadDirectoryPath.
// Search for both when tracing its use.
inline const QString kUDKeyDownloadPath = QStringLiteral("DownloadDirectoryPath");
inline const QString kUDKeyMaxDownlingTaskCount = QStringLiteral("MaximumDownloadingTaskCount");

// Stored, not registered.
inline const QString KUDKeyFirstOpenDay = QStringLiteral("FirstOpenDay");
inline const QString kUDKeyReplaceOldPreference = QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X");
inline const QString Selected_Path_Key = QStringLiteral("SelectedPathKey");
inline const QString kSameAsSourceID = QStringLiteral("SameAsSourceID");

// The default folders, in the order they are checked.
inline const QString kUDKeyConvertedPath = QStringLiteral("convertedPath");
inline const QString kUDKeyEditedPath = QStringLiteral("editedPath");
// Unlike the other folder keys, this one has the k prefix and the word Key in its stored text,
// which equals the constant's own name.
inline const QString kVideoCompressOutputPathKey = QStringLiteral("kVideoCompressOutputPathKey");
inline const QString SNAPFOLDERPATH = QStringLiteral("SnapFolderPath");
inline const QString kUDKeyBurnVideoExporterCustomizePath = QStringLiteral("BurnVideoExporterCustomizePath");

// Posted by the Preferences window after OK, with the window's controller as object.
inline const QString kNotificationPreferencesUpdate = QStringLiteral("Noticication-Named-Preferences-Update");
// Stored by the Download tab, not registered.
inline const QString kUDKeyDesiredDownloadFormat = QStringLiteral("DesiredDownloadFormat");
// The download page's quit confirmation; set again by the warnings reset.
inline const QString kUDKeyIsShowQuitWhenTaskRunning = QStringLiteral("isShowquitWhentaskRunning");
