// Identifiers, codes and records as other libraries see them.

#include "ComSupport/CaptureInterfaces.h"
#include "ComSupport/GuidText.h"
#include "libtessel/libtessel.h"

#include <cstring>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

// Interfaces carry no virtual destructor: it would put two slots ahead of their operations.
template <class... I> constexpr bool noVirtualDestructor = (!std::has_virtual_destructor_v<I> && ...);
// Checked at compile time: one virtual destructor among these types stops the build. The list is
// kept by hand, so a new interface is covered only once it is added here.
static_assert(noVirtualDestructor<IUnknown, IClassFactory, ICaptureEngineEx, IEncodeFilter, ICaptureStreamEx,
                                  ICaptureStream, ICaptureStreamPushFrameHandler, ICaptureStreamPushFrameRegister,
                                  ICaptureStreamSetting, ICaptureStreamControl, ICaptureStreamProperty,
                                  ICaptureFilterEx, IColorConverterFilter, ICaptureMultiplexer, ICaptureESStream,
                                  IESStreamPropertySetting, ILocalFileMuxerMgr, ICaptureMuxerPlugin, ICaptureAudioMixer,
                                  IAudioVolumeSetting, ICaptureMgr, IVideoStreamCtrl, ICaptureLossConverter>);

namespace {

// Pairs the address of an exported constant with the text it must equal; the name only labels a
// failure.
struct NamedGuid {
    const char* name;
    const char* text;
    const _GUID* constant;
};

// Each list macro calls the macro it is given once per entry, so identifiers added to those lists
// are tested without a change here. The class list passes a third argument, which NAMED_CLASS
// drops.
const NamedGuid kExported[] = {
#define NAMED_GUID(name, text) {#name, text, &name},
#define NAMED_CLASS(name, text, file) {#name, text, &name},
    COM_RUNTIME_GUIDS(NAMED_GUID) COM_INTERFACE_GUIDS(NAMED_GUID) COM_UNUSED_GUIDS(NAMED_GUID)
        COM_REGISTERED_CLASSES(NAMED_CLASS)
#undef NAMED_CLASS
#undef NAMED_GUID
};

// Widens character by character, which is enough for the plain ASCII of identifier text. Text that
// does not parse is reported with its content, and the test goes on.
_GUID parsed(const char* text)
{
    const std::wstring wide(text, text + std::strlen(text));
    _GUID guid{};
    EXPECT_EQ(CLSIDFromString(wide.c_str(), &guid), S_OK) << text;
    return guid;
}

} // namespace

TEST(CaptureIdentifiers, ExportedConstantsHoldTheParsedBytes)
{
    for (const NamedGuid& entry : kExported) {
        const _GUID guid = parsed(entry.text);
        EXPECT_EQ(std::memcmp(&guid, entry.constant, sizeof guid), 0) << entry.name;
    }
    // The platform layout: Data1 to Data3 little-endian, Data4 in text order.
    const unsigned char expected[16] = {0x22, 0xBC, 0x21, 0xF3, 0x44, 0x5F, 0x81, 0x44,
                                        0x98, 0x88, 0xF4, 0x23, 0xEB, 0xCE, 0x0A, 0xCB};
    // The loop above would still pass if the parser and the constants shared a byte-order mistake;
    // these literal bytes do not depend on the parser.
    EXPECT_EQ(std::memcmp(&IID_ICaptureStreamEx, expected, 16), 0);
    EXPECT_TRUE(IID_INLECaptureMgr == IID_ICaptureMgr);
}

TEST(CaptureIdentifiers, InterfaceIdentifiersMatchTheConstants)
{
    EXPECT_TRUE(uuidof_class<IUnknown>::get_guid() == IID_IUnknown);
    EXPECT_TRUE(uuidof_class<IClassFactory>::get_guid() == IID_IClassFactory);
    EXPECT_TRUE(uuidof_class<IEncodeFilter>::get_guid() == IID_IEncodeFilter);
    EXPECT_TRUE(uuidof_class<ICaptureStreamEx>::get_guid() == IID_ICaptureStreamEx);
    EXPECT_TRUE(uuidof_class<ICaptureESStream>::get_guid() == IID_ICaptureESStream);
    EXPECT_TRUE(uuidof_class<ICaptureLossConverter>::get_guid() == IID_ICaptureLossConverter);
    // A comparison that accepted everything would pass the checks above, so one pair must differ.
    EXPECT_FALSE(uuidof_class<ICaptureStream>::get_guid() == IID_ICaptureStreamEx);
    // Parsed once: the same object every time.
    EXPECT_EQ(&uuidof_class<IEncodeFilter>::get_guid(), &uuidof_class<IEncodeFilter>::get_guid());
}

TEST(CaptureCodes, FourCCsAreExactByteStrings)
{
    EXPECT_EQ(FourCC::Mouse, 0x6563696Du);
    uint32_t inMemory = 0;
    // Copying the characters gives the value as it lies in memory: on a little-endian machine
    // "C264" becomes 0x34363243.
    std::memcpy(&inMemory, "C264", 4);
    EXPECT_EQ(FourCC::C264, inMemory);
    // Case counts, because the codes are compared as bytes. Shorter names are filled up to four
    // characters with spaces, as in "PCM ".
    EXPECT_NE(FourCC::yuv2, FourCC::YUV2);
    EXPECT_EQ(FourCC::PCM, MakeFourCC("PCM "));
}

TEST(CaptureRecords, PreparedStreamInfoKeepsItsDefaultsWhereASourceWritesNothing)
{
    StreamInfo info = PreparedStreamInfo();
    // A source that fills only kind, FourCC and size.
    info.mediaType = MEDIA_KIND_VIDEO;
    info.fourcc = FourCC::YV12;
    info.width = 640;
    info.height = 480;

    const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
    // Reads by byte offset rather than by member, so a field that moves is noticed even when the
    // code still compiles. The memcpy avoids reading the record through a pointer of another type.
    const auto int32At = [&](std::size_t offset) {
        int32_t value;
        std::memcpy(&value, bytes + offset, 4);
        return value;
    };
    // Offsets 12, 1064 and 1068 show what the source wrote, while 4, 16, 1224, 1228 and 1268 show
    // defaults that survived it.
    EXPECT_EQ(int32At(0), 2);
    EXPECT_EQ(int32At(4), -1);
    EXPECT_EQ(uint32_t(int32At(12)), FourCC::YV12);
    EXPECT_EQ(int32At(16), -1);
    EXPECT_EQ(int32At(1064), 640);
    EXPECT_EQ(int32At(1068), 480);
    EXPECT_EQ(int32At(1224), 2);
    EXPECT_EQ(int32At(1228), 2);
    EXPECT_EQ(int32At(1268), -1);
    // The rest of the record, padding included, must be zero. A new field with a non-zero default
    // needs its own check above and an exception in this condition.
    for (std::size_t offset = 0; offset < sizeof info; offset += 4) {
        if (offset != 0 && offset != 4 && offset != 12 && offset != 16 && offset != 1064 && offset != 1068 &&
            offset != 1224 && offset != 1228 && offset != 1268) {
            EXPECT_EQ(int32At(offset), 0) << "byte " << offset;
        }
    }
}
