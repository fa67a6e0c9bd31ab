/*
 * Supplies the one component that the class factory can create in these tests and keeps count of
 * its objects. g_Templates ties a class identifier to CreateInstance, which builds the object.
 * Constructor and destructor update two atomic totals, which the tests read to see whether an
 * object was destroyed.
 */
#include "TestComponent.h"

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"

#include <atomic>
#include <new>

#ifndef TEST_COMPONENT_MARKER
#define TEST_COMPONENT_MARKER 1
#endif

namespace {
std::atomic<int32_t> g_live{0};
std::atomic<int32_t> g_destroyed{0};
} // namespace

extern "C" {
CFactoryTemplate g_Templates[] = {
    {L"Create CTestComponent", &CLSID_CLocalFileMuxerMgr, &CTestComponent::CreateInstance},
};
// Must equal the number of entries in g_Templates.
int32_t g_cTemplates = 1;
}

CTestComponent::CTestComponent(IUnknown* outer) : CUnknown(outer)
{
    ++g_live;
}

CTestComponent::~CTestComponent()
{
    --g_live;
    ++g_destroyed;
}

scombase::CUnknown* CTestComponent::CreateInstance(IUnknown* outer, int* result)
{
    auto* object = new (std::nothrow) CTestComponent(outer);
    if (!object) {
        *result = E_FAIL;
        return nullptr;
    }
    // The new object is handed over with one reference, so a single NonDelegatingRelease destroys
    // it.
    object->NonDelegatingAddRef();
    return object;
}

HRESULT CTestComponent::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ITestProbe>::get_guid()) {
        return scombase::GetInterface(static_cast<ITestProbe*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

int CTestComponent::Marker()
{
    return TEST_COMPONENT_MARKER;
}

int32_t CTestComponent::LiveObjects()
{
    return g_live.load();
}

int32_t CTestComponent::DestroyedObjects()
{
    return g_destroyed.load();
}
