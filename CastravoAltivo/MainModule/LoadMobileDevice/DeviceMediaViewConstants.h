#pragma once

#include <QString>

// Art and sizes the device media views share.
namespace DeviceMediaViewConstants {

// The play mark over a video's picture ("MainSlice").
inline const QString kPlaySlice = QStringLiteral("Slice-picture-332_");
// The empty-state picture of both views ("illustration").
inline const QString kEmptySlice = QStringLiteral("illustration-11_");
// A row's picture while its thumbnail is missing ("illustration").
inline const QString kNoThumbnailSlice = QStringLiteral("illustration-215_");
inline const QString kIllustrationSheet = QStringLiteral("illustration");

} // namespace DeviceMediaViewConstants
