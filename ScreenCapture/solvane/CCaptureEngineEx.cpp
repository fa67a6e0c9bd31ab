/*
 * Builds one encode filter per capture source and runs the filters as a single recording.
 * AddCaptureStream works on a private copy of the settings and passes it to a Build function,
 * which prepares the source and returns a filter carrying one reference; m_filters and m_kinds
 * keep the results under the same index, up to m_count. Start then obtains a multiplexer,
 * initialises and connects the filters, opens the output and launches svc, which starts them.
 * Filter messages travel through m_messages, guarded by m_queueMutex, to the driver's callback on
 * the engine thread. CloseAll is the shared way out for Stop and for a Start that fails once
 * filters have been touched, and it empties the engine.
 */
#include "solvane/CCaptureEngineEx.h"

#include "ComSupport/CSingleLock.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComPtr.h"
#include "ComSupport/ICaptureESStream.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "ComSupport/ICaptureStreamPushFrameRegister.h"
#include "ComSupport/IESStreamPropertySetting.h"
#include "ComSupport/ILocalFileMuxerMgr.h"
#include "ComSupport/StreamInfo.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "solvane/CAudioCaptureEncoder.h"
#include "solvane/CColorConverterSourceEx.h"
#include "solvane/CCursorCapture.h"
#include "solvane/CExtraDataEncodeFilter.h"
#include "solvane/CVideoCaptureEncoder.h"
#include "solvane/FourCCFormats.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The component runtime's file, beside this library.
constexpr char kRuntimeFile[] = "libtessel.so";
// Looked up by dlsym exactly as written, so the runtime has to export the function under this
// plain, unmangled name.
constexpr char kCreateInstanceName[] = "QVCreateInstance";
// The context QVCreateInstance is called with.
constexpr uint32_t kCreateContext = 1;
// How long the engine thread waits for a message before it looks at the stop event again.
constexpr unsigned int kMessageWaitMs = 50;

using CreateInstanceFunction = HRESULT (*)(const _GUID& clsid, IUnknown* outer, uint32_t context, const _GUID& iid,
                                           void** out);

// The folder this library was loaded from, with its trailing '/'; empty when it cannot be told.
// An internal function's address names this library whatever else is loaded.
std::string ownFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ownFolder), &info) || !info.dli_fname) {
        return {};
    }
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    // Cuts after the last slash: "/opt/rec/libx.so" gives "/opt/rec/". A bare file name gives an
    // empty string, on which CreateFileMultiplexer gives up instead of letting dlopen search for
    // the runtime elsewhere.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Takes the reference that a Build function hands on. For a finished chain it ends up in m_filters
// and CloseAll releases it; a chain given up halfway must release it itself.
template <class T> T* newFilter(T* filter)
{
    filter->NonDelegatingAddRef();
    return filter;
}

bool isFourCC(uint32_t value, std::initializer_list<uint32_t> codes)
{
    for (const uint32_t code : codes) {
        if (value == code) {
            return true;
        }
    }
    return false;
}

// Control is an optional interface of a source, so a null pointer skips the request. The answer is
// dropped: callers find out what the source really delivers from GetStreamInfo.
void sendControl(ICaptureStreamControl* control, int code, void* value)
{
    if (control) {
        control->Control(code, value);
    }
}

