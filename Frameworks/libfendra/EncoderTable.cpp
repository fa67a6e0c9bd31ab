/*
 * Adapts the encoder classes to the plain function pointers of `EncoderInfo` and keeps a constant
 * descriptor for each codec. A caller looks up a descriptor by FourCC, calls `create` for an
 * opaque handle, passes it to the other operations and ends with `destroy`. The handle is the bare
 * object, owned by the caller, and carries no type mark, so it may only go to operations of the
 * descriptor that made it.
 */
#include "libfendra/EncoderInfo.h"

#include "ComSupport/CaptureCodes.h"
#include "libfendra/AVAudioEncoder.h"
#include "libfendra/X264Encoder.h"

#include <cstddef>
#include <new>

namespace {

template <class Encoder> Encoder* handleOf(void* handle)
{
    return static_cast<Encoder*>(handle);
}

// "C264"
void* createX264(uint32_t, EncodeParamBlock* param)
{
    return param ? X264Encoder::create(param->video).release() : nullptr;
}
int encodeX264(void* handle, MEDIA_FRAME* in, MEDIA_FRAME** out, int** sizes)
{
    // This encoder reports no size list, so the caller's pointer is cleared, even when the handle
    // is null.
    if (sizes) {
        *sizes = nullptr;
    }
    return handle ? handleOf<X264Encoder>(handle)->encode(in, out) : -1;
}
void destroyX264(void* handle)
{
    delete handleOf<X264Encoder>(handle);
}
int spsPpsX264(void* handle, uint8_t** sps, int32_t* spsLength, uint8_t** pps, int32_t* ppsLength)
{
    return handle ? handleOf<X264Encoder>(handle)->getSpsPps(sps, spsLength, pps, ppsLength) : -1;
}

// "AAC " and "MP3 "
void* createAudio(uint32_t codec, EncodeParamBlock* param)
{
    return param ? AVAudioEncoder::create(codec, param->audio).release() : nullptr;
}
int encodeAudio(void* handle, MEDIA_FRAME* in, MEDIA_FRAME** out, int** sizes)
{
    return handle ? handleOf<AVAudioEncoder>(handle)->encode(in, out, sizes) : -1;
}
void destroyAudio(void* handle)
{
    delete handleOf<AVAudioEncoder>(handle);
}
int extradataAudio(void* handle, uint8_t** data, int32_t* length)
{
    return handle ? handleOf<AVAudioEncoder>(handle)->getExtradata(data, length) : -1;
}

// "PCM ": a handle that only keeps the parameters; frames are written unencoded.
void* createPcm(uint32_t, EncodeParamBlock* param)
{
    // Keeps a copy, so the parameter block need not outlive the call. A failed allocation gives
    // null instead of an exception.
    return param ? new (std::nothrow) EncodeSettingCopy(param->audio) : nullptr;
}
void destroyPcm(void* handle)
{
    delete static_cast<EncodeSettingCopy*>(handle);
}

// The hardware H.264 encoders: none exists here.
void* createNothing(uint32_t, EncodeParamBlock*)
{
    return nullptr;
}
// Has nothing to release, because `createNothing` never hands out a handle; it keeps the
// descriptor's `destroy` callable.
void destroyNothing(void*) {}

// The array type admits only codes of four characters plus the terminator. A name is cut at 63
// characters, and the zeroed struct supplies its closing zero.
constexpr EncoderInfo describe(const char (&fourcc)[5], uint32_t mediaType, const char* name)
{
    EncoderInfo info{};
    info.codec = MakeFourCC(fourcc);
    info.mediaType = mediaType;
    for (std::size_t i = 0; name[i] && i + 1 < sizeof info.name; ++i) {
        info.name[i] = name[i];
    }
    return info;
}

constexpr EncoderInfo x264Info()
{
    EncoderInfo info = describe("C264", MEDIA_KIND_VIDEO, "H.264 (software)");
    info.create = createX264;
    info.encode = encodeX264;
    info.destroy = destroyX264;
    info.getSpsPps = spsPpsX264;
    return info;
}

constexpr EncoderInfo audioInfo(const char (&fourcc)[5], const char* name)
{
    EncoderInfo info = describe(fourcc, MEDIA_KIND_AUDIO, name);
    info.create = createAudio;
    info.encode = encodeAudio;
    info.destroy = destroyAudio;
    info.getExtradata = extradataAudio;
    return info;
}

// `encode`, `getExtradata` and `getSpsPps` stay null, so a caller has to test them before calling.
constexpr EncoderInfo pcmInfo()
{
    EncoderInfo info = describe("PCM ", MEDIA_KIND_AUDIO, "PCM");
    info.create = createPcm;
    info.destroy = destroyPcm;
    return info;
}

constexpr EncoderInfo hardwareInfo(const char (&fourcc)[5])
{
    EncoderInfo info = describe(fourcc, MEDIA_KIND_VIDEO, "H.264 (hardware, not available)");
    info.create = createNothing;
    info.destroy = destroyNothing;
    return info;
}

// Constant data: ready before any static initialiser of a caller runs.
constexpr EncoderInfo kEncoders[] = {
    x264Info(),           audioInfo("AAC ", "AAC"), audioInfo("MP3 ", "MP3"), pcmInfo(),
    hardwareInfo("VTHW"), hardwareInfo("VT64"),     hardwareInfo("E264"),     hardwareInfo("I264"),
    hardwareInfo("N264"), hardwareInfo("AAVC"),     hardwareInfo("CAMF"),     hardwareInfo("IXBX"),
};

} // namespace

// The result points into the constant table and must not be released. An unlisted FourCC gives
// null, whereas the hardware ones are found and fail only at `create`.
const EncoderInfo* FindEncoderInfo(unsigned int codec)
{
    for (const EncoderInfo& info : kEncoders) {
        if (info.codec == codec) {
            return &info;
        }
    }
    return nullptr;
}
