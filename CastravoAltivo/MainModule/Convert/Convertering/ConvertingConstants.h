#pragma once

#include "DataModule/Download/View/DownloadViewConstants.h"

#include <QString>

// Texts and keys of the converting list ("TimeForScheduledTask" is kTimeForScheduledTask of the
// download model; "DeleteNotification" is the media-list tables' kDeleteNotification).
inline const QString kConvertAllFormatChangedNotification = QStringLiteral("ConvertAllFormatChanged");
inline const QString kToolBoxSwitchViewNotification = QStringLiteral("ToolBoxSwitchViewNotification");
inline const QString kToolBoxItemTypeKey = QStringLiteral("toolbar item type");
inline const QString kToolBoxMediaItemKey = QStringLiteral("media item");
inline const QString kToolBoxOriginImageKey = QStringLiteral("origin image");
inline const QString kToolBoxSyncKey = QStringLiteral("sync");

// Settings the list reads.
inline const QString kApplyDeinterlaceToAllKey = QStringLiteral("ApplyDeinterlaceToAll");

// The default output format: MP4.
inline constexpr int32_t kDefaultConvertFormatID = 47;

// Output names.
inline const QString kConvertedSuffix = QStringLiteral("_converted");
inline const QString kMergeSuffix = QStringLiteral("_Merge");
// The end-of-batch sound, a resource of our own.
inline const QString kFinishedSoundFile = QStringLiteral("Finished.wav");
