#pragma once

// libbraidel's plain export beside its tables (braidel/MuxerTables.h) and the component entry
// points.

#include "ComSupport/ComTypes.h"

class ICaptureMuxerPlugin;

extern "C" {
// A new multiplexer's set-up interface with one reference for the caller: 0, or 0x80000005 for a
// null out pointer.
COM_EXPORT HRESULT CreateCaptureMuxerPlugin(ICaptureMuxerPlugin** plugin);
}
