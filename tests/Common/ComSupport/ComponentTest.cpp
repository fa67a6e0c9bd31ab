// The component base through a small test component: the factory the library hands out, creation
// with and without an outer object, reference counts and interface lookup.

#include "TestComponent.h"

#include "ComSupport/CFactory.h"
#include "ComSupport/ComServer.h"
#include "libtessel/libtessel.h"

#include <gtest/gtest.h>

namespace {

// An outer object that counts the references its inner object forwards to it.
class CountingOuter : public IUnknown {
public:
    // Refuses every interface, IUnknown included, and clears the output, so a query that ends here
    // shows up as E_NOINTERFACE and one more in the count.
    HRESULT QueryInterface(const _GUID&, void** out) override
    {
        *out = nullptr;
        ++queries;
        return E_NOINTERFACE;
    }
    // Release only counts and never deletes, because the tests keep this object on the stack. The
    // count starts at 1 for the test's own reference.
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }

    int references = 1;
    int queries = 0;
};

// The caller owns the one reference returned and must release it. A failed lookup is recorded
// without stopping the test, so callers assert on null before they use the result.
IClassFactory* factory()
{
    IClassFactory* result = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_CLocalFileMuxerMgr, IID_IClassFactory, reinterpret_cast<void**>(&result)), S_OK);
    return result;
}

} // namespace