// Whether the recording's file can be made at `path`: a regular file that may be written, or a
// new name in a folder that may be written. Asked before any filter is touched, so a Start refused
// for its path leaves the engine with its streams, ready for a better path.
bool outputCanBeMade(const std::wstring& path)
{
    const std::string utf8 = Scribbal::WideToUtf8(path.c_str());
    if (utf8.empty()) {
        return false;
    }
    struct stat info {};
    if (::stat(utf8.c_str(), &info) == 0) {
        // An existing name passes only as a writable regular file; a folder or a device is refused
        // here, before a multiplexer is asked for.
        return S_ISREG(info.st_mode) && ::access(utf8.c_str(), W_OK) == 0;
    }
    const std::size_t slash = utf8.rfind('/');
    // Three cases: "a.mp4" has no slash and gives "."; "/v/a.mp4" gives "/v"; "/a.mp4" has its
    // slash at 0, and the max keeps one character, so the folder is "/" and not an empty string.
    const std::string folder =
        slash == std::string::npos ? std::string(".") : utf8.substr(0, std::max<std::size_t>(slash, 1));
    // Creating a new entry in a folder needs both write and search permission on it, hence the two
    // flags.
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

CCaptureEngineEx::CCaptureEngineEx(IUnknown* outer) : CUnknown(outer) {}

CCaptureEngineEx::~CCaptureEngineEx()
{
    // Runs for an engine that was never started as well: CloseAll then releases the filters that
    // AddCaptureStream built and the multiplexer that was set.
    Stop();
    if (m_pushSource) {
        m_pushSource->Release();
    }
}

scombase::CUnknown* CCaptureEngineEx::CreateInstance(IUnknown* outer, int* result)
{
    return scombase::CreateComponent<CCaptureEngineEx>(outer, result);
}

HRESULT CCaptureEngineEx::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureEngineEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureEngineEx*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CCaptureEngineEx::Init()
{
    return S_OK;
}

HRESULT CCaptureEngineEx::SetCaptureMultiplexer(ICaptureMultiplexer* multiplexer)
{
    // The new reference is taken before the old one is dropped, so setting the same multiplexer
    // again cannot destroy it in between. A null argument just releases the current one, which
    // Start relies on.
    if (multiplexer) {
        multiplexer->AddRef();
    }
    if (m_multiplexer) {
        m_multiplexer->Release();
    }
    m_multiplexer = multiplexer;
    return S_OK;
}

HRESULT CCaptureEngineEx::SetOutputFile(wchar_t* path, unsigned int outputFormat)
{
    m_outputFormat = outputFormat;
    // Cleared before the check, so a refused path leaves none behind from an earlier call. With a
    // nonzero format and no path, Start is then turned down by outputCanBeMade.
    m_path.clear();
    std::string utf8;
    // Only the check matters here: the UTF-8 text is thrown away and the wide path is what is
    // stored.
    if (path && !Scribbal::CapturePathToUtf8(path, kMaxPathCharacters, utf8)) {
        QVLogEx(L"[CCaptureEngineEx]Output path refused: longer than %d characters or %d bytes",
                int(kMaxPathCharacters), int(Scribbal::kMaxPathBytes));
        return E_FAIL;
    }
    if (path) {
        m_path = path;
    }
    return S_OK;
}

HRESULT CCaptureEngineEx::SetCaptureCallback(int (*callback)(void* user, long code, long value), void* user)
{
    m_callback = callback;
    m_callbackUser = user;
    return S_OK;
}

HRESULT CCaptureEngineEx::Pause()
{
    for (int32_t i = 0; i < m_count; ++i) {
        m_filters[i]->Pause();
    }
    return S_OK;
}

HRESULT CCaptureEngineEx::Resume()
{
    for (int32_t i = 0; i < m_count; ++i) {
        m_filters[i]->Resume();
    }
    return S_OK;
}

// A plain function pointer cannot carry an object, so Start registers this static function with
// the engine as `user`, and the cast here recovers it.
int CCaptureEngineEx::OnEncoderCallback(void* user, long code, long value)
{
    return static_cast<CCaptureEngineEx*>(user)->DoEncoderCallback(code, value);
}

int CCaptureEngineEx::DoEncoderCallback(long code, long value)
{
    {
        CSingleLock lock(&m_queueMutex);
        // Code and value are both narrowed to 32 bits on their way into the queue, so a filter
        // must not send a pointer or a larger number through them.
        m_messages.emplace_back(int32_t(code), int32_t(value));
    }
    // Set after the lock's scope has ended, so the engine thread does not wake up only to wait for
    // the mutex this thread still holds.
    m_messageEvent.set();
    return 0;
}

// --- AddCaptureStream ----------------------------------------------------------------------------

HRESULT CCaptureEngineEx::AddCaptureStream(IUnknown* stream, _CaptureStreamSetting* setting)
{
    QVLogEx(L"[CCaptureEngineEx]AddCaptureStream");
    if (!stream) {
        QVLogEx(L"[CCaptureEngineEx]Error!!!pCaptureStream is null!!");
        return E_FAIL;
    }
    // Slots 0 to 255 can be filled; with m_count at 256 the next stream is refused before its
    // source is touched.
    if (m_count >= kMaxFilters) {
        QVLogEx(L"[CCaptureEngineEx]AddCaptureStream refused: %d streams already", int(m_count));
        QVLogEx(L"[CCaptureEngineEx]AddCaptureStream failed!!!");
        return E_FAIL;
    }
    // The Build functions rewrite codec, size, frame rate and crop in this copy, and the caller's
    // structure stays as it was. Without a setting everything in it is zero.
    _CaptureStreamSetting copy{};
    if (setting) {
        std::memcpy(&copy, setting, sizeof copy);
        QVLogEx(L"[CCaptureEngineEx]AddCaptureStream stream encode type:%d fourcc:0x%08x!!",
                copy.encodeSetting.encodeType, copy.encodeSetting.codec);
    } else {
        QVLogEx(L"[CCaptureEngineEx]Warning!!!Capture setting is null!!");
    }

    ComPtr<IUnknown> unknown(stream);
    // ComPtr takes over a reference without adding one, so the caller's pointer needs its own
    // AddRef to balance the release at the end of the scope. The same pair of steps recurs below
    // wherever a raw pointer is wrapped.
    stream->AddRef();
    ComPtr<ICaptureStreamEx> source = unknown.query<ICaptureStreamEx>();
    ComPtr<ICaptureStreamProperty> property = unknown.query<ICaptureStreamProperty>();
    IEncodeFilter* filter = nullptr;
    int32_t kind = 0;
    if (source) {
        _CaptureStreamProperty value{};
        if (property) {
            property->GetProperty(CaptureStreamPropertySourceKind, &value);
        }
        // Zero stands for a source that has no property interface. ConnectFilters does not pass a
        // kind of zero on to the elementary stream.
        kind = property ? value.value : 0;
        switch (copy.encodeSetting.encodeType) {
        case MEDIA_KIND_EVENT:
            filter = BuildEventChain(source.get(), copy);
            break;
        case MEDIA_KIND_AUDIO:
            filter = BuildAudioChain(source.get(), copy);
            break;
        case MEDIA_KIND_VIDEO:
            // A video chain cannot be built from defaults: with no setting the filter stays null
            // and the stream is refused.
            if (setting) {
                ComPtr<ICaptureStreamControl> control = unknown.query<ICaptureStreamControl>();
                filter = BuildVideoChain(stream, source.get(), control.get(), kind, copy);
            }
            break;
        default:
            break;
        }
    }
    if (!filter) {
        QVLogEx(L"[CCaptureEngineEx]AddCaptureStream failed!!!");
        return E_FAIL;
    }
    // The array takes over the builder's reference, so there is no AddRef. The count goes up only
    // after both arrays are filled, and a failed build leaves it unchanged.
    m_filters[m_count] = filter;
    m_kinds[m_count] = kind;
    filter->SetRecordType(VAVScreenRecordingStreamType(kind));
    ++m_count;
    QVLogEx(L"[CCaptureEngineEx]AddCaptureStream successful!!!");
    return S_OK;
}

// Picks the filter by the FourCC the source reports, which is asked for only after Init has
// succeeded. Keyboard and marker sources share one filter class, mouse sources get the cursor
// filter, and anything else yields null.
IEncodeFilter* CCaptureEngineEx::BuildEventChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting)
{
    StreamInfo info = PreparedStreamInfo();
    if (source->Init() != S_OK || source->GetStreamInfo(&info) != S_OK) {
        return nullptr;
    }
    if (info.fourcc == FourCC::Keyboard || info.fourcc == FourCC::Marker) {
        IEncodeFilter* filter = newFilter(new CExtraDataEncodeFilter());
        filter->SetInputStream(source);
        setting.encodeSetting.encodeType = MEDIA_KIND_EVENT;
        // The source's own FourCC replaces whatever codec the caller gave, so the setting that
        // ConnectFilters later reads to create the stream can name the real event type.
        setting.encodeSetting.codec = info.fourcc;
        filter->SetEncodeSetting(&setting.encodeSetting);
        return filter;
    }
    if (info.fourcc == FourCC::Mouse) {
        IEncodeFilter* filter = newFilter(new CCursorCapture());
        filter->SetInputStream(source);
        return filter;
    }
    return nullptr;
}

