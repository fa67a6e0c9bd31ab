// libbraidel's component table: its one creatable class is the file muxer's manager.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "braidel/CLocalFileMuxerMgr.h"

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CDesktopCaptureMgr", &CLSID_CLocalFileMuxerMgr, &CLocalFileMuxerMgr::CreateInstance},
};
int32_t g_cTemplates = 1;
}
