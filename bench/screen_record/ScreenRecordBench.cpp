// Recording a 1080p30 screen with a moving picture, for 20 s: the screen stream of libdrovane.so
// through the engine of libsolvane.so ("C264") into an MP4 of libbraidel.so, against the ffmpeg
// tool's X11 grab into libx264 with the same preset, tune, rate factor, key-frame interval and
// yuv420p. Both sides record the same headless server (Xvfb) in turn, each as a process of its own
// whose CPU time (getrusage of the waited child) is compared: the goal is a ratio (ours / ffmpeg)
// of 1.00 or less with no frame dropped, counted by ffprobe -count_frames against the 600 expected.
// The picture is painted by this process, whose time counts on neither side.
//
//   bench_screen_record [--seconds N]
//   (bench_screen_record --record OUTPUT SECONDS is the recording side, run by the bench itself)

#include "../support/BenchProcess.h"
#include "XvfbServer.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/GuidText.h"
#include "ComSupport/ICaptureEngineEx.h"
#include "ComSupport/ICaptureStream.h"
#include "ComSupport/IClassFactory.h"
#include "ComSupport/_CaptureStreamSetting.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 30;

// The recording side: the shipped libraries loaded as an outside driver loads them.
int record(const std::string& output, int seconds)
{
    void* drovane = dlopen(SCREEN_RECORD_DROVANE, RTLD_NOW | RTLD_LOCAL);
    void* solvane = dlopen(SCREEN_RECORD_SOLVANE, RTLD_NOW | RTLD_LOCAL);
    if (!drovane || !solvane) {
        std::fprintf(stderr, "record: %s\n", dlerror());
        return 1;
    }
    using CreateStream = ICaptureStream* (*)(int);
    using GetClassObject = HRESULT (*)(const _GUID&, const _GUID&, void**);
    const auto createStream = reinterpret_cast<CreateStream>(dlsym(drovane, "CreateAVFCaptureStream"));
    const auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(solvane, "DllGetClassObject"));
    const auto* clsid = static_cast<const _GUID*>(dlsym(solvane, "CLSID_CCaptureEngineEx"));
    if (!createStream || !getClassObject || !clsid) {
        std::fprintf(stderr, "record: an export is missing\n");
        return 1;
    }
    constexpr _GUID iidClassFactory = ComGuidText::fromLiteral(ComGuidText::IID_IClassFactory);
    constexpr _GUID iidEngine = ComGuidText::fromLiteral(ComGuidText::IID_ICaptureEngineEx);
    IClassFactory* factory = nullptr;
    ICaptureEngineEx* engine = nullptr;
    if (getClassObject(*clsid, iidClassFactory, reinterpret_cast<void**>(&factory)) != S_OK || !factory ||
        factory->CreateInstance(nullptr, iidEngine, reinterpret_cast<void**>(&engine)) != S_OK || !engine) {
        std::fprintf(stderr, "record: no engine\n");
        return 1;
    }
    factory->Release();

    std::wstring wide(output.begin(), output.end());
    ICaptureStream* screen = createStream(0);
    auto* setting = new _CaptureStreamSetting{};
    setting->encodeSetting.encodeType = MEDIA_KIND_VIDEO;
    setting->encodeSetting.codec = FourCC::C264;
    setting->encodeSetting.frameRate = kRate;
    setting->encodeSetting.width = XvfbServer::kWidth;
    setting->encodeSetting.height = XvfbServer::kHeight;
    setting->displayIndex = -1;
    bool ok = engine->SetOutputFile(wide.data(), FourCC::CMP4) == S_OK &&
              engine->AddCaptureStream(screen, setting) == S_OK && engine->Start() == S_OK;
    if (ok) {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        ok = engine->Stop() == S_OK;
    }
    delete setting;
    engine->Release();
    screen->Release();
    if (!ok) {
        std::fprintf(stderr, "record: the engine failed\n");
    }
    return ok ? 0 : 1;
}

