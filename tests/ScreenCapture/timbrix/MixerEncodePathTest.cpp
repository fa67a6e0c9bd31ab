// The shipped libtimbrix.so, loaded as an outside caller loads it: its mixer over two tones and the
// click feeds the audio encode filter, whose AAC packets decode back to the mixed signal.

#include "AudioDoubles.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/ICaptureAudioMixer.h"
#include "ComSupport/IClassFactory.h"
#include "LibraryExports.h"
#include "SolvaneDoubles.h"
#include "TimbrixFixtures.h"
#include "libfendra/FendraClock.h"
#include "solvane/CAudioCaptureEncoder.h"

#include <dlfcn.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Loads the built library with dlopen and uses it only through its exports, class factory and COM
// interfaces. One test lists the exported names; the other creates a mixer, gives it two tones and
// a click, and connects its output stream to the AAC encode filter. The recorded packets are
// decoded and searched for the three frequencies. Objects made by the library must be released
// before it is unloaded.
constexpr _GUID kIidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);

int64_t writtenDuration(const RecordingStream& stream)
{
    // Summed anew on each call, so the encoding test can poll it while packets arrive.
    int64_t total = 0;
    for (const RecordedPacket& packet : stream.packets()) {
        total += packet.duration;
    }
    return total;
}

} // namespace

TEST(TimbrixLibrary, ExportsOnlyItsEntryPointsAndIdentifiers)
{
    bool ran = false;
    const std::set<std::string> names = exportedNames(TIMBRIX_BUILT_LIBRARY, &ran);
    if (!ran) {
        // Without the tool there is no list to judge, so the test is skipped and not failed.
        GTEST_SKIP() << "nm is not available to list the exports";
    }
    for (const std::string& name : names) {
        // Finding the prefix at position 0 means that the name starts with it.
        const bool expected = name.rfind("Dll", 0) == 0 || name.rfind("IID_", 0) == 0 || name.rfind("CLSID_", 0) == 0 ||
                              name == "g_Templates" || name == "g_cTemplates";
        EXPECT_TRUE(expected) << name;
    }
    // These two checks also catch an empty list, which would pass the loop above unnoticed.
    EXPECT_TRUE(names.count("DllGetClassObject"));
    EXPECT_TRUE(names.count("CLSID_CCaptureAudioMixer"));
}

TEST(TimbrixLibrary, MixerFromTheFactoryFeedsTheAacFilter)
{
    const std::string folder = makeTempFolder();
    const std::string wav = makeSineWav(folder, 2500, 0.3, 44100, 2);
    ASSERT_FALSE(wav.empty());

    void* library = dlopen(TIMBRIX_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library) << dlerror();
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    // For exported data dlsym gives the variable's address, so both identifiers are pointers into
    // the library and are valid only while it stays loaded.
    const auto* clsid = static_cast<const _GUID*>(dlsym(library, "CLSID_CCaptureAudioMixer"));
    const auto* iidMixer = static_cast<const _GUID*>(dlsym(library, "IID_ICaptureAudioMixer"));
    ASSERT_TRUE(getClassObject && clsid && iidMixer);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(*clsid, kIidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ICaptureAudioMixer* mixer = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, *iidMixer, reinterpret_cast<void**>(&mixer)), S_OK);
    // The mixer holds its own reference, so the factory can go at once.
    factory->Release();
    ASSERT_TRUE(mixer);

    TestAudioSource::Config primaryConfig;
    primaryConfig.frequency = 440;
    primaryConfig.amplitude = 3000;
    primaryConfig.realTime = true;
    // Stamps are in 100 ns units and start at the current clock time, as for a live source.
    primaryConfig.firstStamp = int64_t(GetTimeNS() / 100);
    auto primary = makeRef<TestAudioSource>(primaryConfig);
    TestAudioSource::Config secondaryConfig;
    secondaryConfig.sampleRate = 48000;
    secondaryConfig.channels = 1;
    secondaryConfig.frequency = 1000;
    secondaryConfig.amplitude = 3000;
    auto secondary = makeRef<TestAudioSource>(secondaryConfig);
    ASSERT_EQ(mixer->InitMixer(), S_OK);
    ASSERT_EQ(mixer->AddInputStream(primary->asUnknown()), S_OK);
    ASSERT_EQ(mixer->AddInputStream(secondary->asUnknown()), S_OK);
    std::wstring path(wav.begin(), wav.end());
    ASSERT_EQ(mixer->AddClickVoiceFile(path.data()), S_OK);
    IUnknown* output = nullptr;
    ASSERT_EQ(mixer->GetOutputStream(&output), S_OK);
    ICaptureStreamEx* stream = nullptr;
    ASSERT_EQ(output->QueryInterface(uuidof_class<ICaptureStreamEx>::get_guid(), reinterpret_cast<void**>(&stream)),
              S_OK);
    // QueryInterface gave the stream a reference of its own, so the first pointer is no longer
    // needed.
    output->Release();
    ASSERT_EQ(stream->Init(), S_OK);

    auto recording = makeRef<RecordingStream>();
    auto filter = makeRef<CAudioCaptureEncoder>();
    _StreamEncodeSetting setting{};
    setting.encodeType = MEDIA_KIND_AUDIO;
    setting.codec = FourCC::AAC;
    setting.audioBitRate = 128000;
    filter->SetEncodeSetting(&setting);
    filter->SetInputStream(stream);
    filter->SetOutputStream(recording.get());
    ASSERT_EQ(filter->Init(), S_OK);
    ASSERT_EQ(filter->Start(), S_OK);
    // Clicking right after Start leaves room for the whole 0.3 s sound in the 0.8 s recorded
    // below.
    mixer->CursorClick();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // 8000000 units of 100 ns are 0.8 s, or 35280 samples at 44100 Hz, which is above the 30000
    // required after decoding. The deadline ends the wait if packets stop coming, and the checks
    // below then fail.
    while (writtenDuration(*recording.get()) < 8000000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Closing the filter first ends the encoding before the stream and mixer it reads from are
    // released.
    filter->Close();
    EXPECT_EQ(primary->starts(), 1) << "the filter's Init starts the mixer, which starts its inputs";
    stream->Release();
    mixer->Release();

    const auto config = recording->singleExtradata();
    ASSERT_FALSE(config.empty()) << "the AudioSpecificConfig reaches the stream";
    int rate = 0;
    const std::vector<double> left = decodeAac(recording->packets(), config, 0, &rate);
    ASSERT_EQ(rate, 44100);
    ASSERT_GT(left.size(), 30000u);
    // 1777 Hz is neither one of the three tones nor a sum or difference of two of them (560, 1440,
    // 1500, 2060, 2940, 3500 Hz), which the product in the mixing formula can create. It therefore
    // serves as the background level.
    const double absent = tonePower(left, rate, 1777);
    for (double frequency : {440.0, 1000.0, 2500.0}) {
        EXPECT_GT(tonePower(left, rate, frequency), 20 * absent) << frequency << " Hz";
    }
    // Unloading comes last because the code behind the mixer's and stream's Release lies in the
    // library.
    dlclose(library);
}
