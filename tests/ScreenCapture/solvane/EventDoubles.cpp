/*
 * Plays an event source whose records the test supplies. The test thread pushes byte vectors, the
 * filter takes the oldest through LockFrame and gives it back through UnlockFrame, and the count
 * of returned records wakes a waiting test. One mutex guards the queue, the record handed out and
 * that count. Only one record can be out at a time, because each LockFrame that finds one reuses
 * the same buffer and frame.
 */
#include "EventDoubles.h"

#include "ComSupport/CaptureCodes.h"

#include <chrono>
#include <cstring>

TestRecordSource::TestRecordSource(uint32_t fourcc) : CUnknown(nullptr), m_fourcc(fourcc) {}

HRESULT TestRecordSource::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT TestRecordSource::Start()
{
    ++m_starts;
    return S_OK;
}

HRESULT TestRecordSource::LockFrame(MEDIA_FRAME** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    // Checked before the queue, so records still waiting are not delivered after fail().
    if (m_fail.load()) {
        return E_FAIL;
    }
    std::lock_guard lock(m_mutex);
    // An empty queue is a success with a null frame, so callers must look at the pointer as well
    // as the result.
    if (m_queue.empty()) {
        return S_OK;
    }
    // Moved out of the queue so that the bytes the frame points to survive pop_front; they last
    // until the next record is taken.
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_frame = MEDIA_FRAME{};
    m_frame.mediaType = MEDIA_KIND_EVENT;
    m_frame.encoded.data = m_current.data();
    m_frame.encoded.size = int32_t(m_current.size());
    m_frame.encoded.bufferSize = int32_t(m_current.size());
    *frame = &m_frame;
    return S_OK;
}

HRESULT TestRecordSource::UnlockFrame(MEDIA_FRAME* frame)
{
    // Giving back a null frame, as after an empty poll, does not count as a record taken.
    if (frame) {
        std::lock_guard lock(m_mutex);
        ++m_taken;
    }
    m_changed.notify_all();
    return S_OK;
}

HRESULT TestRecordSource::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = PreparedStreamInfo();
    info->mediaType = MEDIA_KIND_EVENT;
    info->fourcc = m_fourcc;
    return S_OK;
}

void TestRecordSource::push(std::vector<uint8_t> record)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(record));
}

bool TestRecordSource::waitUntilTaken(int count)
{
    std::unique_lock lock(m_mutex);
    // The count runs from construction and is never reset, so tests pass running totals: 1, then
    // 2, then 3. False means ten seconds went by.
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_taken >= count; });
}

// Sizes under 44 are raised to 44, the end of the address field (36 + 8). The record holds only
// the image's address, so the image must outlive its use.
std::vector<uint8_t> mouseRecord(int size, int32_t button, const std::vector<uint8_t>* image)
{
    std::vector<uint8_t> record(std::size_t(size < 44 ? 44 : size));
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = uint8_t(i & 0xFF);
    }
    std::memcpy(record.data() + 8, &button, 4);
    if (image) {
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t value = i + 1;
            std::memcpy(record.data() + 16 + 4 * i, &value, 4);
        }
        const auto imageSize = int32_t(image->size());
        const auto address = uint64_t(reinterpret_cast<uintptr_t>(image->data()));
        std::memcpy(record.data() + 32, &imageSize, 4);
        std::memcpy(record.data() + 36, &address, 8);
    }
    return record;
}
