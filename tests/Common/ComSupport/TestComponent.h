#pragma once

#include "TestProbe.h"

#include "ComSupport/CUnknown.h"

#include <cstdint>

// The test component: registered in g_Templates under CLSID_CLocalFileMuxerMgr (so that a copy
// named libbraidel.so is what the component runtime loads for that class), answering ITestProbe.
class CTestComponent : public scombase::CUnknown, public ITestProbe {
public:
    DECLARE_IUNKNOWN

    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    int Marker() override;

    // Objects alive now, and destroyed since the start (the destructor spy).
    static int32_t LiveObjects();
    static int32_t DestroyedObjects();

private:
    explicit CTestComponent(IUnknown* outer);
    ~CTestComponent() override;
};
