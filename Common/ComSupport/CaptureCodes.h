#pragma once

// Numeric codes shared by the capture libraries: FourCC codes, qualities, stream kinds, control
// codes and callback messages.

#include <cstdint>

// Four bytes in memory order read as a little-endian 32-bit value: "mice" is 0x6563696D. Compared
// as numbers, so "yuv2" and "YUV2" are different codes.
constexpr uint32_t MakeFourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
static_assert(MakeFourCC("mice") == 0x6563696Du);

namespace FourCC {
// event streams
inline constexpr uint32_t Mouse = MakeFourCC("mice");
inline constexpr uint32_t Keyboard = MakeFourCC("keyb");
inline constexpr uint32_t Marker = MakeFourCC("mark");
// video codecs
inline constexpr uint32_t C264 = MakeFourCC("C264"); // software H.264
inline constexpr uint32_t VTHW = MakeFourCC("VTHW"); // platform hardware H.264
inline constexpr uint32_t VT64 = MakeFourCC("VT64");
inline constexpr uint32_t CVTB = MakeFourCC("CVTB"); // hardware with fallback, encoded as "VTHW"
inline constexpr uint32_t HWEC = MakeFourCC("HWEC"); // request for a hardware encoder, recorded as "C264"
inline constexpr uint32_t E264 = MakeFourCC("E264");
inline constexpr uint32_t I264 = MakeFourCC("I264");
inline constexpr uint32_t N264 = MakeFourCC("N264");
inline constexpr uint32_t AAVC = MakeFourCC("AAVC");
inline constexpr uint32_t CAMF = MakeFourCC("CAMF");
inline constexpr uint32_t IXBX = MakeFourCC("IXBX");
inline constexpr uint32_t MJPG = MakeFourCC("MJPG"); // camera JPEG frames passed through
inline constexpr uint32_t FJPG = MakeFourCC("FJPG"); // JPEG made from RGB frames
inline constexpr uint32_t UREG = MakeFourCC("UREG"); // frames written unencoded from a push source
// pixel formats
inline constexpr uint32_t YV12 = MakeFourCC("YV12");
inline constexpr uint32_t YUV2 = MakeFourCC("YUV2");
inline constexpr uint32_t yuv2 = MakeFourCC("yuv2");
inline constexpr uint32_t YUY2 = MakeFourCC("YUY2");
inline constexpr uint32_t UYVY = MakeFourCC("UYVY");
inline constexpr uint32_t NV12 = MakeFourCC("NV12");
inline constexpr uint32_t ARGB = MakeFourCC("ARGB");
inline constexpr uint32_t RGBA = MakeFourCC("RGBA");
inline constexpr uint32_t ABGR = MakeFourCC("ABGR");
inline constexpr uint32_t RGB = MakeFourCC("RGB ");
inline constexpr uint32_t RB10 = MakeFourCC("RB10"); // 10-bit packed RGB
inline constexpr uint32_t H264 = MakeFourCC("H264"); // camera H.264 frames
// audio codecs
inline constexpr uint32_t PCM = MakeFourCC("PCM ");
inline constexpr uint32_t AAC = MakeFourCC("AAC ");
inline constexpr uint32_t MP3 = MakeFourCC("MP3 ");
// output formats
inline constexpr uint32_t CMP4 = MakeFourCC("CMP4"); // MP4; MP3 output is FourCC::MP3
} // namespace FourCC

// Media kinds of MEDIA_FRAME, StreamInfo and the encode type of _StreamEncodeSetting.
enum : uint32_t {
    MEDIA_KIND_EVENT = 0,
    MEDIA_KIND_VIDEO = 2,
    MEDIA_KIND_AUDIO = 3,
};

// Frame forms of a video MEDIA_FRAME (field at byte 8).
enum : uint32_t {
    FRAME_FORM_RGB = 0,          // RGB with a bitmap header
    FRAME_FORM_YUV = 1,          // planar or packed YUV
    FRAME_FORM_ENCODED = 2,      // encoded data
    FRAME_FORM_PIXEL_BUFFER = 3, // a platform pixel-buffer reference, or H.264 data from a camera
    FRAME_FORM_MJPEG = 4,        // MJPEG data from a camera
};

// YUV layouts of a frame of form 1 (field at byte 16); camera layouts add their own.
enum : uint32_t {
    YUV_LAYOUT_YV12 = 2,
    YUV_LAYOUT_NV12 = 3,
};

// The duration that marks a flush on input to an encoder.
inline constexpr int32_t kEncoderFlushDuration = -101;

enum CaptureQuality : int32_t {
    CaptureQualityNormal = 0,
    CaptureQualityLower = 1,  // bit rate divided by 1.5, JPEG quality halved
    CaptureQualityHigher = 2, // bit rate times 1.5, JPEG quality 95
};
static_assert(sizeof(CaptureQuality) == 4);

// Source kinds (property 0), also the record type of video and cursor streams.
enum VAVScreenRecordingStreamType : int32_t {
    VAVStreamTypeNone = 0,
    VAVStreamTypeScreen = 1,
    VAVStreamTypeVideo = 2, // pixel format known only after the first frame
    VAVStreamTypeKeyboard = 6,
    VAVStreamTypeCamera = 7,
    VAVStreamTypeMarker = 8,
};
static_assert(sizeof(VAVScreenRecordingStreamType) == 4);

enum CaptureStreamPropertyEnum : int32_t {
    CaptureStreamPropertySourceKind = 0,
};
static_assert(sizeof(CaptureStreamPropertyEnum) == 4);

// Codes of ICaptureStreamControl::Control (code, value). Receivers answer 0 for codes they do not
// handle.
enum : int {
    CAPTURE_CONTROL_STOP = 1,                // none: stop producing, release what is held
    CAPTURE_CONTROL_CROP_RECT = 0x10002,     // tagRECT*: crop rectangle in source coordinates
    CAPTURE_CONTROL_REINIT = 0x10005,        // none: re-initialise the source
    CAPTURE_CONTROL_OUTPUT_FOURCC = 0x10006, // uint32_t*: "YV12" or "YUV2"
    CAPTURE_CONTROL_FRAME_RATE = 0x10007,    // double*
    CAPTURE_CONTROL_ON_DEMAND = 0x10009,     // one byte: frames on demand (1) or latest frame (0)
    CAPTURE_CONTROL_PUSH_SETTING = 0x1000A,  // the setting's crop rectangle, for a "UREG" push source
    CAPTURE_CONTROL_DISPLAY_INDEX = 0x1000B, // int32_t*
    CAPTURE_CONTROL_SCALE_FACTOR = 0x1000C,  // float*
};

// The engine's callback message: elapsed recording time in milliseconds (0 when a stage starts).
inline constexpr long CAPTURE_CALLBACK_ELAPSED = 0x11000;

// The engine's callback: (user pointer, code, value).
typedef int (*CaptureCallback)(void* user, long code, long value);