// No stream information is checked here: once the source's Init succeeds, the encoder gets the
// caller's setting unchanged and reads the source directly.
IEncodeFilter* CCaptureEngineEx::BuildAudioChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting)
{
    if (source->Init() != S_OK) {
        return nullptr;
    }
    IEncodeFilter* filter = newFilter(new CAudioCaptureEncoder());
    filter->SetEncodeSetting(&setting.encodeSetting);
    filter->SetInputStream(source);
    return filter;
}

// Tries the chains from the most direct to the most general. UREG leads to a push chain and
// nothing else; VTHW and VT64 try the pushed hardware chain, then the packed one that reads its
// source; what remains is an encoder reading the source, with a colour converter between them when
// format or size requires it. Each failed hardware attempt leaves the codec at C264 for the next
// step, unless the source itself could not be initialised.
IEncodeFilter* CCaptureEngineEx::BuildVideoChain(IUnknown* stream, ICaptureStreamEx* source,
                                                 ICaptureStreamControl* control, int32_t kind,
                                                 _CaptureStreamSetting& setting)
{
    _StreamEncodeSetting& encode = setting.encodeSetting;
    // Kept because BuildDirectHardwareChain overwrites the codec with C264 when it gives up, while
    // the packed attempt further down needs the codec first asked for.
    const uint32_t requestedCodec = encode.codec;
    if (encode.codec == FourCC::UREG) {
        IEncodeFilter* filter = BuildPushChain(stream, source, control, setting);
        if (filter) {
            // A second reference beside any the encoder holds, so that CloseAll can send this
            // source its stop request. One push source is remembered; a later one takes its place.
            stream->AddRef();
            if (m_pushSource) {
                m_pushSource->Release();
            }
            m_pushSource = stream;
        }
        return filter;
    }

    // The inclusive width and height become even, unless the caller keeps them odd.
    tagRECT& crop = setting.cropRect;
    if (!setting.keepOddSize) {
        // Right and bottom belong to the picture, so an even difference means an odd size: left 0
        // and right 1280 span 1281 columns, and right becomes 1279 for 1280. With right 1279 the
        // difference is odd and nothing changes. An edge of zero or less is left alone, so an
        // all-zero rectangle passes through untouched.
        if (crop.right > 0 && (crop.right - crop.left) % 2 == 0) {
            --crop.right;
        }
        if (crop.bottom > 0 && (crop.bottom - crop.top) % 2 == 0) {
            --crop.bottom;
        }
    }
    QVLogEx(L"[CCaptureEngineEx]AddCaptureStream crop left:%d top:%d right:%d bottom:%d!!!", crop.left, crop.top,
            crop.right, crop.bottom);

    // These requests go out before any Init of the source below, so it can take them into account
    // when it sets itself up.
    if (control) {
        // A rate of 1.0 or less is not passed on, which leaves the source at its own rate.
        if (encode.frameRate > 1.0) {
            control->Control(CAPTURE_CONTROL_FRAME_RATE, &encode.frameRate);
        }
        control->Control(CAPTURE_CONTROL_CROP_RECT, &crop);
        // Both bounds are exclusive: an unset factor of 0 is not sent, and neither is 2.0 itself.
        if (setting.scaleFactor > 0.01f && setting.scaleFactor < 2.0f) {
            control->Control(CAPTURE_CONTROL_SCALE_FACTOR, &setting.scaleFactor);
        }
        if (kind == VAVStreamTypeScreen) {
            control->Control(CAPTURE_CONTROL_DISPLAY_INDEX, &setting.displayIndex);
        }
    }

    uint32_t yv12 = FourCC::YV12;
    if (encode.codec == FourCC::VTHW || encode.codec == FourCC::VT64) {
        if (IEncodeFilter* filter = BuildDirectHardwareChain(stream, source, control, setting)) {
            return filter;
        }
    } else if (encode.codec == FourCC::HWEC) {
        encode.codec = FourCC::C264;
    } else if (encode.codec != FourCC::CVTB) {
        sendControl(control, CAPTURE_CONTROL_OUTPUT_FOURCC, &yv12);
    }

    StreamInfo info = PreparedStreamInfo();
    if (source->Init() != S_OK || source->GetStreamInfo(&info) != S_OK) {
        return nullptr;
    }
    // Reached when the pushed hardware chain could not be used but the source delivers packed YUV2
    // anyway. The requested codec is put back for one more hardware attempt, in which the encoder
    // reads the frames itself.
    if (info.fourcc == FourCC::YUV2 && (requestedCodec == FourCC::VTHW || requestedCodec == FourCC::VT64)) {
        encode.codec = requestedCodec;
        if (IEncodeFilter* filter = BuildPackedHardwareChain(source, setting)) {
            return filter;
        }
        encode.codec = FourCC::C264;
    }

    // The source the encoder reads: the converter in front unless the frames are already planar
    // 4:2:0, encoded, or taken by the encoder as they are.
    ComPtr<ICaptureStreamEx> input(source);
    source->AddRef();
    // A size asked for other than the source's frame needs the converter's scaler in front, also
    // for frames that are planar 4:2:0 already: the encoder takes only frames of its own size.
    const bool otherSize = encode.width >= 1 && encode.height >= 1 &&
                           (encode.width != info.width || (encode.height & ~1) != (info.height & ~1));
    const bool encodedSource = isFourCC(info.fourcc, {FourCC::H264, FourCC::MJPG});
    if (otherSize && (encodedSource || encode.codec == FourCC::CVTB)) {
        // Nothing here can scale these frames: a recording of that size would hold no picture.
        QVLogEx(L"[CCaptureEngineEx]AddCaptureStream: %dx%d asked of %dx%d %ls frames, which cannot be scaled",
                encode.width, encode.height, info.width, info.height, FourCCText(info.fourcc).c_str());
        return nullptr;
    }
    // Some outcomes: YV12 at the source's size goes straight to the encoder, YV12 at another size
    // is converted for scaling, and H264 or MJPG is never converted. Other formats are converted
    // unless the codec is CVTB or FJPG, whose encoder gets the frames as they are.
    const bool convert = (!isFourCC(info.fourcc, {FourCC::YV12, FourCC::H264, FourCC::MJPG}) ||
                          (info.fourcc == FourCC::YV12 && otherSize)) &&
                         !isFourCC(encode.codec, {FourCC::CVTB, FourCC::FJPG});
    if (convert) {
        uint8_t onDemand =
            (kind == VAVStreamTypeScreen || kind == VAVStreamTypeVideo || kind == VAVStreamTypeCamera) ? 0 : 1;
        // If either dimension is missing both come from the source, so a half-given size cannot
        // distort the picture. Size and rate are written back into the setting because the encoder
        // gets the same one below, and must agree with what the converter produces.
        if (encode.width < 1 || encode.height < 1) {
            encode.width = info.width;
            encode.height = info.height;
        }
        if (encode.frameRate < 0.001) {
            encode.frameRate = 30.0;
        }
        // YV12 stores one chroma row for two picture rows, so the height has to be even: 1081
        // becomes 1080.
        if (encode.height % 2 != 0) {
            --encode.height;
        }
        ComPtr<CColorConverterSourceEx> converter(newFilter(new CColorConverterSourceEx()));
        converter->Control(CAPTURE_CONTROL_ON_DEMAND, &onDemand);
        converter->SetOutputResolution(encode.width, encode.height);
        if (converter->SetInputStream(source) != S_OK) {
            return nullptr;
        }
        converter->SetOutputFormat(FourCC::YV12);
        // From here the encoder reads the converter's output in place of the source. The local
        // converter pointer lets go of its reference at the end of this block, and `input` holds
        // the output stream.
        if (converter->GetOutputStream(input.put()) != S_OK || !input) {
            return nullptr;
        }
    }

    auto* encoder = newFilter(new CVideoCaptureEncoder(0));
    encoder->SetEncodeSetting(&encode);
    encoder->SetQuality(setting.quality);
    encoder->SetInputStream(input.get());
    // The codec is known only once the encoder has initialised, so Init is called early and the
    // setting read back. If it now says C264, the source gets the YV12 request that was skipped
    // above. ConnectFilters calls Init on this encoder again during Start.
    if (encode.codec == FourCC::CVTB) {
        encoder->Init();
        _StreamEncodeSetting back{};
        encoder->GetEncodeSetting(&back);
        if (back.codec == FourCC::C264) {
            sendControl(control, CAPTURE_CONTROL_OUTPUT_FOURCC, &yv12);
        }
    }
    return encoder;
}

