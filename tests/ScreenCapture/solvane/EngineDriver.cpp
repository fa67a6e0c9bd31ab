/*
 * Runs the built engine library from outside and inspects what it records. createShippedEngine
 * goes from the loaded library to its class factory and on to an engine; MessageLog gathers what
 * the engine reports through a plain function pointer. probeVideo then examines a finished file
 * with ffprobe and ffmpeg, both run through runCommand. The message list is shared between threads
 * and guarded by the log's mutex.
 */
#include "EngineDriver.h"

#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/IClassFactory.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <sstream>

#include <gtest/gtest.h>

// A failed step records a test failure and returns an empty Ref, so callers have to test the
// result before using it.
Ref<ICaptureEngineEx> createShippedEngine()
{
    // Stays loaded: the engine's threads may outlive a test's last reference by a moment.
    static void* library = dlopen(SOLVANE_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    // The static is initialised once: a failed load stays null, and later calls fail here without
    // trying again.
    EXPECT_TRUE(library) << dlerror();
    if (!library) {
        return {};
    }
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(library, "DllGetClassObject"));
    // This symbol is data, so dlsym gives the address of the identifier itself, not of a function.
    const auto* clsid = static_cast<const _GUID*>(dlsym(library, "CLSID_CCaptureEngineEx"));
    EXPECT_TRUE(getClassObject && clsid);
    if (!getClassObject || !clsid) {
        return {};
    }
    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidEngine = ComGuidText::fromLiteral(ComGuidText::IID_ICaptureEngineEx);
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject(*clsid, iidClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The EXPECT above does not stop the function, so the pointer is tested before it is used.
    if (!factory) {
        return {};
    }
    ICaptureEngineEx* engine = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iidEngine, reinterpret_cast<void**>(&engine)), S_OK);
    factory->Release();
    return Ref<ICaptureEngineEx>(engine);
}

// `user` must be the MessageLog, and it must outlive the last callback. The lock lets messages
// arrive on another thread while the test reads the list.
int MessageLog::callback(void* user, long code, long value)
{
    auto* log = static_cast<MessageLog*>(user);
    std::lock_guard lock(log->m_mutex);
    log->m_messages.push_back({code, value, std::this_thread::get_id()});
    return 0;
}

// Returns a copy made under the lock, so the caller can walk it while more messages arrive.
std::vector<MessageLog::Message> MessageLog::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

// Captures standard output only, unless the command redirects its errors. `status` is -1 when the
// shell cannot be started, otherwise what pclose returns: a wait status, where exit code 1 reads
// as 256 on Linux, so compare it with 0 only.
std::string runCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), got);
    }
    *status = pclose(pipe);
    return output;
}

ProbedVideo probeVideo(const std::string& path)
{
    ProbedVideo video;
    int status = 0;
    // The nw=1 option drops the section wrappers, leaving one key=value pair per line.
    video.output = runCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                              "stream=codec_name,width,height,nb_frames,nb_read_frames:format=duration "
                              "-of default=nw=1 '" +
                                  path + "'",
                              &status);
    std::istringstream lines(video.output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // ffprobe prints N/A for a value it does not know. Skipping it keeps the default, -1 for
        // the frame counts, and keeps stoi and its kin from throwing. "width=1920" splits into
        // "width" and "1920".
        const bool number = !value.empty() && value != "N/A";
        if (key == "codec_name") {
            video.codec = value;
        } else if (key == "width" && number) {
            video.width = std::stoi(value);
        } else if (key == "height" && number) {
            video.height = std::stoi(value);
        } else if (key == "nb_frames" && number) {
            video.declaredFrames = std::stol(value);
        } else if (key == "nb_read_frames" && number) {
            video.decodedFrames = std::stol(value);
        } else if (key == "duration" && number) {
            video.duration = std::stod(value);
        }
    }
    // An unreadable file ends here without the full decode, so `errors` names the probe as the
    // cause.
    if (status != 0) {
        video.errors = "ffprobe failed: " + video.output;
        return video;
    }
    // Decodes everything and discards the result. At this log level only errors are printed, and
    // 2>&1 brings them into the captured output, so empty text means none were reported.
    video.errors = runCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1", &status);
    // A failure without any message still has to leave `errors` non-empty, since empty means
    // success.
    if (status != 0 && video.errors.empty()) {
        video.errors = "ffmpeg failed";
    }
    return video;
}
