#pragma once

// What libdrovane exports: the screen source's plain functions (each forwards to the
// CaptureSourceAVF method of its name), the capture stream's constructor, the frame callback the
// stream installs and the sound-device call. The first argument of the source functions is the
// source made by CreateAVFCaptureSource.

#include "ComSupport/ComTypes.h"
#include "ComSupport/tagRECT.h"
#include "drovane/_CSCaptureFrame.h"

#include <cstdint>

class CaptureSourceAVF;
class ICaptureStream;

extern "C" {

// A new source with its defaults; the caller owns it and ends it with DestroyAVFCaptureSource.
COM_EXPORT CaptureSourceAVF* CreateAVFCaptureSource();
// init: 1 running, 0 failed.
COM_EXPORT int AVFCaptureInit(CaptureSourceAVF* source, int displayIndex);
COM_EXPORT void AVFCaptureUninit(CaptureSourceAVF* source);
// The frame record with the source's mutex held (null before the first frame); always followed by
// UnlockAVCaptureFrame.
COM_EXPORT _CSCaptureFrame* LockAVFCaptureFrame(CaptureSourceAVF* source);
COM_EXPORT void UnlockAVCaptureFrame(CaptureSourceAVF* source);
COM_EXPORT void SetAVFFrameCallback(CaptureSourceAVF* source, void* userData,
                                    void (*callback)(void* userData, _CSCaptureFrame* frame));
COM_EXPORT void SetAVCaptureCrop(CaptureSourceAVF* source, tagRECT* crop);
COM_EXPORT void SetAVCaptureColor(CaptureSourceAVF* source, uint32_t* fourcc);
COM_EXPORT void SetAVCaptureFPS(CaptureSourceAVF* source, double* framesPerSecond);
COM_EXPORT void SetAVCaptureScaleFactor(CaptureSourceAVF* source, float* factor);
COM_EXPORT void GetAVCaptureSourceSize(CaptureSourceAVF* source, int* width, int* height);
// Uninit, then the source is gone.
COM_EXPORT void DestroyAVFCaptureSource(CaptureSourceAVF* source);
// The end of a source's capture session: `context` is the source.
COM_EXPORT void AVFCleanStaff(void* context);

// A new screen capture stream (the argument is kept, not used), answered as its ICaptureStream
// holding one reference; also usable as IUnknown.
COM_EXPORT ICaptureStream* CreateAVFCaptureStream(int value);

// Returns at once: the sound servers of this system resample every stream to its device's rate
// themselves, so there is no device rate to align.
COM_EXPORT void ResetSystemRecordAudioDevice();

// The push callback of a capture stream (`stream`): hands `frame` to the stream's push handler as
// a frame of form 3 whose data field is the frame record.
COM_EXPORT void FuncAVFFrameCallback(void* stream, _CSCaptureFrame* frame);
}