// Here the source hands its frames to the encoder's handler. That takes both the registration
// interface and the control interface; if either is missing, null is returned before anything has
// been created or changed.
IEncodeFilter* CCaptureEngineEx::BuildPushChain(IUnknown* stream, ICaptureStreamEx* source,
                                                ICaptureStreamControl* control, _CaptureStreamSetting& setting)
{
    ComPtr<IUnknown> unknown(stream);
    stream->AddRef();
    ComPtr<ICaptureStreamPushFrameRegister> pushRegister = unknown.query<ICaptureStreamPushFrameRegister>();
    if (!pushRegister || !control) {
        return nullptr;
    }
    auto* encoder = newFilter(new CVideoCaptureEncoder(1));
    ComPtr<ICaptureStreamPushFrameHandler> handler;
    encoder->NonDelegatingQueryInterface(uuidof_class<ICaptureStreamPushFrameHandler>::get_guid(),
                                         reinterpret_cast<void**>(handler.put()));
    // The crop rectangle is sent before Init, and the stream information is read after it.
    control->Control(CAPTURE_CONTROL_PUSH_SETTING, &setting.cropRect);
    source->Init();
    StreamInfo info = PreparedStreamInfo();
    source->GetStreamInfo(&info);
    // The caller's size is overwritten: the encoder works at the size the source reports for
    // itself.
    setting.encodeSetting.width = info.width;
    setting.encodeSetting.height = info.height;
    encoder->SetEncodeSetting(&setting.encodeSetting);
    encoder->SetInputStream(source);
    pushRegister->RegisterPushFrameCallbackHandler(handler.get());
    if (handler) {
        handler->EnablePushMode();
    }
    return encoder;
}

