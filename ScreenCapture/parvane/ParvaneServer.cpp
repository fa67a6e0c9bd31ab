// libparvane's component table: its one creatable class is the loss converter.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "parvane/CCaptureLossConverter.h"

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CaptureEngine", &CLSID_CCaptureLossConverter, &CCaptureLossConverter::CreateInstance},
};
int32_t g_cTemplates = 1;
}
