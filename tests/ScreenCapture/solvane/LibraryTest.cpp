// The shipped libsolvane.so, loaded as an outside caller loads it: what it exports and answers.

#include "LibraryExports.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/IClassFactory.h"
#include "solvane/FourCCFormats.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

TEST(SolvaneLibrary, ExportsOnlyItsEntryPointsIdentifiersAndFrameHelpers)
{
    bool ran = false;
    const std::set<std::string> names = exportedNames(SOLVANE_BUILT_LIBRARY, &ran);
    // A missing tool says nothing about the library, so the test is skipped instead of failing.
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    std::set<std::string> expected{"DllCanUnloadNow",     "DllGetClassObject",     "DllRegisterServer",
                                   "DllUnregisterServer", "g_Templates",           "g_cTemplates",
                                   "CreateIPPFrame",      "mapFourCC2PixelFormat", "mapFourCC2ImageFormat"};
    expected.merge(identifierNames());
    // The sets must be equal: an extra export fails the test just as a missing one does.
    EXPECT_EQ(names, expected);
}

TEST(SolvaneLibrary, AnswersThroughItsExports)
{
    void* library = dlopen(SOLVANE_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    // Taking the type from the declared function keeps the cast in step with the header's
    // signature.
    const auto map = reinterpret_cast<decltype(&mapFourCC2PixelFormat)>(dlsym(library, "mapFourCC2PixelFormat"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map(MakeFourCC("YV12")), AV_PIX_FMT_YUV420P);

    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    // This symbol is data, not a function: dlsym gives the address of the GUID inside the library,
    // which is then passed on as the class to look up.
    const auto* engine = static_cast<const _GUID*>(dlsym(library, "CLSID_CCaptureEngineEx"));
    ASSERT_TRUE(getClassObject && engine);
    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidUnknown = ComGuidText::fromLiteral(ComGuidText::IID_IUnknown);
    IClassFactory* factory = nullptr;
    // Getting a factory only shows that the class is listed; whether an object can be made is
    // asked separately below.
    ASSERT_EQ(getClassObject(*engine, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_TRUE(factory);
    void* object = nullptr;
    // The engine class is not part of this build: the table names it, the factory answers that.
    EXPECT_EQ(factory->CreateInstance(nullptr, iidUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    // A failed CreateInstance must leave the out pointer null, so that a caller has nothing to
    // release.
    EXPECT_EQ(object, nullptr);
    // Gives back the reference that getClassObject handed out.
    factory->Release();
}