// Lets a hardware encoder receive packed YUV2 frames pushed by the source. Success means that the
// source can register a handler and that the encoder's Init, called here as the test for this
// route, answers S_OK. On a null result BuildVideoChain carries on with the same source.
IEncodeFilter* CCaptureEngineEx::BuildDirectHardwareChain(IUnknown* stream, ICaptureStreamEx* source,
                                                          ICaptureStreamControl* control,
                                                          _CaptureStreamSetting& setting)
{
    ComPtr<IUnknown> unknown(stream);
    stream->AddRef();
    ComPtr<ICaptureStreamPushFrameRegister> pushRegister = unknown.query<ICaptureStreamPushFrameRegister>();
    if (!pushRegister) {
        // A source that cannot push is not touched at all; only the codec changes, so that
        // BuildVideoChain continues with C264.
        setting.encodeSetting.codec = FourCC::C264;
        return nullptr;
    }
    uint32_t packed = FourCC::YUV2;
    sendControl(control, CAPTURE_CONTROL_OUTPUT_FOURCC, &packed);
    if (source->Init() != S_OK) {
        return nullptr;
    }
    auto* encoder = newFilter(new CVideoCaptureEncoder(0));
    encoder->SetEncodeSetting(&setting.encodeSetting);
    encoder->SetQuality(setting.quality);
    encoder->SetInputStream(source);
    ComPtr<ICaptureStreamPushFrameHandler> handler;
    encoder->NonDelegatingQueryInterface(uuidof_class<ICaptureStreamPushFrameHandler>::get_guid(),
                                         reinterpret_cast<void**>(handler.put()));
    if (handler && encoder->Init() == S_OK) {
        handler->EnablePushMode();
        // Registered last, when the encoder is initialised and in push mode, so the first pushed
        // frame finds it ready.
        pushRegister->RegisterPushFrameCallbackHandler(handler.get());
        return encoder;
    }
    // Undoes the attempt. The source was already initialised for packed frames, so it is asked for
    // YV12 and then sent a reinit request, and any handler is unregistered. The handler is an
    // interface of the encoder, so its reference goes before the encoder's own.
    uint32_t yv12 = FourCC::YV12;
    sendControl(control, CAPTURE_CONTROL_OUTPUT_FOURCC, &yv12);
    sendControl(control, CAPTURE_CONTROL_REINIT, nullptr);
    pushRegister->RegisterPushFrameCallbackHandler(nullptr);
    handler.reset();
    encoder->Release();
    setting.encodeSetting.codec = FourCC::C264;
    return nullptr;
}

