#pragma once

#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureESStream.h"
#include "ComSupport/IESStreamPropertySetting.h"
#include "ComSupport/_EncoderExtradata.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CFFCaptureMuxer;

// The writer of one elementary stream of the muxer: hands the frames of its encode filter to the
// muxer with its stream id, and keeps its own copy of the stream's codec configuration.
//
// Stream id: the container's stream index; 256 + n for the n-th event stream; -1 when the stream
// could not be created (its frames are ignored).
//
// Threads: WriteFrame comes from the filter's thread; SetExtradata from the controlling thread or
// the filter's; the muxer's writer thread reads the configuration through CopyExtradata. The
// muxer is not owned: it detaches its writers before it goes away.
class CFFESStreamWriter : public scombase::CUnknown, public ICaptureESStream, public IESStreamPropertySetting {
public:
    DECLARE_IUNKNOWN

    explicit CFFESStreamWriter(CFFCaptureMuxer* muxer);

    // ICaptureESStream, then IESStreamPropertySetting, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // The muxer's answer; 0x80000008 once detached.
    HRESULT WriteFrame(MEDIA_FRAME* frame, int* sizes) override;
    // Null: 0x80000008. Otherwise replaces the copy (kind, record type, buffers): 0.
    HRESULT SetExtradata(_EncoderExtradata* extradata) override;
    // The copy, still owned by the writer (null without one): 0, or 0x80000005 for a null out.
    HRESULT GetExtradata(_EncoderExtradata** extradata) override;
    // Property 0 with a value stores it: 0; anything else 0x80000008.
    HRESULT SetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;
    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value);

    int32_t GetStreamID() const { return m_streamId.load(); }
    void SetStreamID(int32_t id) { m_streamId.store(id); }

    // The configuration in the container's form: for kind 1 the start-code form 00 00 00 01 SPS
    // 00 00 00 01 PPS (both longer than 0), for kind 2 its buffer; empty otherwise.
    std::vector<uint8_t> ContainerExtradata() const;
    // The record type of the configuration, 0 without one.
    int32_t RecordType() const;

    void Detach();

protected:
    ~CFFESStreamWriter() override = default;

private:
    mutable std::mutex m_mutex;
    bool m_hasExtradata = false;
    _EncoderExtradata m_extradata{};
    std::vector<uint8_t> m_buffer1;
    std::vector<uint8_t> m_buffer2;
    std::atomic<int32_t> m_streamId{-1};
    std::atomic<CFFCaptureMuxer*> m_muxer;
    int32_t m_property = 0;
};

// The container form of a codec configuration record (see ContainerExtradata).
std::vector<uint8_t> ContainerExtradataOf(const _EncoderExtradata& extradata);
