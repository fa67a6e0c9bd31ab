// libtimbrix's component table: its one creatable class is the audio mixer.

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "timbrix/CCaptureAudioMixer.h"

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CCaptureAudioMixer", &CLSID_CCaptureAudioMixer, &CCaptureAudioMixer::CreateInstance},
};
int32_t g_cTemplates = 1;
}
