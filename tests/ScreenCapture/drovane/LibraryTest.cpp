// The shipped libdrovane.so, loaded as an outside caller loads it: what it exports and answers
// without a display.

#include "LibraryExports.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ICaptureStream.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "drovane/DrovaneExports.h"

#include <dlfcn.h>

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

TEST(DrovaneLibrary, ExportsTheSourceFunctionsAndIdentifiersButNoClassFactory)
{
    bool ran = false;
    // The ran flag tells a missing nm from a library that exports nothing; without the tool the
    // test is skipped, not failed.
    const std::set<std::string> names = exportedNames(DROVANE_BUILT_LIBRARY, &ran);
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    std::set<std::string> expected{"CreateAVFCaptureSource",  "AVFCaptureInit",         "AVFCaptureUninit",
                                   "LockAVFCaptureFrame",     "UnlockAVCaptureFrame",   "SetAVFFrameCallback",
                                   "SetAVCaptureCrop",        "SetAVCaptureColor",      "SetAVCaptureFPS",
                                   "SetAVCaptureScaleFactor", "GetAVCaptureSourceSize", "DestroyAVFCaptureSource",
                                   "AVFCleanStaff",           "CreateAVFCaptureStream", "ResetSystemRecordAudioDevice",
                                   "FuncAVFFrameCallback"};
    expected.merge(identifierNames());
    // The sets must be equal, so a new export fails the test as surely as a lost one and has to be
    // added above.
    EXPECT_EQ(names, expected);
}

TEST(DrovaneLibrary, AnswersThroughItsExportsWithoutADisplay)
{
    // With no display, Init below has to fail, which is the state under test.
    unsetenv("DISPLAY");
    void* library = dlopen(DROVANE_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    // decltype takes the signature from the header without calling or linking the function, so the
    // address used is the one in the loaded library.
    const auto reset =
        reinterpret_cast<decltype(&ResetSystemRecordAudioDevice)>(dlsym(library, "ResetSystemRecordAudioDevice"));
    const auto create = reinterpret_cast<decltype(&CreateAVFCaptureStream)>(dlsym(library, "CreateAVFCaptureStream"));
    const auto* iidEx = static_cast<const _GUID*>(dlsym(library, "IID_ICaptureStreamEx"));
    ASSERT_TRUE(reset && create && iidEx);
    reset();

    ICaptureStream* stream = create(0);
    ASSERT_TRUE(stream);
    ICaptureStreamEx* pull = nullptr;
    ASSERT_EQ(stream->QueryInterface(*iidEx, reinterpret_cast<void**>(&pull)), S_OK);
    EXPECT_EQ(pull->Init(), E_FAIL);
    // No frame before a successful Init; the locks are given back all the same.
    MEDIA_FRAME stale{};
    // Points at a real object beforehand, so a null afterwards shows that the failed lock cleared
    // it.
    MEDIA_FRAME* frame = &stale;
    EXPECT_EQ(pull->LockFrame(&frame), E_FAIL);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(pull->UnlockFrame(frame), S_OK);
    // One reference came from create and one from QueryInterface: the first Release leaves 1, the
    // second 0, so the failed Init and the locks have kept none.
    EXPECT_EQ(pull->Release(), 1u);
    EXPECT_EQ(stream->Release(), 0u);
}