// Init is the test here too: on failure the encoder is released and null returned, with the codec
// left for BuildVideoChain to reset.
IEncodeFilter* CCaptureEngineEx::BuildPackedHardwareChain(ICaptureStreamEx* source, _CaptureStreamSetting& setting)
{
    auto* encoder = newFilter(new CVideoCaptureEncoder(0));
    encoder->SetEncodeSetting(&setting.encodeSetting);
    encoder->SetQuality(setting.quality);
    encoder->SetInputStream(source);
    if (encoder->Init() == S_OK) {
        return encoder;
    }
    encoder->Release();
    return nullptr;
}

// --- Start ---------------------------------------------------------------------------------------

ICaptureMultiplexer* CCaptureEngineEx::CreateFileMultiplexer()
{
    const std::string folder = ownFolder();
    const std::string runtime = folder + kRuntimeFile;
    if (folder.empty() || runtime.size() > Scribbal::kMaxPathBytes) {
        QVLogEx(L"[CCaptureEngineEx]The folder of the capture libraries cannot be told");
        return nullptr;
    }
    // Stays loaded for the life of the process, as every capture library does.
    void* library = dlopen(runtime.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        QVLogEx(L"[CCaptureEngineEx]The component runtime cannot be loaded: %ls",
                Scribbal::Utf8ToWide(dlerror()).c_str());
        return nullptr;
    }
    const auto create = reinterpret_cast<CreateInstanceFunction>(dlsym(library, kCreateInstanceName));
    if (!create) {
        QVLogEx(L"[CCaptureEngineEx]The component runtime has no QVCreateInstance");
        return nullptr;
    }
    ComPtr<ILocalFileMuxerMgr> manager;
    const HRESULT created =
        create(CLSID_CLocalFileMuxerMgr, nullptr, kCreateContext, uuidof_class<ILocalFileMuxerMgr>::get_guid(),
               reinterpret_cast<void**>(manager.put()));
    if (FAILED(created) || !manager) {
        QVLogEx(L"[CCaptureEngineEx]The file muxer cannot be created: 0x%08x", unsigned(created));
        // Detached so that the smart pointer does not release whatever a failed call may have left
        // in it.
        manager.detach();
        return nullptr;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        _StreamEncodeSetting setting{};
        // A filter that cannot report its setting yet is left out of this announcement;
        // ConnectFilters still creates a stream for it.
        if (m_filters[i]->GetEncodeSetting(&setting) == S_OK) {
            manager->AddStreamSetting(&setting);
        }
    }
    manager->SetOutputFile(m_outputFormat, m_path.data());
    ICaptureMultiplexer* multiplexer = nullptr;
    manager->GetMultiplexer(&multiplexer);
    return multiplexer;
}

// Handles the filters in the order they were added and stops at the first failure. Filters before
// it are then already connected, which is why Start answers false with CloseAll.
bool CCaptureEngineEx::ConnectFilters()
{
    m_videoFilter = nullptr;
    m_cursorFilter = nullptr;
    for (int32_t i = 0; i < m_count; ++i) {
        IEncodeFilter* filter = m_filters[i];
        // The format is given before Init, so a filter can take it into account while it sets
        // itself up.
        filter->SetFileFormat(m_outputFormat);
        const HRESULT initialised = filter->Init();
        if (initialised != S_OK) {
            QVLogEx(L"[CCaptureEngineEx]Filter %d cannot start (0x%08x); nothing is recorded", int(i),
                    unsigned(initialised));
            return false;
        }
        _StreamEncodeSetting setting{};
        // Read after Init, because an encoder may have settled on something other than what it was
        // asked for, and the elementary stream has to be created for the real result.
        filter->GetEncodeSetting(&setting);
        _EncoderExtradata* extradata = nullptr;
        filter->GetExtradata(&extradata);
        ComPtr<ICaptureESStream> stream;
        if (m_multiplexer->NewESStream(&setting, extradata, stream.put()) != S_OK || !stream) {
            QVLogEx(L"[CCaptureEngineEx]No stream for filter %d (type %d, 0x%08x)", int(i), setting.encodeType,
                    setting.codec);
            return false;
        }
        if (m_kinds[i] != 0) {
            if (ComPtr<IESStreamPropertySetting> property = stream.query<IESStreamPropertySetting>()) {
                _CaptureStreamProperty value{};
                value.value = m_kinds[i];
                property->SetProperty(CaptureStreamPropertySourceKind, &value);
            }
        }
        if (extradata) {
            stream->SetExtradata(extradata);
        }
        filter->SetOutputStream(stream.get());
        // The first video filter is the one that will show the cursor. UREG filters are passed
        // over, so a recording with only a push source gets no cursor link.
        if (!m_videoFilter && setting.encodeType == MEDIA_KIND_VIDEO && setting.codec != FourCC::UREG) {
            m_videoFilter = filter;
        }
        if (!m_cursorFilter && setting.encodeType == MEDIA_KIND_EVENT && setting.codec == FourCC::Mouse) {
            m_cursorFilter = filter;
        }
    }
    return true;
}

