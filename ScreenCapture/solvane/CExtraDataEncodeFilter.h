#pragma once

#include "solvane/CCaptureBase.h"

#include <mutex>

// The keyboard ("keyb") and marker ("mark") filter: passes the records of an event source through
// unencoded, stamped (now - start time) / 100. Records that arrive in the first 100 ms of a pause
// are still written; later ones until Resume are dropped.
//
// Threads: as CCaptureBase; the worker holds the filter's mutex for one record at a time.
class CExtraDataEncodeFilter : public CCaptureBase {
public:
    explicit CExtraDataEncodeFilter(IUnknown* outer = nullptr);

    // The base's copy, and a new empty codec configuration whose record type is 8 for "mark", 6 for
    // "keyb", else 0: 0.
    HRESULT SetEncodeSetting(_StreamEncodeSetting* setting) override;

    int svc() override;

protected:
    ~CExtraDataEncodeFilter() override;

private:
    std::mutex m_mutex;
};
