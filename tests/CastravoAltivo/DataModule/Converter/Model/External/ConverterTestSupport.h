#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class EncFormatMgr;
class IM_MediaItem;
struct ProgramInfo;

// What the item-logic tests share: the shipped catalogue and items of its formats.
namespace ConverterTestSupport {

inline constexpr int32_t kHTCViveFormatId = 0;
inline constexpr int32_t kOculusRiftFormatId = 1;
inline constexpr int32_t kMP4FormatId = 47;
inline constexpr int32_t kMOVFormatId = 60;
inline constexpr int32_t kMKVFormatId = 65;
inline constexpr int32_t kAVIFormatId = 71;
inline constexpr int32_t kWMVFormatId = 76;
inline constexpr int32_t kM4VFormatId = 80;
inline constexpr int32_t kDVPALFormatId = 109;
inline constexpr int32_t kMXFFormatId = 111;
inline constexpr int32_t kWAVFormatId = 212;
inline constexpr int32_t kFLACFormatId = 213;
inline constexpr int32_t kAIFFFormatId = 214;
inline constexpr int32_t kAppleTV2FormatId = 521;

// The shipped catalogue made the shared one, as the application does at start.
EncFormatMgr* formats();
// A probed-looking program: one H.264 stream (id 0) of that picture and rate, one AAC stream (id 1)
// of 48 kHz stereo; 10 s long.
std::shared_ptr<ProgramInfo> sourceProgram(int32_t width, int32_t height, double frameRate, int64_t videoBitRate,
                                           int64_t audioBitRate);
// An unprobed item whose format is `formatId`, with that format's default record.
std::shared_ptr<IM_MediaItem> itemWithFormat(int32_t formatId);
// The item of a media file's first program, with its format's default record as the queue gives
// it to a new row; null when the file cannot be probed.
std::shared_ptr<IM_MediaItem> probedWithFormat(const QString& path, int32_t formatId);

} // namespace ConverterTestSupport