// Does nothing unless there is both a video and a cursor filter and the video input really reports
// video. All interfaces are fetched before the first link is changed, so an early return leaves
// both filters as they were.
void CCaptureEngineEx::LinkCursorFilter()
{
    if (!m_videoFilter || !m_cursorFilter) {
        return;
    }
    ComPtr<ICaptureStreamEx> input;
    // The video filter's present input has to be fetched before it is replaced below; asked
    // afterwards, it would name the cursor filter, which would then be reading from itself.
    m_videoFilter->GetInputStream(input.put());
    StreamInfo info = PreparedStreamInfo();
    if (!input || input->GetStreamInfo(&info) != S_OK || info.mediaType != MEDIA_KIND_VIDEO) {
        return;
    }
    ComPtr<IEncodeFilter> cursor(m_cursorFilter);
    m_cursorFilter->AddRef();
    ComPtr<ICaptureStreamEx> cursorStream = cursor.query<ICaptureStreamEx>();
    ComPtr<ICaptureStreamPushFrameHandler> cursorHandler = cursor.query<ICaptureStreamPushFrameHandler>();
    ComPtr<IEncodeFilter> video(m_videoFilter);
    m_videoFilter->AddRef();
    ComPtr<ICaptureStreamPushFrameHandler> videoHandler = video.query<ICaptureStreamPushFrameHandler>();
    if (!cursorStream) {
        return;
    }
    // Pull: source -> cursor filter -> video encoder; push: encoder -> cursor filter.
    m_cursorFilter->SetInputStream(input.get());
    m_videoFilter->SetInputStream(cursorStream.get());
    if (videoHandler) {
        videoHandler->SetNextPushFrameHandler(cursorHandler.get());
    }
}

// Checks come first, then the multiplexer, the connections, Open, the callback and last the
// thread. Failures up to the missing multiplexer keep the added streams for another try; later
// ones go through CloseAll and drop them.
HRESULT CCaptureEngineEx::Start()
{
    QVLogEx(L"CCaptureEngineEx::Start 1");
    // A recording in progress is left alone.
    if (m_count == 0 || State() == 1) {
        return E_FAIL;
    }
    if (m_outputFormat && !outputCanBeMade(m_path)) {
        QVLogEx(L"[CCaptureEngineEx]The output file cannot be made at %ls", m_path.c_str());
        return E_FAIL;
    }
    // A nonzero format means the engine makes its own multiplexer for the file, and one set
    // earlier is released first. With format 0 the one from SetCaptureMultiplexer is used.
    if (m_outputFormat) {
        SetCaptureMultiplexer(nullptr);
        m_multiplexer = CreateFileMultiplexer();
    }
    QVLogEx(L"CCaptureEngineEx::Start 2");
    if (!m_multiplexer) {
        return E_FAIL;
    }
    // The multiplexer has the last word on the format, and ConnectFilters passes this value to
    // each filter.
    m_multiplexer->GetFileFormat(&m_outputFormat);

    if (!ConnectFilters()) {
        CloseAll();
        return E_FAIL;
    }
    QVLogEx(L"CCaptureEngineEx::Start 3");
    LinkCursorFilter();
    // Both pointers are borrowed from m_filters without a reference, so they are cleared before
    // anything can release the filters behind them.
    m_videoFilter = nullptr;
    m_cursorFilter = nullptr;
    // Comes after the streams have been created and before svc starts the filters, so the output
    // is open by the time they are told to run.
    if (m_multiplexer->Open() != S_OK) {
        QVLogEx(L"[CCaptureEngineEx]The output file cannot be opened");
        CloseAll();
        return E_FAIL;
    }
    // Event, cursor and push filters answer 1 and pass the callback on; the first encoder that
    // answers 0 takes it.
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_filters[i]->SetCallback(&CCaptureEngineEx::OnEncoderCallback, this) == S_OK) {
            break;
        }
    }
    QVLogEx(L"CCaptureEngineEx::Start 4");
    // The qualification is needed: a plain Start() here would call this same method again.
    if (!BaseThread::Start()) {
        QVLogEx(L"[CCaptureEngineEx]The engine thread cannot start");
        CloseAll();
        return E_FAIL;
    }
    return S_OK;
}

