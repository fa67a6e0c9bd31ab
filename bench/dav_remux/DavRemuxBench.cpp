// ConvertDavToMP4 against the ffmpeg tool's stream copy of the same raw H.264 stream (1080p,
// 60 seconds, recorder-like 4 Mbit/s, no B-frames) and against `cp` of the stream, as ratios of the
// median wall times of five runs each. Every side is a whole process, the library through a small
// driver program, so each pays its own start-up. The stream is made at run time in a temporary
// folder and removed afterwards.

#include "../support/BenchProcess.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

} // namespace

int main()
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("dav_remux-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string stream = (folder / "stream.h264").string();
    const std::string ours = (folder / "dovetta.mp4").string();
    const std::string theirs = (folder / "ffmpeg.mp4").string();
    const std::string copied = (folder / "cp.h264").string();

    std::printf("dav_remux: making a 1080p, 60-second H.264 stream...\n");
    std::fflush(stdout);
    if (!BenchProcess::run(
            {"ffmpeg",    "-hide_banner", "-loglevel", "error",   "-nostdin",
             "-y",        "-f",           "lavfi",     "-i",      "testsrc2=size=1920x1080:rate=25:duration=60",
             "-pix_fmt",  "yuv420p",      "-c:v",      "libx264", "-preset",
             "ultrafast", "-bf",          "0",         "-b:v",    "4M",
             stream})) {
        std::fprintf(stderr, "dav_remux: ffmpeg could not make the stream\n");
        fs::remove_all(folder);
        return 1;
    }

    const std::vector<std::vector<std::string>> sides{{DAV_REMUX_DRIVER, stream, ours},
                                                      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                                       "-f", "h264", "-i", stream, "-c", "copy", theirs},
                                                      {"cp", stream, copied}};
    const double loadBefore = BenchProcess::loadAverage();
    std::vector<BenchProcess::Sample> times(sides.size());
    bool ok = true;
    // Alternated, so a slow spell of the machine hits every side alike.
    for (int i = 0; i < kRuns && ok; ++i) {
        for (size_t side = 0; side < sides.size() && ok; ++side) {
            fs::remove(sides[side].back());
            const auto timing = BenchProcess::run(sides[side]);
            ok = timing.has_value();
            if (ok) {
                times[side].add(timing->wallSeconds);
            }
        }
    }
    const auto size = ok ? fs::file_size(stream) : 0;
    fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "dav_remux: a conversion failed\n");
        return 1;
    }

    std::printf("dav_remux: %.1f MB stream, median (min-max) of %d runs; load average %.2f, then %.2f\n",
                static_cast<double>(size) / 1e6, kRuns, loadBefore, BenchProcess::loadAverage());
    std::printf("  ConvertDavToMP4 (driver)      %s\n", times[0].text().c_str());
    std::printf("  ffmpeg -f h264 -c copy        %s\n", times[1].text().c_str());
    std::printf("  cp                            %s\n", times[2].text().c_str());
    std::printf("  ratio dovetta / ffmpeg        %.2f\n", times[0].median() / times[1].median());
    std::printf("  ratio dovetta / cp            %.2f\n", times[0].median() / times[2].median());
    return 0;
}