// Paints sixteen colour bars over the whole screen, moved by 8 pixels every frame.
void paintBars(Display* display, int frame)
{
    const Window root = DefaultRootWindow(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    constexpr int kBars = 16, kBar = XvfbServer::kWidth / kBars;
    for (int bar = 0; bar <= kBars; ++bar) {
        const int x = (bar * kBar + frame * 8) % (XvfbServer::kWidth + kBar) - kBar;
        const unsigned colour = 0x102030u * unsigned(bar + 1) + unsigned(frame) * 0x010305u;
        XSetForeground(display, gc, colour & 0xFFFFFFu);
        XFillRectangle(display, root, gc, x, 0, kBar, XvfbServer::kHeight);
    }
    XFreeGC(display, gc);
    XSync(display, False);
}

// What ffprobe finds in a recording: the video frames it decodes (-count_frames) and the file's
// duration; -1 for what it cannot read.
struct Probed {
    long frames = -1;
    double seconds = -1;
};

Probed probe(const std::string& path)
{
    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=nb_read_frames:format=duration -of default=nw=1:nk=1 '" +
                                path + "'";
    Probed probed;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return probed;
    }
    std::array<char, 64> frames{}, seconds{};
    const bool read = std::fgets(frames.data(), int(frames.size()), pipe) != nullptr &&
                      std::fgets(seconds.data(), int(seconds.size()), pipe) != nullptr;
    if (pclose(pipe) == 0 && read) {
        probed.frames = std::strtol(frames.data(), nullptr, 10);
        probed.seconds = std::strtod(seconds.data(), nullptr);
    }
    return probed;
}

std::string selfPath()
{
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    return length > 0 ? std::string(path.data(), std::size_t(length)) : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--record") {
        return record(argv[2], std::atoi(argv[3]));
    }
    int seconds = 20;
    if (!BenchProcess::readNumbers(argc, argv, {{"--seconds", &seconds}}, "bench_screen_record [--seconds N]")) {
        return 2;
    }
    XvfbServer server;
    const std::string failure = server.Start();
    if (!failure.empty()) {
        std::fprintf(stderr, "bench: no server: %s\n", failure.c_str());
        return 1;
    }
    DisplayLoop picture;
    int frame = 0;
    if (!picture.Start(std::chrono::microseconds(1000000 / kRate),
                       [&frame](Display* display) { paintBars(display, frame++); })) {
        std::fprintf(stderr, "bench: cannot paint on %s\n", server.Name().c_str());
        return 1;
    }
    char folder[] = "/tmp/screen-record-XXXXXX";
    if (!mkdtemp(folder)) {
        return 1;
    }
    const std::string ours = std::string(folder) + "/ours.mp4";
    const std::string theirs = std::string(folder) + "/ffmpeg.mp4";
    const std::string duration = std::to_string(seconds);
    const std::string size = std::to_string(XvfbServer::kWidth) + "x" + std::to_string(XvfbServer::kHeight);

    const auto ourTiming = BenchProcess::run({selfPath(), "--record", ours, duration});
    // The encoder settings of "C264": veryfast, zerolatency, CRF 23, a key frame every 2 s, no
    // B-frames.
    const auto theirTiming = BenchProcess::run({"ffmpeg",      "-nostdin",    "-v",
                                                "error",       "-y",          "-f",
                                                "x11grab",     "-framerate",  std::to_string(kRate),
                                                "-video_size", size,          "-draw_mouse",
                                                "0",           "-i",          server.Name(),
                                                "-t",          duration,      "-c:v",
                                                "libx264",     "-preset",     "veryfast",
                                                "-tune",       "zerolatency", "-crf",
                                                "23",          "-g",          std::to_string(2 * kRate),
                                                "-bf",         "0",           "-pix_fmt",
                                                "yuv420p",     theirs});
    if (!ourTiming || !theirTiming) {
        std::fprintf(stderr, "bench: %s side failed\n", ourTiming ? "the ffmpeg" : "our");
        return 1;
    }
    const long expected = long(seconds) * kRate;
    const Probed ourFile = probe(ours);
    const Probed theirFile = probe(theirs);
    std::printf("screen record %s at %d fps, %d s (load average %.2f)\n", size.c_str(), kRate, seconds,
                BenchProcess::loadAverage());
    std::printf("ours:   CPU %7.2f s, wall %6.2f s, frames %ld of %ld expected, file %.2f s\n", ourTiming->cpuSeconds,
                ourTiming->wallSeconds, ourFile.frames, expected, ourFile.seconds);
    std::printf("ffmpeg: CPU %7.2f s, wall %6.2f s, frames %ld of %ld expected, file %.2f s\n", theirTiming->cpuSeconds,
                theirTiming->wallSeconds, theirFile.frames, expected, theirFile.seconds);
    std::printf("CPU ratio (ours / ffmpeg) %.3f (goal 1.00 or less, no frame dropped)\n",
                ourTiming->cpuSeconds / theirTiming->cpuSeconds);
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    rmdir(folder);
    return 0;
}
