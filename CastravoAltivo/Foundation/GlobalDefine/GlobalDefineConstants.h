#pragma once

#include <QString>

// User-defaults keys of the GIF maker's folders (plain path texts).
inline const QString kGifPhotoExportDirectoryURL = QStringLiteral("KGifPhotoExportDirectoryURL");
inline const QString kGifPhotoImportDirectoryURL = QStringLiteral("KGifPhotoImportDirectoryURL");
