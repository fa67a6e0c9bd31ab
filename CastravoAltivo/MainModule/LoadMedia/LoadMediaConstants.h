#pragma once

#include "BasicModule/Preferences/PreferencesConstants.h"

#include <QString>

// Settings keys, Info.plist keys, notification names and folder names of the media import.
inline const QString& DefaultOpenVideoPathKey = KUDKeyDefaultOpenVideoPathKey;
inline const QString& DefaultOpenDVDPathKey = KUDKeyDefaultOpenDVDPathKey;
inline const QString KUDKeyFirstHasLoadedDVDInConverter = QStringLiteral("KUDKeyFirstHasLoadedDVDInConverter");

inline const QString kInfoDVDIFOLoadURL = QStringLiteral("DVDIFOLoadURL");

// Posted with {"DVDPath": volume path} when a disc leaves its drive.
inline const QString kDvdIsOutNotification = QStringLiteral("dvdIsOut");
inline const QString kDVDPathKey = QStringLiteral("DVDPath");

// The per-user cache folder that holds repaired disc files.
inline const QString DefaultVOBRepairPath = QStringLiteral("VOBRepair");
// The cache folder of pre-converted web videos.
inline const QString kQSVTempFolder = QStringLiteral("CXQSVTMP");

// The extension lists' resource and keys.
inline const QString kMediaTypeResource = QStringLiteral("MediaType.plist");
inline const QString kVideoTypeKey = QStringLiteral("VideoTypeKey");
inline const QString kAudioTypeKey = QStringLiteral("AudioTypeKey");
