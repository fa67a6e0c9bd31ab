#pragma once

#include "ComSupport/CUnknown.h"
#include "ComSupport/ILocalFileMuxerMgr.h"

#include <cstdint>
#include <string>

// libbraidel's registered class: given the output format and path, it hands out a configured
// multiplexer (CFFCaptureMuxer). Used from one controlling thread.
class CLocalFileMuxerMgr : public scombase::CUnknown, public ILocalFileMuxerMgr {
public:
    DECLARE_IUNKNOWN

    static constexpr std::size_t kMaxPathCharacters = 511;

    explicit CLocalFileMuxerMgr(IUnknown* outer = nullptr);

    // The template's creation function: a new manager with one reference, result 0.
    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

    // ILocalFileMuxerMgr, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    HRESULT Init() override;
    // Ignored: 0.
    HRESULT AddStreamSetting(_StreamEncodeSetting* setting) override;
    // Stores both: 0; 0x80000008 (and no path) for a null path or one beyond 511 characters or
    // 2047 UTF-8 bytes.
    HRESULT SetOutputFile(unsigned int outputFormat, wchar_t* path) override;
    // A new multiplexer set to the stored format and path, holding one reference for the caller:
    // 0, or 0x80000005 for a null out pointer.
    HRESULT GetMultiplexer(ICaptureMultiplexer** multiplexer) override;

protected:
    ~CLocalFileMuxerMgr() override = default;

private:
    uint32_t m_outputFormat = 0;
    std::wstring m_path;
};
