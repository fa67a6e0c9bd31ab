#pragma once

// libdovetta: rewrites a DAV recording (an H.264 elementary stream behind a recorder's own header)
// as an MP4 file without re-encoding. Outside callers load the library with dlopen and look the
// exports up by name; every export has C linkage.
//
// Threading: every export runs to its end on the caller's thread and keeps no state between or
// across calls; the callback is called on that thread, before ConvertDavToMP4 returns.

#include <stdint.h>
#include <stdio.h>
#include <wchar.h>

#define DOVETTA_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Events (first argument of the callback) and their values (second argument). The third argument
// is reserved and always 0; the fourth is the caller's user pointer.
typedef void (*DavConvertCallback)(uint32_t code, uint32_t value, uint32_t reserved, void* user);

static const uint32_t DAV_EVT_START = 0xFFF00001u;    // 0: the MP4 header has been written
static const uint32_t DAV_EVT_DONE = 0xFFF00002u;     // 0: everything finished and released
static const uint32_t DAV_EVT_ERROR = 0xFFF00003u;    // one of the DAV_ERR_ values
static const uint32_t DAV_EVT_PROGRESS = 0xFFF00004u; // percent, 0 to 100

static const uint32_t DAV_ERR_OPEN_SOURCE = 0xFFF10001u;    // source not readable (or its path too long)
static const uint32_t DAV_ERR_OPEN_DEST = 0xFFF10002u;      // destination not writable, path too long, or the source
static const uint32_t DAV_ERR_INPUT = 0xFFF10003u;          // no single H.264 stream found, or no first packet
static const uint32_t DAV_ERR_CODEC_OPEN = 0xFFF10004u;     // the codec context describing the output failed
static const uint32_t DAV_ERR_OUTPUT_CONTEXT = 0xFFF10005u; // no "mp4" output context
static const uint32_t DAV_ERR_WRITE_HEADER = 0xFFF10006u;   // the MP4 header or trailer could not be written

// Converts the file at srcPath into an MP4 file at dstPath (both 4-byte wide strings; null stands
// for ""; each path's UTF-8 form, its terminating 0 included, must fit in 2047 bytes). Time stamps
// are packet index x fpsDen / fpsNum seconds; when either is not positive, the stream's own frame
// rate is used. Events in order: DAV_EVT_START, DAV_EVT_PROGRESS whenever the percent changes (the
// last is 100), DAV_EVT_DONE; or one DAV_EVT_ERROR (two when neither file opens). The callback may
// be null. Answers 1 on success, 0 on failure. The destination is created (or emptied) even when
// the conversion fails later, unless it names the source itself.
DOVETTA_EXPORT int ConvertDavToMP4(const wchar_t* srcPath, const wchar_t* dstPath, int fpsNum, int fpsDen,
                                   DavConvertCallback callback, void* user);

// Reads up to 2 MiB from the handle's position and answers the offset, relative to that position,
// of the first start code of a sequence parameter set directly followed by a picture parameter set
// and later by a slice; -1 when there is none. The handle is left after the bytes read.
DOVETTA_EXPORT int64_t FindSPSPPSStart(FILE* file);

// Writes the SPS and PPS units of an Annex B packet into out as codec extradata, each behind a
// four-byte start code, and sets outLength to the bytes written. out must hold 2 * size + 16 bytes
// (the output never needs more); nothing is written for a size below 5.
#ifdef __cplusplus
DOVETTA_EXPORT void ParseExtraData(const uint8_t* data, int size, uint8_t* out, int& outLength);
#else
DOVETTA_EXPORT void ParseExtraData(const uint8_t* data, int size, uint8_t* out, int* outLength);
#endif

#ifdef __cplusplus
}
#endif
