// ConvertDavToMP4 against the ffmpeg tool's stream copy of the same raw H.264 stream (1080p,
// 60 seconds, recorder-like 4 Mbit/s, no B-frames), as the ratio of the median wall times of five
// runs each. The library is timed twice: called in this process (the raw ratio, which leaves out
// the process start-up the ffmpeg side pays) and through a spawned driver program (the corrected
// ratio, start-up on both sides). The stream is made at run time in a temporary folder and removed
// afterwards.

#include "dovetta/dovetta.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 5;

// Runs a program found on PATH and answers whether it exited with 0.
bool run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

template <typename Work> double timeSeconds(Work&& work, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("dav_remux-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string stream = (folder / "stream.h264").string();
    const std::string ours = (folder / "dovetta.mp4").string();
    const std::string theirs = (folder / "ffmpeg.mp4").string();

    std::printf("dav_remux: making a 1080p, 60-second H.264 stream...\n");
    std::fflush(stdout);
    if (!run({"ffmpeg",    "-hide_banner", "-loglevel", "error",   "-nostdin",
              "-y",        "-f",           "lavfi",     "-i",      "testsrc2=size=1920x1080:rate=25:duration=60",
              "-pix_fmt",  "yuv420p",      "-c:v",      "libx264", "-preset",
              "ultrafast", "-bf",          "0",         "-b:v",    "4M",
              stream})) {
        std::fprintf(stderr, "dav_remux: ffmpeg could not make the stream\n");
        fs::remove_all(folder);
        return 1;
    }

    const std::wstring source = fs::path(stream).wstring();
    const std::wstring destination = fs::path(ours).wstring();
    std::vector<double> dovettaTimes;
    std::vector<double> driverTimes;
    std::vector<double> ffmpegTimes;
    bool ok = true;
    // Alternated, so a slow spell of the machine hits both sides alike.
    for (int i = 0; i < kRuns && ok; ++i) {
        dovettaTimes.push_back(timeSeconds(
            [&] { return ConvertDavToMP4(source.c_str(), destination.c_str(), 25, 1, nullptr, nullptr) == 1; }, ok));
        if (ok) {
            driverTimes.push_back(timeSeconds([&] { return run({DAV_REMUX_DRIVER, stream, ours}); }, ok));
        }
        if (ok) {
            ffmpegTimes.push_back(timeSeconds(
                [&] {
                    return run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "h264", "-i",
                                stream, "-c", "copy", theirs});
                },
                ok));
        }
    }
    const auto size = ok ? fs::file_size(stream) : 0;
    fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "dav_remux: a conversion failed\n");
        return 1;
    }

    const double dovettaMedian = median(dovettaTimes);
    const double driverMedian = median(driverTimes);
    const double ffmpegMedian = median(ffmpegTimes);
    std::printf("dav_remux: %.1f MB stream, median of %d runs\n", static_cast<double>(size) / 1e6, kRuns);
    std::printf("  ConvertDavToMP4 in process     %8.3f s\n", dovettaMedian);
    std::printf("  ConvertDavToMP4, spawned       %8.3f s\n", driverMedian);
    std::printf("  ffmpeg -f h264 -c copy         %8.3f s\n", ffmpegMedian);
    std::printf("  raw ratio (in process / ffmpeg)       %.2f\n", dovettaMedian / ffmpegMedian);
    std::printf("  corrected ratio (spawned / ffmpeg)    %.2f\n", driverMedian / ffmpegMedian);
    return 0;
}
