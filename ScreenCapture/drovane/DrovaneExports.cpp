/*
 * Gives the screen source and the capture stream a plain C interface. Callers hold opaque
 * pointers, the wrappers check them and forward, and two callbacks turn a void pointer back into
 * its object. The stream drives its own source through these same functions.
 */
#include "drovane/DrovaneExports.h"

#include "drovane/CAVFoundationCapture.h"
#include "drovane/CaptureSourceAVF.h"

// A null source is accepted everywhere and does nothing.
extern "C" {

CaptureSourceAVF* CreateAVFCaptureSource()
{
    return new CaptureSourceAVF();
}

int AVFCaptureInit(CaptureSourceAVF* source, int displayIndex)
{
    return source ? source->init(displayIndex) : 0;
}

void AVFCaptureUninit(CaptureSourceAVF* source)
{
    if (source) {
        source->Uninit();
    }
}

_CSCaptureFrame* LockAVFCaptureFrame(CaptureSourceAVF* source)
{
    // With a null source no lock is taken, and UnlockAVCaptureFrame releases none, so the pair
    // still matches.
    return source ? source->LockFrame() : nullptr;
}

void UnlockAVCaptureFrame(CaptureSourceAVF* source)
{
    if (source) {
        source->UnlockFrame();
    }
}

void SetAVFFrameCallback(CaptureSourceAVF* source, void* userData,
                         void (*callback)(void* userData, _CSCaptureFrame* frame))
{
    if (source) {
        // The order turns round here: user data comes first in the exported function, the callback
        // first in the method.
        source->SetFrameCallback(callback, userData);
    }
}

void SetAVCaptureCrop(CaptureSourceAVF* source, tagRECT* crop)
{
    if (source) {
        // A null crop is passed on, as SetCrop ignores it and keeps the earlier one.
        source->SetCrop(crop);
    }
}

void SetAVCaptureColor(CaptureSourceAVF* source, uint32_t* fourcc)
{
    if (source && fourcc) {
        source->SetColor(*fourcc);
    }
}

void SetAVCaptureFPS(CaptureSourceAVF* source, double* framesPerSecond)
{
    if (source && framesPerSecond) {
        source->SetFPS(*framesPerSecond);
    }
}

void SetAVCaptureScaleFactor(CaptureSourceAVF* source, float* factor)
{
    if (source && factor) {
        source->SetScaleFactor(*factor);
    }
}

void GetAVCaptureSourceSize(CaptureSourceAVF* source, int* width, int* height)
{
    if (source) {
        source->GetSourceWidth(width, height);
    }
}

void DestroyAVFCaptureSource(CaptureSourceAVF* source)
{
    if (source) {
        source->Uninit();
        delete source;
    }
}

void AVFCleanStaff(void* context)
{
    if (context) {
        // `context` must have been a CaptureSourceAVF pointer when it became void, since this cast
        // cannot adjust from another base's address.
        static_cast<CaptureSourceAVF*>(context)->DoAVFCleanStaff();
    }
}

ICaptureStream* CreateAVFCaptureStream(int value)
{
    auto* stream = new CAVFoundationCapture(value);
    // This reference is the caller's, who gives it back with Release.
    stream->NonDelegatingAddRef();
    return static_cast<ICaptureStream*>(stream);
}

void ResetSystemRecordAudioDevice() {}

void FuncAVFFrameCallback(void* stream, _CSCaptureFrame* frame)
{
    if (stream) {
        static_cast<CAVFoundationCapture*>(stream)->PushSourceFrame(frame);
    }
}
}
