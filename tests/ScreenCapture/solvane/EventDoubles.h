#pragma once

// An event source for the cursor and keyboard filters: records the test queues, handed out one
// per LockFrame.

#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureStreamEx.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class TestRecordSource : public scombase::CUnknown, public ICaptureStreamEx {
public:
    DECLARE_IUNKNOWN

    explicit TestRecordSource(uint32_t fourcc);

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    HRESULT Init() override { return S_OK; }
    HRESULT Start() override;
    // The oldest queued record (kind 0, data at 16, size at 24), or none; 0x80000008 once fail()
    // was called.
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;

    void push(std::vector<uint8_t> record);
    void fail() { m_fail.store(true); }
    // Waits (real time, at most 10 s) until `count` records were given back.
    bool waitUntilTaken(int count);
    int starts() const { return m_starts.load(); }

private:
    const uint32_t m_fourcc;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<uint8_t>> m_queue;
    std::vector<uint8_t> m_current;
    MEDIA_FRAME m_frame{};
    int m_taken = 0;
    std::atomic<bool> m_fail{false};
    std::atomic<int> m_starts{0};
};

// A mouse record of `size` bytes (at least 44): byte i is i & 0xFF, with the button state at 8 and,
// when `image` is given, the four image values 1 to 4, its size at 32 and its address at 36.
std::vector<uint8_t> mouseRecord(int size, int32_t button, const std::vector<uint8_t>* image = nullptr);
