// libsolvane's component table: its one creatable class is the capture engine.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "solvane/CCaptureEngineEx.h"

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CaptureEngine", &CLSID_CCaptureEngineEx, &CCaptureEngineEx::CreateInstance},
};
int32_t g_cTemplates = 1;
}
