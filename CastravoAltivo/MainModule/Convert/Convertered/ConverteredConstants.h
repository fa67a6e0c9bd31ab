#pragma once

#include <QString>

// The converted list's file, in "<XDG data home>/Ostrelle/Castravo".
inline const QString kConverterFinishItemFileName = QStringLiteral("ConverterFinishItem.plist");
// Where an unreadable list file is kept aside before the next save replaces it.
inline const QString kConverterFinishItemUnreadableSuffix = QStringLiteral(".unreadable");

// Posted by the media lists to hand records to the transfer page: object the list of records
// (QList<std::shared_ptr<DownloadedItem>>), user info {"AminFrame": the fly-in start rectangle as
// "{{x, y}, {w, h}}"}.
inline const QString kAddToTransferNotification = QStringLiteral("AddToTransferNotification");
inline const QString kAminFrameKey = QStringLiteral("AminFrame");

// Usage events of the list's commands.
inline const QString kConvertedCollectCategory = QStringLiteral("Convert");
inline const QString kConvertedCollectAction = QStringLiteral("ConvertedTab");
