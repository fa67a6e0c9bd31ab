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
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    EXPECT_EQ(names, componentExports({"CreateIPPFrame", "mapFourCC2PixelFormat", "mapFourCC2ImageFormat"}));
}

TEST(SolvaneLibrary, AnswersThroughItsExports)
{
    void* library = dlopen(SOLVANE_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    const auto map = reinterpret_cast<decltype(&mapFourCC2PixelFormat)>(dlsym(library, "mapFourCC2PixelFormat"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map(MakeFourCC("YV12")), AV_PIX_FMT_YUV420P);

    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    const auto* engine = static_cast<const _GUID*>(dlsym(library, "CLSID_CCaptureEngineEx"));
    ASSERT_TRUE(getClassObject && engine);
    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidUnknown = ComGuidText::fromLiteral(ComGuidText::IID_IUnknown);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(*engine, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_TRUE(factory);
    IUnknown* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iidUnknown, reinterpret_cast<void**>(&object)), S_OK);
    ASSERT_TRUE(object);
    factory->Release();
    // The engine answers its interface, and the caller holds its only reference.
    constexpr _GUID iidEngine = ComGuidText::fromLiteral(ComGuidText::IID_ICaptureEngineEx);
    IUnknown* engineInterface = nullptr;
    EXPECT_EQ(object->QueryInterface(iidEngine, reinterpret_cast<void**>(&engineInterface)), S_OK);
    ASSERT_TRUE(engineInterface);
    engineInterface->Release();
    EXPECT_EQ(object->Release(), 0u);
}
