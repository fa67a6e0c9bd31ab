#pragma once

#include "DataModule/Download/View/DownloadViewConstants.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"

#include <QString>

// Texts and keys of the converting list ("TimeForScheduledTask" is kTimeForScheduledTask of the
// download model; "DeleteNotification" is the media-list tables' kDeleteNotification; the toolbox
// request and its keys are the toolbox's).
inline const QString kConvertAllFormatChangedNotification = QStringLiteral("ConvertAllFormatChanged");

// Settings the list reads.
inline const QString kApplyDeinterlaceToAllKey = QStringLiteral("ApplyDeinterlaceToAll");

// The default output format: MP4.
inline constexpr int32_t kDefaultConvertFormatID = 47;

// Output names.
inline const QString kConvertedSuffix = QStringLiteral("_converted");
inline const QString kMergeSuffix = QStringLiteral("_Merge");
// The end-of-batch sound, a resource of our own.
inline const QString kFinishedSoundFile = QStringLiteral("Finished.wav");
