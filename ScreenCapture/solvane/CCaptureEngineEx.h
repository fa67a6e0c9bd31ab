#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CCritical.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureEngineEx.h"
#include "ComSupport/ICaptureMultiplexer.h"
#include "ComSupport/IEncodeFilter.h"
#include "ComSupport/posix_event.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

class ICaptureStreamEx;
class ICaptureStreamControl;

// The recording engine: a driver adds capture sources one by one, and for each the engine builds
// a chain of stages (colour converter, encode filter, cursor or event filter). Start creates the
// file multiplexer of libbraidel through the component runtime (libtessel, loaded from this
// library's own folder), gives every filter its elementary stream, links the cursor filter between
// the first video source and its encoder, and runs the engine thread, which starts the filters and
// hands their messages to the driver's callback.
//
// Threads: the driver's calls (AddCaptureStream, Start, Stop, Pause, Resume) come from one
// controlling thread. Filters post messages from their own threads (OnEncoderCallback); the
// driver's callback always runs on the engine thread, one message at a time, outside the queue's
// lock. Stop ends the engine thread before it touches the filters; destroying the engine stops it.
class CCaptureEngineEx : public scombase::CUnknown, public BaseThread, public ICaptureEngineEx {
public:
    DECLARE_IUNKNOWN

    static constexpr int32_t kMaxFilters = 256;
    static constexpr std::size_t kMaxPathCharacters = 1023;
    // How long the engine waits for a camera's first frame before it starts the filters.
    static constexpr int kCameraWaitMs = 1000;

    explicit CCaptureEngineEx(IUnknown* outer = nullptr);

    // The template's creation function: a new engine with one reference, result 0.
    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

    // ICaptureEngineEx, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    HRESULT Init() override;
    // 0x80000008 while recording, without a multiplexer or output format set up, when a filter's Init fails, a
    // stream cannot be made or the file cannot be opened; the streams added are then closed and
    // released (the driver adds them again). Else 0, with the engine thread running.
    HRESULT Start() override;
    // 0, or 0x80000008 when the multiplexer could not complete the file. A second call finds
    // nothing to stop and answers 0.
    HRESULT Stop() override;
    // Builds one chain: 0, or 0x80000008 (nothing added) for a null or unusable source, an unknown
    // encode type or event FourCC, or a 257th stream.
    HRESULT AddCaptureStream(IUnknown* stream, _CaptureStreamSetting* setting) override;
    // Used only when no output format is set: kept with a reference.
    HRESULT SetCaptureMultiplexer(ICaptureMultiplexer* multiplexer) override;
    // 0; 0x80000008 (and no path) for a path beyond 1023 characters or 2047 UTF-8 bytes.
    HRESULT SetOutputFile(wchar_t* path, unsigned int outputFormat) override;
    HRESULT SetCaptureCallback(int (*callback)(void* user, long code, long value), void* user) override;
    HRESULT Pause() override;
    HRESULT Resume() override;

    // What every filter is given through SetCallback, with the engine as `user`: queues the
    // message for the engine thread; 0.
    static int OnEncoderCallback(void* user, long code, long value);
    int DoEncoderCallback(long code, long value);

    int svc() override;

protected:
    // Stops first, so no filter calls back into a freed engine.
    ~CCaptureEngineEx() override;

private:
    IEncodeFilter* BuildEventChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting);
    IEncodeFilter* BuildAudioChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting);
    IEncodeFilter* BuildVideoChain(IUnknown* stream, ICaptureStreamEx* source, ICaptureStreamControl* control,
                                   int32_t kind, _CaptureStreamSetting& setting);
    IEncodeFilter* BuildPushChain(IUnknown* stream, ICaptureStreamEx* source, ICaptureStreamControl* control,
                                  _CaptureStreamSetting& setting);
    IEncodeFilter* BuildDirectHardwareChain(IUnknown* stream, ICaptureStreamEx* source, ICaptureStreamControl* control,
                                            _CaptureStreamSetting& setting);
    IEncodeFilter* BuildPackedHardwareChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting);
    // The multiplexer of the output file, through the component runtime; null when it cannot be had.
    ICaptureMultiplexer* CreateFileMultiplexer();
    // Connects every filter to its own stream; false when a filter or a stream fails.
    bool ConnectFilters();
    void LinkCursorFilter();
    // Closes and releases every filter and the multiplexer; the multiplexer's Close result.
    HRESULT CloseAll();
    void WaitForCameras();

    IEncodeFilter* m_filters[kMaxFilters] = {};
    int32_t m_kinds[kMaxFilters] = {};
    int32_t m_count = 0;
    std::wstring m_path;
    int (*m_callback)(void*, long, long) = nullptr;
    void* m_callbackUser = nullptr;
    uint32_t m_outputFormat = 0;
    ICaptureMultiplexer* m_multiplexer = nullptr;
    IUnknown* m_pushSource = nullptr;
    IEncodeFilter* m_videoFilter = nullptr;  // during Start only
    IEncodeFilter* m_cursorFilter = nullptr; // during Start only
    std::deque<std::pair<int32_t, int32_t>> m_messages;
    CCritical m_queueMutex;
    posix_event m_messageEvent{0, 0};
};
