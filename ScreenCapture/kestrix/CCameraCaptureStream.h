#pragma once

#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/IVideoStreamCtrl.h"
#include "kestrix/CCSContext.h"
#include "kestrix/CCaptureStreamInfo.h"
#include "kestrix/CCaptureStreamState.h"
#include "kestrix/CSContext.h"
#include "kestrix/CSFormat.h"
#include "kestrix/CameraBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMyVideoOutput;

// One camera as a frame source. Frames are pulled: LockFrame hands out the newest camera frame in
// the chosen format, size and rate, which stays the stream's until UnlockFrame. The formats,
// sizes and rates offered are those the camera's modes give (IVideoStreamCtrl); property 0 is 7
// (camera); control 1 stops the camera once a held frame is given back.
//
// Threads: one controlling thread calls Init, Start, the IVideoStreamCtrl operations and Control;
// one consumer calls LockFrame and UnlockFrame; frames arrive on the session's frame thread. The
// stream lock guards the state, the format, the buffer and the held flag.
//
// The class also serves the camera provider of the capture manager (the FN_CS functions), which
// keeps the camera list: one capture session per usable camera.
class CCameraCaptureStream : public scombase::CUnknown,
                             public ICaptureStreamEx,
                             public IVideoStreamCtrl,
                             public ICaptureStreamProperty,
                             public ICaptureStreamControl,
                             public CCaptureStreamState,
                             public CCaptureStreamInfo {
public:
    DECLARE_IUNKNOWN

    CCameraCaptureStream(IUnknown* outer, int32_t index, std::shared_ptr<kestrix::CameraSession> session);
    ~CCameraCaptureStream() override;

    // IVideoStreamCtrl, ICaptureStreamEx, ICaptureStreamProperty, ICaptureStreamControl, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // Adds the frame output to the session, builds the format list and applies the default mode:
    // the first with code 0, else 4, 1, 6, else the first. 0 when already initialised; 0x80000008
    // for a camera in use elsewhere, suspended or disconnected, or without a usable mode.
    HRESULT Init() override;
    // Takes the camera's configuration lock for the run, turns on automatic white balance and
    // exposure where offered and starts the session. 0 when running already.
    HRESULT Start() override;
    // Waits for a new camera frame, up to 1.5 s, while running. 0x80000008 on time-out or when the
    // stream is not or no longer running, with *frame null.
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    // Kind 2, the FourCC of the format code, width and height; the rest of `info` is left alone.
    HRESULT GetStreamInfo(StreamInfo* info) override;

    // On entry *count is the capacity of the arrays, zeroed up to it; on return the number
    // written.
    HRESULT GetFormatList(int* formats, int* count) override;
    HRESULT GetFormat(int* format) override;
    HRESULT SetFormat(int format) override;
    HRESULT GetSizeList(int* widths, int* heights, int* count) override;
    HRESULT GetSize(int* width, int* height) override;
    HRESULT SetSize(int width, int height) override;
    HRESULT GetFramerateList(float* rates, int* count) override;
    HRESULT GetFramerate(float* rate) override;
    // The first mode of the current format and size within 0.5 frames a second of `rate`.
    HRESULT SetFramerate(float rate) override;

    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;
    HRESULT Control(int code, void* value) override;

    // The camera provider. Refresh rebuilds the list from the backend's devices, leaving out those
    // in use elsewhere, suspended, disconnected or refused by a session (0x80000008 when the
    // machine gives no device list). Create hands out a new stream for camera `index` with one
    // reference. SetCallback stores the callback and starts the device observer once; Clear stops
    // the observer and drops the list.
    static int FN_CSRefresh();
    static int FN_CSGetCount();
    static int FN_CSGetCI(int index, Capture_Info* info);
    static int FN_CSCreate(int index, IUnknown** out);
    static int FN_CSSetCallback(void* parameter, CaptureDeviceCallback callback);
    static int FN_CSClear();

    // For the device observer: the lock that guards the list and the callback in force, and
    // whether a camera is in the list (takes that lock).
    static std::mutex& ListLock();
    static bool IsListedCamera(const std::string& uniqueID);

private:
    // Each of these expects the stream lock held.
    HRESULT buildFormatList(std::vector<CSFormat>* list);
    HRESULT applyFormat(const CSFormat& format);
    bool readBackFormat(CSFormat* format);
    bool deviceUsable(const std::shared_ptr<kestrix::CameraDevice>& device);
    // Applies the first mode `match` accepts and makes it current; 0x80000008 when there is none.
    // Takes the lock.
    template <class Match> HRESULT applyFirst(Match match);
    // Offers the modes in list order to `add` (entry, count written so far), which writes one and
    // answers true, until *count are written; *count becomes the number written. Takes the lock.
    template <class Add> void collect(int* count, Add add);
    // 0x80000005 unless `given`; else runs `read` under the lock and answers 0.
    template <class Read> HRESULT readCurrent(bool given, Read read);
    // Sets the state to 0 and waits until no consumer holds a frame; returns with the lock released.
    void stopAndWaitForFrame();

    std::shared_ptr<kestrix::CameraSession> m_session;
    std::unique_ptr<CMyVideoOutput> m_output;
    CSFormat m_format;
    std::vector<CSFormat> m_formats;
    std::vector<uint8_t> m_buffer;
    int32_t m_bufferSize = 0;
    MEDIA_FRAME m_frame{};
    bool m_configurationLocked = false;
};
