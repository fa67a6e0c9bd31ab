// The shipped libbraidel.so, loaded as the component runtime loads it: its exports, its tables and
// its registered class.

#include "LibraryExports.h"
#include "MuxerDriver.h"

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/IClassFactory.h"
#include "ComSupport/ILocalFileMuxerMgr.h"
#include "braidel/MuxerTables.h"

#include <dlfcn.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

// The sets are compared for equality, so a symbol exported by accident fails the test just as a
// missing one does. A new export has to be added to this list.
TEST(BraidelLibrary, ExportsOnlyItsEntryPointsIdentifiersTablesAndPluginFunction)
{
    bool ran = false;
    const std::set<std::string> names = exportedNames(BRAIDEL_BUILT_LIBRARY, &ran);
    if (!ran) {
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    EXPECT_EQ(names, componentExports({"CodecArray", "FFFormatList", "CodecFourCC_2_CodecID", "GetFFOutputFormat",
                                       "CreateCaptureMuxerPlugin"}));
}

// The headers give only the types here. Tables and functions are looked up in the loaded library
// by name, so the calls run its own code and not a copy linked into the test.
TEST(BraidelLibrary, TablesAndTheirLookups)
{
    void* library = dlopen(BRAIDEL_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    const auto* codecs = static_cast<const CodecFourCCPair*>(dlsym(library, "CodecArray"));
    const auto* formats = static_cast<const FFFormatEntry*>(dlsym(library, "FFFormatList"));
    const auto codecId = reinterpret_cast<decltype(&CodecFourCC_2_CodecID)>(dlsym(library, "CodecFourCC_2_CodecID"));
    const auto format = reinterpret_cast<decltype(&GetFFOutputFormat)>(dlsym(library, "GetFFOutputFormat"));
    ASSERT_TRUE(codecs && formats && codecId && format);

    // The order matters as well as the pairs: entry i of the library's table is compared with
    // entry i here. Several codes share one codec id, so a code cannot be recovered from its id.
    // Codes shorter than four characters are filled up with a blank.
    const std::pair<const char*, uint32_t> expected[] = {
        {"C264", AV_CODEC_ID_H264}, {"AAC ", AV_CODEC_ID_AAC},   {"VT64", AV_CODEC_ID_H264},
        {"VTHW", AV_CODEC_ID_H264}, {"N264", AV_CODEC_ID_H264},  {"I264", AV_CODEC_ID_H264},
        {"E264", AV_CODEC_ID_H264}, {"AAVC", AV_CODEC_ID_H264},  {"CAMF", AV_CODEC_ID_H264},
        {"UREG", AV_CODEC_ID_QPEG}, {"FJPG", AV_CODEC_ID_MJPEG}, {"MJPG", AV_CODEC_ID_MJPEG},
        {"MP3 ", AV_CODEC_ID_MP3}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(codecs[i].fourcc, fourccOf(expected[i].first)) << i;
        EXPECT_EQ(codecs[i].codecId, expected[i].second) << expected[i].first;
        EXPECT_EQ(codecId(fourccOf(expected[i].first)), expected[i].second) << expected[i].first;
    }
    // After the 13 entries comes one of zeros that ends the table. An unknown code and the code 0
    // both give id 0, which is libavcodec's "none".
    EXPECT_EQ(codecs[13].fourcc, 0u);
    EXPECT_EQ(codecs[13].codecId, 0u);
    EXPECT_EQ(codecId(fourccOf("XXXX")), 0u);
    EXPECT_EQ(codecId(0), 0u);

    // Addresses are compared, not contents: the lookup returns a pointer into the library's own
    // table. An unknown code gives null.
    EXPECT_EQ(format(fourccOf("CMP4")), &formats[0]);
    EXPECT_STREQ(formats[0].shortName, "mov");
    EXPECT_STREQ(formats[0].mimeText, "QuickTime / MOV");
    EXPECT_EQ(format(fourccOf("MP3 ")), &formats[1]);
    EXPECT_STREQ(formats[1].shortName, "mp3");
    EXPECT_STREQ(formats[1].description, "MP3 (MPEG audio layer 3)");
    EXPECT_STREQ(formats[1].mimeText, "audio/x-mpeg");
    EXPECT_EQ(format(fourccOf("CMP3")), nullptr);
}

// Follows the whole chain a client uses: class object, factory, manager, multiplexer, stream. Each
// object is released as soon as the next one is in hand.
TEST(BraidelLibrary, TheRegisteredManagerHandsOutAConfiguredMultiplexer)
{
    void* library = dlopen(BRAIDEL_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    const auto* clsid = static_cast<const _GUID*>(dlsym(library, "CLSID_CLocalFileMuxerMgr"));
    const auto* templates = static_cast<const CFactoryTemplate*>(dlsym(library, "g_Templates"));
    ASSERT_TRUE(getClassObject && clsid && templates);
    // The template's name speaks of another class than the class id does; the text is checked
    // exactly as it stands in the table.
    EXPECT_STREQ(templates[0].m_Name, L"Create CDesktopCaptureMgr");

    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidManager = ComGuidText::fromLiteral(ComGuidText::IID_ILocalFileMuxerMgr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(*clsid, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ILocalFileMuxerMgr* manager = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, iidManager, reinterpret_cast<void**>(&manager)), S_OK);
    factory->Release();

    const std::string path = testPath("managed.mp4");
    std::wstring wide = wideOf(path);
    EXPECT_EQ(manager->SetOutputFile(FourCC::CMP4, wide.data()), S_OK);
    // 512 characters are one more than the longest path accepted. The good path is set again
    // afterwards so that the multiplexer has one, whatever the refusal left behind.
    std::wstring tooLong(512, L'x');
    EXPECT_EQ(manager->SetOutputFile(FourCC::CMP4, tooLong.data()), E_FAIL);
    EXPECT_EQ(manager->SetOutputFile(FourCC::CMP4, wide.data()), S_OK);
    EXPECT_EQ(manager->GetMultiplexer(nullptr), E_POINTER);
    ICaptureMultiplexer* multiplexer = nullptr;
    ASSERT_EQ(manager->GetMultiplexer(&multiplexer), S_OK);
    // Released before the multiplexer is used, so what follows also shows that the multiplexer
    // outlives its manager.
    manager->Release();
    ASSERT_TRUE(multiplexer);
    unsigned int format = 0;
    EXPECT_EQ(multiplexer->GetFileFormat(&format), S_OK);
    EXPECT_EQ(format, FourCC::CMP4);
    _StreamEncodeSetting setting = videoSetting(FourCC::MJPG, 30, 160, 120);
    ICaptureESStream* stream = nullptr;
    ASSERT_EQ(multiplexer->NewESStream(&setting, nullptr, &stream), S_OK);
    // Open and Close succeed without a single frame written.
    EXPECT_EQ(multiplexer->Open(), S_OK);
    EXPECT_EQ(multiplexer->Close(), S_OK);
    stream->Release();
    // The caller held the only reference.
    EXPECT_EQ(multiplexer->Release(), 0u);
}
