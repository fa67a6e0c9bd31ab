#pragma once

// The four component entry points every capture library exports (C linkage, found with dlsym).
// They serve the library's own g_Templates (CFactoryTemplate.h).

#include "ComSupport/ComTypes.h"

extern "C" {
// Forwards to CFactory::GetClassObject.
COM_EXPORT HRESULT DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out);
// These three answer 0 and do nothing else.
COM_EXPORT HRESULT DllCanUnloadNow();
COM_EXPORT HRESULT DllRegisterServer();
COM_EXPORT HRESULT DllUnregisterServer();
}
