/*
 * Passes each C-linkage entry point straight to CFactory and returns its result unchanged, so no
 * state is held here.
 */
#include "ComSupport/ComServer.h"

#include "ComSupport/CFactory.h"

extern "C" {

HRESULT DllGetClassObject(const _GUID& clsid, const _GUID& iid, void** out)
{
    return CFactory::GetClassObject(clsid, iid, out);
}

HRESULT DllCanUnloadNow()
{
    return CFactory::CanUnloadNow();
}

HRESULT DllRegisterServer()
{
    return CFactory::RegisterAll();
}

HRESULT DllUnregisterServer()
{
    return CFactory::UnregisterAll();
}
}
