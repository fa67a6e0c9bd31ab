// QVCreateInstance end to end: a copy of libtessel and a test component, named as a registered
// library, in a folder of their own.

#include "TesselCopy.h"
#include "TestProbe.h"

#include "support/TestHome.h"

#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr _GUID kProbe = ComGuidText::fromLiteral(ComGuidText::IID_ITestProbe);
constexpr _GUID kMuxerClass = ComGuidText::fromLiteral(ComGuidText::CLSID_CLocalFileMuxerMgr);
constexpr _GUID kEngineClass = ComGuidText::fromLiteral(ComGuidText::CLSID_CCaptureEngineEx);

// Only builds the path; copyLibrary creates the folder when the first file goes in.
QString folder(const char* name)
{
    return TestHome::path() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

TEST(QVCreateInstance, CreatesARegisteredClassFromTheLibraryBesideIt)
{
    // Loading copies libtessel alone. The component is added afterwards, so the class lookup has
    // to find it at the time of the createInstance call.
    const TesselCopy tessel = TesselCopy::load(folder("app"));
    ASSERT_TRUE(tessel.isComplete()) << qPrintable(tessel.error);
    ASSERT_TRUE(copyLibrary(QStringLiteral(TEST_COMPONENT_A), tessel.folder, QStringLiteral("libbraidel.so")));

    ITestProbe* probe = nullptr;
    ASSERT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, kProbe, reinterpret_cast<void**>(&probe)), S_OK);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Marker(), 1);
    EXPECT_EQ(probe->Release(), 0u) << "exactly one reference handed out";

    // The pointer starts as a non-null dummy, so the null check below proves that the failing call
    // cleared it rather than left it untouched.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, ComGuidText::fromLiteral(ComGuidText::IID_ITestUnanswered),
                                    &out),
              E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, kProbe, nullptr), E_POINTER);

    // A registered file that does not hold the class answers the library's own result.
    ASSERT_TRUE(copyLibrary(QStringLiteral(TEST_COMPONENT_A), tessel.folder, QStringLiteral("libsolvane.so")));
    // Here the library is found and loaded, but component A has no engine class, so the refusal
    // comes from the component and not from the lookup.
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(tessel.createInstance(kEngineClass, nullptr, 1, kProbe, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
}

TEST(QVCreateInstance, RefusesUnregisteredClassesAndMissingLibraries)
{
    const TesselCopy tessel = TesselCopy::load(folder("app"));
    ASSERT_TRUE(tessel.isComplete()) << qPrintable(tessel.error);

    // Two different causes give the same result code: first a class identifier with no
    // registration, then a registered class whose library file is absent.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(
        tessel.createInstance(ComGuidText::fromLiteral(ComGuidText::CLSID_CCaptureEngine), nullptr, 1, kProbe, &out),
        CLASS_E_CLASSNOTAVAILABLE)
        << "declared but not registered";
    EXPECT_EQ(out, nullptr);

    out = reinterpret_cast<void*>(0x1);
    // This holds only while the app folder has no libbraidel.so. The first test puts one in a
    // folder of that name, so the two tests must not run against the same home.
    EXPECT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, kProbe, &out), CLASS_E_CLASSNOTAVAILABLE)
        << "no libbraidel.so beside libtessel";
    EXPECT_EQ(out, nullptr);
}

TEST(QVCreateInstance, NeverUsesASameNamedLibraryElsewhere)
{
    const TesselCopy tessel = TesselCopy::load(folder("app"));
    ASSERT_TRUE(tessel.isComplete()) << qPrintable(tessel.error);

    // Another libbraidel.so, already loaded in the process and in the working folder.
    const QString elsewhere = folder("elsewhere");
    ASSERT_TRUE(copyLibrary(QStringLiteral(TEST_COMPONENT_B), elsewhere, QStringLiteral("libbraidel.so")));
    // The handle is dropped on purpose: the library stays loaded, with its symbols global, for the
    // rest of the process. A lookup by bare name or by global symbol could then pick up component
    // B.
    ASSERT_NE(
        dlopen(QFile::encodeName(elsewhere + QStringLiteral("/libbraidel.so")).constData(), RTLD_NOW | RTLD_GLOBAL),
        nullptr)
        << dlerror();
    // Moving into that folder also exposes a lookup relative to the working folder. The change
    // lasts for the rest of the process.
    ASSERT_EQ(chdir(QFile::encodeName(elsewhere).constData()), 0);

    void* out = reinterpret_cast<void*>(0x1);
    // With component B loaded and in the working folder, the answer must still equal the one for
    // no library at all.
    EXPECT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, kProbe, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);

    // Once component A lies beside libtessel, the same call must succeed, which also shows that
    // the earlier failure is not remembered.
    ASSERT_TRUE(copyLibrary(QStringLiteral(TEST_COMPONENT_A), tessel.folder, QStringLiteral("libbraidel.so")));
    ITestProbe* probe = nullptr;
    ASSERT_EQ(tessel.createInstance(kMuxerClass, nullptr, 1, kProbe, reinterpret_cast<void**>(&probe)), S_OK);
    EXPECT_EQ(probe->Marker(), 1) << "the library beside libtessel, not the one loaded before";
    probe->Release();
}
