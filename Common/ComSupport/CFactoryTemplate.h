#pragma once

#include "ComSupport/ComTypes.h"

class IUnknown;
namespace scombase {
class CUnknown;
}

// One creatable class of a library: its name, its class identifier and its creation function
// (outer object, result out), which answers the new object holding one reference, or null.
struct CFactoryTemplate {
    const wchar_t* m_Name;
    const _GUID* m_ClsID;
    scombase::CUnknown* (*m_lpfnNew)(IUnknown* outer, int* result);
};

// Each capture library defines its table and its length (1) with C linkage; both are exported.
extern "C" {
COM_EXPORT extern CFactoryTemplate g_Templates[];
COM_EXPORT extern int32_t g_cTemplates;
}
