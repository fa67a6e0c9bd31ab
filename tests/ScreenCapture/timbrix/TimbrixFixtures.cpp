/*
 * Makes test audio by running the ffmpeg tool through the shell, and copies audio frames out of a
 * capture source by polling it until enough have come or the time is up.
 */
#include "TimbrixFixtures.h"

#include <chrono>
#include <cstdlib>
#include <thread>

std::string makeTempFolder()
{
    std::string pattern = "/tmp/timbrix-test-XXXXXX";
    // mkdtemp fills in the X's in place, so the string itself becomes the path.
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string makeSineWav(const std::string& folder, double frequency, double seconds, int rate, int channels)
{
    // The name holds the rate and the channels but not the frequency, so a second sine of the same
    // format in one folder replaces the first.
    const std::string path = folder + "/sine-" + std::to_string(rate) + "-" + std::to_string(channels) + ".wav";
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=" + std::to_string(frequency) +
                                ":sample_rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
                                " -ac " + std::to_string(channels) + " -c:a pcm_s16le '" + path + "'";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

std::vector<std::vector<int16_t>> takeFrames(ICaptureStreamEx* source, int count)
{
    std::vector<std::vector<int16_t>> frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (int(frames.size()) < count && std::chrono::steady_clock::now() < deadline) {
        MEDIA_FRAME* frame = nullptr;
        source->LockFrame(&frame);
        if (!frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(frame->audio.data);
        // The samples are copied before UnlockFrame gives the frame back. The size counts bytes,
        // so 8 bytes make 4 samples.
        frames.emplace_back(samples, samples + frame->audio.size / 2);
        source->UnlockFrame(frame);
    }
    return frames;
}
