/*
 * Passes records from the input to the output one at a time on the worker thread, without encoding
 * them, and overwrites both stamps with the elapsed stamp of that moment. The codec configuration
 * carries only a record type chosen by the codec. The loop ends on a stop request, a missing input
 * or a failed lock.
 */
#include "solvane/CExtraDataEncodeFilter.h"

#include <chrono>
#include <new>
#include <thread>

namespace {

// Records that arrive this long into a pause are still written.
constexpr uint64_t kPauseGraceNS = 100000000;

} // namespace

CExtraDataEncodeFilter::CExtraDataEncodeFilter(IUnknown* outer) : CCaptureBase(outer) {}

CExtraDataEncodeFilter::~CExtraDataEncodeFilter()
{
    StopThread();
}

HRESULT CExtraDataEncodeFilter::SetEncodeSetting(_StreamEncodeSetting* setting)
{
    const HRESULT result = CCaptureBase::SetEncodeSetting(setting);
    if (result != S_OK) {
        return result;
    }
    DestroyExtraData();
    m_pExtradata = new (std::nothrow) _EncoderExtradata{};
    if (m_pExtradata) {
        m_pExtradata->recordType = setting->codec == FourCC::Marker     ? VAVStreamTypeMarker
                                   : setting->codec == FourCC::Keyboard ? VAVStreamTypeKeyboard
                                                                        : VAVStreamTypeNone;
    }
    return S_OK;
}

int CExtraDataEncodeFilter::svc()
{
    CCaptureBase::svc();
    while (!StopRequested()) {
        MEDIA_FRAME* record = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (!m_pInput) {
                break;
            }
            const HRESULT result = m_pInput->LockFrame(&record);
            if (FAILED(result)) {
                // A failed lock may still have handed out a record, which has to go back before
                // the loop ends.
                if (record) {
                    m_pInput->UnlockFrame(record);
                }
                break;
            }
            if (record) {
                if (PausedForNS() <= kPauseGraceNS && m_pOutput) {
                    const int64_t stamp = ElapsedStamp();
                    record->pts = stamp;
                    record->dts = stamp;
                    m_pOutput->WriteFrame(record, nullptr);
                }
                m_pInput->UnlockFrame(record);
            }
        }
        // With nothing to read, the worker sleeps 1 ms after giving up the mutex; after a record
        // it polls again at once.
        if (!record) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return 0;
}
