/*
 * Builds the inputs the muxer tests share: a configured muxer, stream settings, codec extradata
 * and frames. A test makes the muxer first, adds its streams, and then opens it, writes frames and
 * closes it itself. Extradata and frames only point at the caller's vectors, so those vectors have
 * to outlive the calls that use them.
 */
#pragma once

// Driving a CFFCaptureMuxer as the capture engine does: settings, frames and the paths of a test.

#include "../CaptureTestPaths.h"
#include "SolvaneDoubles.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "braidel/CFFCaptureMuxer.h"
#include "braidel/CFFESStreamWriter.h"

#include <string>
#include <vector>

// A muxer set to `format` and `path`, with its output context made.
inline Ref<CFFCaptureMuxer> makeMuxer(uint32_t format, const std::string& path)
{
    // The results are not checked: a format without an output context still gives a muxer, which
    // the tests of refusals rely on.
    Ref<CFFCaptureMuxer> muxer = makeRef<CFFCaptureMuxer>();
    muxer->SetOutputFormat(format);
    std::wstring wide = wideOf(path);
    muxer->SetOutputFile(wide.data());
    muxer->ConfigSetting();
    return muxer;
}

inline _StreamEncodeSetting eventSetting(uint32_t fourcc)
{
    _StreamEncodeSetting setting{};
    setting.encodeType = MEDIA_KIND_EVENT;
    setting.codec = fourcc;
    return setting;
}

inline _StreamEncodeSetting audioSetting(uint32_t codec, int rate, int channels)
{
    _StreamEncodeSetting setting{};
    setting.encodeType = MEDIA_KIND_AUDIO;
    setting.codec = codec;
    setting.sampleRate = rate;
    setting.channels = channels;
    setting.audioBitRate = 128000;
    return setting;
}

// An AAC-LC AudioSpecificConfig of 48 kHz stereo.
inline const std::vector<uint8_t>& aacConfig()
{
    // Static, so pointers taken into it stay valid for the whole run.
    static const std::vector<uint8_t> config{0x11, 0x90};
    return config;
}

inline _EncoderExtradata singleExtradata(const std::vector<uint8_t>& buffer, VAVScreenRecordingStreamType type)
{
    _EncoderExtradata extradata{};
    extradata.kind = EXTRADATA_SINGLE;
    extradata.recordType = type;
    extradata.buffer1 = const_cast<uint8_t*>(buffer.data());
    extradata.length1 = int32_t(buffer.size());
    return extradata;
}

// An id of -2 means no stream was handed out, while -1 comes from the stream itself. The cast
// relies on the muxer making streams of just this class.
struct NewStream {
    HRESULT result = E_FAIL;
    Ref<ICaptureESStream> stream;
    int32_t id() const { return stream.get() ? static_cast<CFFESStreamWriter*>(stream.get())->GetStreamID() : -2; }
};

// The setting is taken by value so that a temporary can be passed and still have an address to
// give the muxer.
inline NewStream newStream(CFFCaptureMuxer* muxer, _StreamEncodeSetting setting, _EncoderExtradata* extradata = nullptr)
{
    ICaptureESStream* stream = nullptr;
    NewStream made;
    made.result = muxer->NewESStream(&setting, extradata, &stream);
    made.stream = Ref<ICaptureESStream>(stream);
    return made;
}

// Bytes i & 0xFF, offset by `seed`.
inline std::vector<uint8_t> patternBytes(std::size_t size, int seed = 0)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(i + std::size_t(seed));
    }
    return bytes;
}

// Audio has its own part of the frame; video and event data both travel in the encoded part. The
// decoding stamp equals the presentation stamp, as no frames are reordered.
inline MEDIA_FRAME dataFrame(uint32_t kind, std::vector<uint8_t>& data, int64_t pts)
{
    MEDIA_FRAME frame{};
    frame.mediaType = kind;
    if (kind == MEDIA_KIND_AUDIO) {
        frame.audio.data = data.data();
        frame.audio.size = int32_t(data.size());
        frame.audio.keyFrame = 1;
    } else {
        frame.frameForm = FRAME_FORM_ENCODED;
        frame.encoded.data = data.data();
        frame.encoded.size = int32_t(data.size());
        frame.encoded.bufferSize = int32_t(data.size());
        frame.encoded.keyFrame = 1;
    }
    frame.pts = pts;
    frame.dts = pts;
    return frame;
}
