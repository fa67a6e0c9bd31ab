#pragma once

#include <QString>

class FormatItem;

// Answers the format selector, the settings window and the download page read from a catalogue
// format. GUI thread (the texts are translated).
namespace FormatItemFormatSelector {

inline constexpr int kDeviceCategoryID = 1;
inline constexpr int kWebCategoryID = 5;
inline constexpr int kVideoCategoryID = 7;
inline constexpr int kAudioCategoryID = 8;
inline constexpr int kRecentlyCategoryID = -1;

// True when the format has no video.
bool hasDisableVideo(const FormatItem& item);
// "Mono", "Stereo", "5.1 Surround" for 1, 2 and 6 channels, "Unknow" otherwise.
QString defaultChannel(const FormatItem& item);
// The default audio bit rate, kbps.
int defaultBitRate(const FormatItem& item);
bool isSameAsSource(const FormatItem& item);
bool isLossless(const FormatItem& item);
bool isOpen4K(const FormatItem& item);
// True when the format's default video encoder is one its catalogue marks as a legal risk.
bool exitLegalRisk(const FormatItem& item);
// The name used in row titles and output names: by sub-category for the web, video and audio tabs.
QString displayName(const FormatItem& item);

} // namespace FormatItemFormatSelector
