// The shipped libkestrix.so as an outside caller loads it, and the V4L2 path on a real camera where
// the machine has one.

#include "KestrixFixtures.h"
#include "LibraryExports.h"

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/ICaptureMgr.h"
#include "ComSupport/IClassFactory.h"
#include "kestrix/CCameraCaptureStream.h"
#include "kestrix/V4L2CameraBackend.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

// The exported names are compared as a whole set, so an extra export fails the test just as a lost
// one does. A change to the library's exports has to be matched in this list.
TEST(KestrixLibrary, ExportsItsEntryPointsIdentifiersAndHelpersButNoTimedLock)
{
    bool ran = false;
    const std::set<std::string> names = exportedNames(KESTRIX_BUILT_LIBRARY, &ran);
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    const std::set<std::string> expected = identifierNamesAnd(
        {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer", "g_Templates",
         "g_cTemplates", "CreateCaptureMgrInstance", "InterlockedIncrement", "InterlockedDecrement",
         "InterlockedIncrement64", "InterlockedDecrement64", "ConvertUTF8toUTF32", "Char2WChar", "VAVGetMicrosecond",
         "IID_IUnknown", "IID_IClassFactory"});
    EXPECT_EQ(names, expected);
    // An exported function of this name could take the place of the system's one for other code in
    // the process.
    EXPECT_EQ(names.count("pthread_mutex_timedlock"), 0u);
}

// A call bound inside the library at link time leaves no relocation carrying the symbol's name, so
// searching the relocation listing for the name shows how the call is bound.
TEST(KestrixLibrary, BindsItsOwnCallsToItsOwnCounters)
{
    // No dynamic relocation names the counters: the library's calls cannot reach another
    // library's InterlockedIncrement, such as libtessel's.
    const std::string command = std::string("readelf -rW '") + KESTRIX_BUILT_LIBRARY + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string relocations;
    char line[512];
    // A line longer than the buffer arrives in pieces; appending them restores it, so a name split
    // between two reads is still found.
    while (std::fgets(line, sizeof line, pipe)) {
        relocations += line;
    }
    // Empty output has to skip the test, since the searches below would pass on it without having
    // checked anything.
    if (pclose(pipe) != 0 || relocations.empty()) {
        GTEST_SKIP() << "readelf is not available";
    }
    EXPECT_EQ(relocations.find("Interlocked"), std::string::npos);
    EXPECT_EQ(relocations.find("timedlock"), std::string::npos);
}

TEST(KestrixLibrary, HandsOutItsManagerAndListsTheMachinesCameras)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps the
    // library's names from serving other libraries, so everything is fetched through dlsym.
    void* library = dlopen(KESTRIX_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    const auto* clsid = static_cast<const _GUID*>(dlsym(library, "CLSID_VAVCaptureMgr"));
    const auto* templates = static_cast<const CFactoryTemplate*>(dlsym(library, "g_Templates"));
    ASSERT_TRUE(getClassObject && clsid && templates);
    EXPECT_EQ(std::wstring(templates[0].m_Name), L"Create CaptureMgr");

    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidManager = ComGuidText::fromLiteral(ComGuidText::IID_ICaptureMgr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(*clsid, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ICaptureMgr* manager = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iidManager, reinterpret_cast<void**>(&manager)), S_OK);
    // The manager does not depend on the factory's reference, so that one can go before the
    // manager is used.
    factory->Release();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->InitInstance(), S_OK);
    // Starting at -1 makes the check below fail if the call succeeds without writing a count.
    int count = -1;
    EXPECT_EQ(manager->GetCaptureCount(&count), S_OK);
    EXPECT_GE(count, 0);
    // A machine without cameras is accepted: the loop is skipped and the query past the end then
    // asks for index 0.
    for (int i = 0; i < count; ++i) {
        Capture_Info info{};
        EXPECT_EQ(manager->GetCaptureInfo(i, &info), S_OK);
        EXPECT_EQ(info.kind, 1);
        EXPECT_EQ(info.index, i);
        EXPECT_GT(std::wcslen(info.uniqueId), 0u);
    }
    // Valid indices run from 0 to count - 1, so `count` itself is the first that must be refused.
    Capture_Info beyond{};
    EXPECT_EQ(manager->GetCaptureInfo(count, &beyond), E_FAIL);
    manager->Release();
}

// Runs the real path from device listing through a session to one video frame. It needs a device
// that is connected and not in use elsewhere, and skips when there is none.
TEST(KestrixV4L2, StreamsFromARealCaptureDevice)
{
    kestrix::V4L2CameraBackend backend;
    std::vector<std::shared_ptr<kestrix::CameraDevice>> devices;
    ASSERT_TRUE(backend.devices(&devices));
    std::shared_ptr<kestrix::CameraDevice> usable;
    // The first device that qualifies is taken; a busy one could refuse to stream for reasons
    // outside this code.
    for (const auto& device : devices) {
        if (!device->isInUseByAnotherApplication() && device->isConnected()) {
            usable = device;
            break;
        }
    }
    if (!usable) {
        GTEST_SKIP() << "no free V4L2 capture device on this machine";
    }
    EXPECT_FALSE(usable->formats().empty());
    std::shared_ptr<kestrix::CameraSession> session = backend.createSession(usable);
    ASSERT_TRUE(session);
    {
        // The stream runs over the V4L2 session directly, whatever backend the core was linked with.
        auto* stream = new CCameraCaptureStream(nullptr, 0, session);
        IUnknown* unknown = nullptr;
        // The non-delegating query is used to get the new stream's own IUnknown, from which the
        // other interfaces are then asked.
        ASSERT_EQ(
            stream->NonDelegatingQueryInterface(uuidof_class<IUnknown>::get_guid(), reinterpret_cast<void**>(&unknown)),
            S_OK);
        Ref<IUnknown> held(unknown);
        auto source = queryRef<ICaptureStreamEx>(unknown);
        ASSERT_EQ(source->Init(), S_OK);
        ASSERT_EQ(source->Start(), S_OK);
        MEDIA_FRAME* frame = nullptr;
        // LockFrame is called once, without the retries of lockFrame, so the first frame must
        // arrive within its own wait.
        ASSERT_EQ(source->LockFrame(&frame), S_OK);
        EXPECT_EQ(frame->mediaType, MEDIA_KIND_VIDEO);
        EXPECT_GT(frame->pts, 0);
        // The fields are read before the frame is handed back. The stop comes last, while the
        // references are still held; they end with this block, before the session and the backend
        // go.
        source->UnlockFrame(frame);
        queryRef<ICaptureStreamControl>(unknown)->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}
