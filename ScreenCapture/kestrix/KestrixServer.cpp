// libkestrix's component table, its one creatable class being the capture manager, and the
// component runtime's two identifiers, which libkestrix carries itself.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "kestrix/CNLECaptureMgr.h"

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CaptureMgr", &CLSID_VAVCaptureMgr, &CNLECaptureMgr::CreateInstance},
};
int32_t g_cTemplates = 1;

COM_EXPORT extern const _GUID IID_IUnknown;
COM_EXPORT extern const _GUID IID_IClassFactory;
const _GUID IID_IUnknown = ComGuidText::fromLiteral(ComGuidText::IID_IUnknown);
const _GUID IID_IClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
}