// --- engine thread -------------------------------------------------------------------------------

void CCaptureEngineEx::WaitForCameras()
{
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_kinds[i] != VAVStreamTypeCamera) {
            continue;
        }
        ComPtr<ICaptureStreamEx> input;
        m_filters[i]->GetInputStream(input.put());
        if (!input) {
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCameraWaitMs);
        // A stop request is checked on each round, so Stop does not have to sit out a slow camera.
        while (StopEvent()->Wait(0) != S_OK && std::chrono::steady_clock::now() < deadline) {
            MEDIA_FRAME* frame = nullptr;
            // The frame is handed back at once and only its pointer is tested afterwards: this
            // loop asks whether a picture exists and does not use it.
            input->LockFrame(&frame);
            input->UnlockFrame(frame);
            if (frame) {
                break;
            }
            // A short sleep rather than a spin: the camera's own thread needs the processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

int CCaptureEngineEx::svc()
{
    WaitForCameras();
    // The stop may have come during the camera wait, and then the filters are not started at all.
    if (StopEvent()->Wait(0) != S_OK) {
        for (int32_t i = 0; i < m_count; ++i) {
            m_filters[i]->Start();
        }
    }
    while (StopEvent()->Wait(0) != S_OK) {
        std::pair<int32_t, int32_t> message;
        bool have = false;
        {
            CSingleLock lock(&m_queueMutex);
            if (!m_messages.empty()) {
                message = m_messages.front();
                m_messages.pop_front();
                have = true;
            }
        }
        if (!have) {
            // Woken by a new message or after 50 ms, whichever is first; either way the loop goes
            // back to the stop event, so an idle engine notices a stop soon.
            m_messageEvent.wait(kMessageWaitMs);
            continue;
        }
        if (m_callback) {
            // Called without the queue's lock, so filters can go on posting while the driver
            // works. Stop waits for this thread, so a slow callback holds Stop up for as long.
            m_callback(m_callbackUser, message.first, message.second);
        }
    }
    return 0;
}

// --- Stop ----------------------------------------------------------------------------------------

HRESULT CCaptureEngineEx::CloseAll()
{
    const auto begin = std::chrono::steady_clock::now();
    // The push source is told to stop first, so that it does not keep handing frames to an encoder
    // that is being closed.
    if (m_pushSource) {
        ComPtr<ICaptureStreamControl> control;
        m_pushSource->QueryInterface(uuidof_class<ICaptureStreamControl>::get_guid(),
                                     reinterpret_cast<void**>(control.put()));
        if (control) {
            control->Control(CAPTURE_CONTROL_STOP, nullptr);
        }
        m_pushSource->Release();
        m_pushSource = nullptr;
    }
    // A pass of its own, so that all filters are told to end before the first is closed; a video
    // encoder linked to the cursor filter depends on another filter in this list.
    for (int32_t i = 0; i < m_count; ++i) {
        m_filters[i]->Abort();
    }
    QVLogEx(L"[CCaptureEngineEx] Stop close encoders");
    for (int32_t i = 0; i < m_count; ++i) {
        m_filters[i]->Close();
        m_filters[i]->Release();
        m_filters[i] = nullptr;
        m_kinds[i] = 0;
    }
    m_count = 0;
    QVLogEx(L"[CCaptureEngineEx] Stop close encoders use time:%lf secs",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    HRESULT result = S_OK;
    if (m_multiplexer) {
        QVLogEx(L"[CCaptureEngineEx] Stop close muxer");
        // Closed after the filters, because their output streams came from this multiplexer and
        // they may still be finishing while they close. A failure here is reported, yet the
        // multiplexer is released all the same.
        if (m_multiplexer->Close() != S_OK) {
            QVLogEx(L"[CCaptureEngineEx] The recording could not be completed");
            result = E_FAIL;
        }
        m_multiplexer->Release();
        m_multiplexer = nullptr;
    }
    return result;
}

HRESULT CCaptureEngineEx::Stop()
{
    QVLogEx(L"[CCaptureEngineEx] Stop begin");
    const auto begin = std::chrono::steady_clock::now();
    m_messageEvent.set();
    Abort();
    // svc and WaitForCameras use m_filters without a lock, so the thread must be gone before
    // CloseAll releases them.
    Wait(INFINITE);
    QVLogEx(L"[CCaptureEngineEx] Stop abort encoders");
    const HRESULT result = CloseAll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    QVLogEx(L"[CCaptureEngineEx] Stop end use time:%lf secs", seconds);
    // Emptied last because filters can still post while they are being closed; anything left over
    // would otherwise reach the callback during the next recording.
    CSingleLock lock(&m_queueMutex);
    m_messages.clear();
    return result;
}
