/*
 * Connects one encode filter to the muxer: frames pass straight through with the stream's id,
 * while the codec configuration is deep-copied and kept for later reading. SetExtradata takes a
 * record that points at the caller's buffers and rebuilds it over the two vectors held here;
 * ContainerExtradata flattens that record into the bytes the container wants. One mutex guards the
 * record and its buffers together. The muxer pointer and the stream id are atomics, so the frame
 * path takes no lock here.
 */
#include "braidel/CFFESStreamWriter.h"

#include "braidel/CFFCaptureMuxer.h"

#include <cstring>
#include <iterator>

namespace {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

} // namespace

// An SPS/PPS record yields bytes only when both parts are present; with one missing the result is
// empty, not half a configuration. An SPS of 10 bytes and a PPS of 4 give 4 + 10 + 4 + 4 = 22
// bytes.
std::vector<uint8_t> ContainerExtradataOf(const _EncoderExtradata& extradata)
{
    std::vector<uint8_t> out;
    if (extradata.kind == EXTRADATA_SPS_PPS) {
        if (extradata.buffer1 && extradata.buffer2 && extradata.length1 > 0 && extradata.length2 > 0) {
            out.insert(out.end(), std::begin(kStartCode), std::end(kStartCode));
            out.insert(out.end(), extradata.buffer1, extradata.buffer1 + extradata.length1);
            out.insert(out.end(), std::begin(kStartCode), std::end(kStartCode));
            out.insert(out.end(), extradata.buffer2, extradata.buffer2 + extradata.length2);
        }
    } else if (extradata.kind == EXTRADATA_SINGLE && extradata.buffer1 && extradata.length1 > 0) {
        out.assign(extradata.buffer1, extradata.buffer1 + extradata.length1);
    }
    return out;
}

CFFESStreamWriter::CFFESStreamWriter(CFFCaptureMuxer* muxer) : CUnknown(nullptr), m_muxer(muxer) {}

HRESULT CFFESStreamWriter::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    // The cast picks the base subobject that belongs to the requested interface; with several
    // bases their addresses can differ, so a plain this would not do.
    if (out && iid == uuidof_class<ICaptureESStream>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureESStream*>(this), out);
    }
    if (out && iid == uuidof_class<IESStreamPropertySetting>::get_guid()) {
        return scombase::GetInterface(static_cast<IESStreamPropertySetting*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CFFESStreamWriter::WriteFrame(MEDIA_FRAME* frame, int* sizes)
{
    // Loaded once, so the null test and the call use the same pointer even if Detach stores null
    // in between.
    CFFCaptureMuxer* muxer = m_muxer.load();
    if (!muxer) {
        return E_FAIL;
    }
    return muxer->WriteStreamFrame(frame, m_streamId.load(), sizes);
}

HRESULT CFFESStreamWriter::SetExtradata(_EncoderExtradata* extradata)
{
    if (!extradata) {
        return E_FAIL;
    }
    std::lock_guard lock(m_mutex);
    // Starts from an empty record, so nothing of an earlier configuration survives. A kind other
    // than the two handled below still counts as a configuration, with its record type but no
    // buffers.
    m_extradata = _EncoderExtradata{};
    m_extradata.kind = extradata->kind;
    m_extradata.recordType = extradata->recordType;
    m_buffer1.clear();
    m_buffer2.clear();
    if ((extradata->kind == EXTRADATA_SINGLE || extradata->kind == EXTRADATA_SPS_PPS) && extradata->buffer1 &&
        extradata->length1 > 0) {
        m_buffer1.assign(extradata->buffer1, extradata->buffer1 + extradata->length1);
    }
    if (extradata->kind == EXTRADATA_SPS_PPS && extradata->buffer2 && extradata->length2 > 0) {
        m_buffer2.assign(extradata->buffer2, extradata->buffer2 + extradata->length2);
    }
    // Pointers are taken only after both vectors are filled, because assign may reallocate. They
    // lead to the copies, so the caller may free its buffers after this call.
    m_extradata.buffer1 = m_buffer1.empty() ? nullptr : m_buffer1.data();
    m_extradata.length1 = int32_t(m_buffer1.size());
    m_extradata.buffer2 = m_buffer2.empty() ? nullptr : m_buffer2.data();
    m_extradata.length2 = int32_t(m_buffer2.size());
    m_hasExtradata = true;
    return S_OK;
}

HRESULT CFFESStreamWriter::GetExtradata(_EncoderExtradata** extradata)
{
    if (!extradata) {
        return E_POINTER;
    }
    std::lock_guard lock(m_mutex);
    *extradata = m_hasExtradata ? &m_extradata : nullptr;
    return S_OK;
}

HRESULT CFFESStreamWriter::SetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    if (property != CaptureStreamPropertySourceKind || !value) {
        return E_FAIL;
    }
    m_property = value->value;
    return S_OK;
}

HRESULT CFFESStreamWriter::GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    if (property != CaptureStreamPropertySourceKind || !value) {
        return E_FAIL;
    }
    value->value = m_property;
    return S_OK;
}

std::vector<uint8_t> CFFESStreamWriter::ContainerExtradata() const
{
    std::lock_guard lock(m_mutex);
    // Returned by value, so the caller can use the bytes after the lock is gone.
    return m_hasExtradata ? ContainerExtradataOf(m_extradata) : std::vector<uint8_t>();
}

int32_t CFFESStreamWriter::RecordType() const
{
    std::lock_guard lock(m_mutex);
    return m_hasExtradata ? int32_t(m_extradata.recordType) : 0;
}

void CFFESStreamWriter::Detach()
{
    m_muxer.store(nullptr);
}
