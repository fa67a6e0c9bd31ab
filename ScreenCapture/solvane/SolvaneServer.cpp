// libsolvane's component table: its one creatable class is the capture engine.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"

namespace {

// The capture engine is not compiled into this build of the library: the factory answers "class
// not available" for it.
scombase::CUnknown* CreateCaptureEngine(IUnknown*, int* result)
{
    if (result) {
        *result = CLASS_E_CLASSNOTAVAILABLE;
    }
    return nullptr;
}

} // namespace

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CaptureEngine", &CLSID_CCaptureEngineEx, &CreateCaptureEngine},
};
int32_t g_cTemplates = 1;
}
