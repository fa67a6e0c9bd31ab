/*
 * Keeps an output format and path until a multiplexer is asked for, then creates a muxer plugin,
 * configures it with both and hands out its multiplexer interface. SetOutputFile therefore has to
 * come before GetMultiplexer.
 */
#include "braidel/CLocalFileMuxerMgr.h"

#include "ComSupport/ICaptureMuxerPlugin.h"
#include "Scribbal/WideText.h"
#include "braidel/BraidelExports.h"

#include <string>

CLocalFileMuxerMgr::CLocalFileMuxerMgr(IUnknown* outer) : CUnknown(outer) {}

scombase::CUnknown* CLocalFileMuxerMgr::CreateInstance(IUnknown* outer, int* result)
{
    return scombase::CreateComponent<CLocalFileMuxerMgr>(outer, result);
}

HRESULT CLocalFileMuxerMgr::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ILocalFileMuxerMgr>::get_guid()) {
        return scombase::GetInterface(static_cast<ILocalFileMuxerMgr*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CLocalFileMuxerMgr::Init()
{
    return S_OK;
}

HRESULT CLocalFileMuxerMgr::AddStreamSetting(_StreamEncodeSetting*)
{
    return S_OK;
}

HRESULT CLocalFileMuxerMgr::SetOutputFile(unsigned int outputFormat, wchar_t* path)
{
    m_outputFormat = outputFormat;
    m_path.clear();
    std::string utf8;
    // Conversion serves only as a check here; the UTF-8 text is dropped and the wide path stored.
    // On failure the path stays empty, though the new format is kept.
    if (!Scribbal::CapturePathToUtf8(path, kMaxPathCharacters, utf8)) {
        return E_FAIL;
    }
    m_path = path;
    return S_OK;
}

HRESULT CLocalFileMuxerMgr::GetMultiplexer(ICaptureMultiplexer** multiplexer)
{
    if (!multiplexer) {
        return E_POINTER;
    }
    *multiplexer = nullptr;
    ICaptureMuxerPlugin* plugin = nullptr;
    // The result is still S_OK when no plugin could be made, so callers must test the pointer.
    if (CreateCaptureMuxerPlugin(&plugin) != S_OK || !plugin) {
        return S_OK;
    }
    // This reference is the caller's; the Release below gives up only the one from creation.
    plugin->QueryInterface(uuidof_class<ICaptureMultiplexer>::get_guid(), reinterpret_cast<void**>(multiplexer));
    plugin->SetOutputFormat(m_outputFormat);
    plugin->SetOutputFile(m_path.data());
    plugin->ConfigSetting();
    plugin->Release();
    return S_OK;
}