TEST(ComponentFactory, ClassObjectOnlyForTheFactoryInterfacesOfARegisteredClass)
{
    // The non-null start value shows that the call itself cleared the pointer on failure.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(CLSID_CLocalFileMuxerMgr, uuidof_class<ITestProbe>::get_guid(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // This class has no entry in g_Templates, so not even IClassFactory can be had for it.
    EXPECT_EQ(DllGetClassObject(CLSID_CCaptureEngineEx, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(DllGetClassObject(CLSID_CLocalFileMuxerMgr, IID_IClassFactory, nullptr), E_POINTER);

    IUnknown* unknown = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_CLocalFileMuxerMgr, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    ASSERT_NE(unknown, nullptr);
    IClassFactory* asFactory = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&asFactory)), S_OK);
    EXPECT_EQ(unknown->QueryInterface(uuidof_class<ITestProbe>::get_guid(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // Both pointers lead to one factory holding two references, since the refused query added
    // none: the releases return 1, then 0.
    EXPECT_EQ(asFactory->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);

    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    EXPECT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST(ComponentFactory, CreateInstanceHandsOutExactlyOneReference)
{
    IClassFactory* classFactory = factory();
    ASSERT_NE(classFactory, nullptr);
    ITestProbe* probe = nullptr;
    ASSERT_EQ(
        classFactory->CreateInstance(nullptr, uuidof_class<ITestProbe>::get_guid(), reinterpret_cast<void**>(&probe)),
        S_OK);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Marker(), 1);
    EXPECT_EQ(CTestComponent::LiveObjects(), 1);

    // The same object behind every interface; references counted across them.
    IUnknown* unknown = nullptr;
    // The count goes from 1 to 2 with this query, back to 1 with the release through unknown, to 2
    // and 1 around AddRef, and to 0 with the last release, which destroys the object.
    ASSERT_EQ(probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_TRUE(scombase::IsEqualObject(probe, unknown));
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(probe->AddRef(), 2u);
    EXPECT_EQ(probe->Release(), 1u);

    EXPECT_EQ(probe->Release(), 0u);
    EXPECT_EQ(CTestComponent::LiveObjects(), 0);
    // Destructions are counted for the whole process, so this 1 holds only if no earlier test
    // destroyed a component.
    EXPECT_EQ(CTestComponent::DestroyedObjects(), 1);
    // The lock count is static and outlives this factory, so each lock has to be undone before the
    // test ends.
    EXPECT_EQ(classFactory->LockServer(1), S_OK);
    EXPECT_EQ(CFactory::s_cServerLocks, 1);
    EXPECT_EQ(classFactory->LockServer(0), S_OK);
    EXPECT_EQ(CFactory::s_cServerLocks, 0);
    EXPECT_EQ(classFactory->Release(), 0u);
}

TEST(ComponentFactory, FailedQueryDestroysTheNewObject)
{
    IClassFactory* classFactory = factory();
    ASSERT_NE(classFactory, nullptr);
    void* out = reinterpret_cast<void*>(0x1);
    // The component is constructed before its query finds no match, so one destruction is counted
    // and nothing stays alive.
    EXPECT_EQ(classFactory->CreateInstance(nullptr, uuidof_class<ITestUnanswered>::get_guid(), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CTestComponent::LiveObjects(), 0);
    EXPECT_EQ(CTestComponent::DestroyedObjects(), 1);
    classFactory->Release();
}

TEST(ComponentFactory, AggregationOnlyThroughIUnknown)
{
    IClassFactory* classFactory = factory();
    ASSERT_NE(classFactory, nullptr);
    CountingOuter outer;

    void* out = reinterpret_cast<void*>(0x1);
    // The interfaces of an aggregated object count on the outer one, so a caller given ITestProbe
    // here would hold nothing that controls the inner object's life.
    EXPECT_EQ(classFactory->CreateInstance(&outer, uuidof_class<ITestProbe>::get_guid(), &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CTestComponent::DestroyedObjects(), 0) << "refused before anything was created";

    // The outer object gets the inner's own (non-delegating) IUnknown...
    IUnknown* inner = nullptr;
    ASSERT_EQ(classFactory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    ASSERT_NE(inner, nullptr);
    ITestProbe* probe = nullptr;
    // The query goes to the inner object's own lookup, but the reference it adds lands on the
    // outer object, taking it from 1 to 2.
    ASSERT_EQ(inner->QueryInterface(uuidof_class<ITestProbe>::get_guid(), reinterpret_cast<void**>(&probe)), S_OK);
    // ...and the inner's interfaces count their references on the outer object.
    EXPECT_EQ(outer.references, 2);
    probe->AddRef();
    EXPECT_EQ(outer.references, 3);
    void* ignored = nullptr;
    // This call is forwarded to the outer object, which refuses it although the component does
    // implement ITestProbe.
    EXPECT_EQ(probe->QueryInterface(uuidof_class<ITestProbe>::get_guid(), &ignored), E_NOINTERFACE);
    EXPECT_EQ(outer.queries, 1);
    probe->Release();
    probe->Release();
    EXPECT_EQ(outer.references, 1);
    EXPECT_EQ(CTestComponent::LiveObjects(), 1);
    // This last reference alone keeps the component alive. The probe references must be given back
    // first, because that pointer dies with the object.
    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(CTestComponent::LiveObjects(), 0);
    classFactory->Release();
}

TEST(ComponentBase, QueryInterfaceAndHelpers)
{
    int result = 7;
    scombase::CUnknown* object = CTestComponent::CreateInstance(nullptr, &result);
    EXPECT_EQ(result, 7) << "the creation result is left untouched on success";
    ASSERT_NE(object, nullptr);
    // With no outer object the component is its own owner, through its non-delegating interface
    // viewed as IUnknown.
    EXPECT_EQ(object->GetOwner(), reinterpret_cast<IUnknown*>(static_cast<scombase::INonDelegatingUnknown*>(object)));

    EXPECT_EQ(object->NonDelegatingQueryInterface(IID_IUnknown, nullptr), E_POINTER);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(object->NonDelegatingQueryInterface(IID_ICaptureStreamEx, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(scombase::GetInterface(object->GetOwner(), nullptr), E_POINTER);

    CountingOuter other;
    EXPECT_FALSE(scombase::IsEqualObject(object->GetOwner(), &other)) << "a failed query is not the same object";
    // Equal pointers have to be enough here, since this object refuses the identity query.
    EXPECT_TRUE(scombase::IsEqualObject(&other, &other));
    // Creation gave one reference and the failed calls above added none, so a single release ends
    // the object.
    EXPECT_EQ(object->NonDelegatingRelease(), 0u);
    EXPECT_EQ(CTestComponent::LiveObjects(), 0);
}
