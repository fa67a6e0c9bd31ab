#pragma once

// Driving the shipped capture engine as an outside caller does: libsolvane.so loaded with dlopen
// from the build's lib/, its engine made through DllGetClassObject, synthetic sources of the test's
// own, and the messages the engine hands to the driver's callback.

#include "../CaptureTestPaths.h"
#include "SolvaneDoubles.h"

#include "ComSupport/ICaptureEngineEx.h"
#include "ComSupport/_CaptureStreamSetting.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A new engine of the shipped library with one reference; empty (and a test failure) when it cannot
// be made.
Ref<ICaptureEngineEx> createShippedEngine();

inline _CaptureStreamSetting captureSetting(const _StreamEncodeSetting& encode)
{
    _CaptureStreamSetting setting{};
    setting.encodeSetting = encode;
    return setting;
}

inline _CaptureStreamSetting eventCapture()
{
    _StreamEncodeSetting encode{};
    encode.encodeType = MEDIA_KIND_EVENT;
    return captureSetting(encode);
}

inline _CaptureStreamSetting audioCapture(uint32_t codec)
{
    _StreamEncodeSetting encode{};
    encode.encodeType = MEDIA_KIND_AUDIO;
    encode.codec = codec;
    encode.audioBitRate = 128000;
    return captureSetting(encode);
}

// The messages of the driver's callback, with the thread each came on.
class MessageLog {
public:
    struct Message {
        long code = 0;
        long value = 0;
        std::thread::id thread;
    };

    static int callback(void* user, long code, long value);

    std::vector<Message> messages() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

// The output of a command run with the shell; `status` its exit status.
std::string runCommand(const std::string& command, int* status);

// A recording's first video stream as ffprobe sees it: the frames the container declares and the
// frames a full decode counts (-count_frames), -1 when unknown; `errors` what a decode of the
// whole file reported (empty when every frame decodes).
struct ProbedVideo {
    std::string codec;
    int width = 0;
    int height = 0;
    long declaredFrames = -1;
    long decodedFrames = -1;
    double duration = 0; // of the file, in seconds
    std::string errors;
    std::string output; // what ffprobe printed, for failure messages
};
ProbedVideo probeVideo(const std::string& path);
