/*
 * Builds a muxer and counts the caller's reference by hand, since the plain cast adds none.
 */
#include "braidel/BraidelExports.h"

#include "braidel/CFFCaptureMuxer.h"

extern "C" HRESULT CreateCaptureMuxerPlugin(ICaptureMuxerPlugin** plugin)
{
    if (!plugin) {
        return E_POINTER;
    }
    auto* muxer = new CFFCaptureMuxer();
    muxer->NonDelegatingAddRef();
    *plugin = static_cast<ICaptureMuxerPlugin*>(muxer);
    return S_OK;
}
