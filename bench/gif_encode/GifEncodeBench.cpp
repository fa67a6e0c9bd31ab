// Forty JPEG frames (500 × 281, as the GIF maker's video tab makes them) written as one GIF by the
// Animora tool and by `ffmpeg` with the same palette filters (palettegen stats_mode=full,
// paletteuse dither=sierra2_4a); wall time and file size side by side, in one run. Runs alternate
// so a slow spell of the machine hits both sides.
//
//   bench_gif_encode [--runs N] [--frames N]

#include "../support/BenchProcess.h"

#include "Animora/AnimoraJob.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Options {
    int runs = 5;
    int frames = 40;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!BenchProcess::readNumbers(argc, argv, {{"--runs", &options.runs}, {"--frames", &options.frames}},
                                   "bench_gif_encode [--runs N] [--frames N]")) {
        return 2;
    }
    QTemporaryDir folder;
    // One pattern serves three places: ffmpeg writes the frames by it, the job's paths are
    // formatted the same way, and ffmpeg reads them back by it. A change here must be made in the
    // asprintf below too. The numbers start at 0 in each.
    const std::string pattern = QDir(folder.path()).filePath(QStringLiteral("frame%02d.jpg")).toStdString();
    // Frames a quarter second apart of a moving test picture.
    const std::string source = "testsrc2=size=500x281:rate=4:duration=" + std::to_string(options.frames / 4.0);
    // Forty frames at four a second need 10 seconds of source. Dividing by 4.0 keeps the fraction,
    // so 41 frames ask for 10.25 seconds and not 10; `-frames:v` sets the exact number.
    if (!BenchProcess::run({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", source, "-frames:v",
                            std::to_string(options.frames), "-start_number", "0", pattern})) {
        std::fprintf(stderr, "gif_encode: ffmpeg could not make the frames\n");
        return 1;
    }
    AnimoraJob job;
    for (int k = 0; k < options.frames; ++k) {
        job.framePaths << QDir(folder.path()).filePath(QString::asprintf("frame%02d.jpg", k));
    }
    // The same pace as `-framerate 4` on the ffmpeg side: forty frames play for 10 seconds in both
    // GIFs.
    job.delaySeconds = 0.25;
    job.dstPath = QDir(folder.path()).filePath(QStringLiteral("animora.gif"));
    const QString jobPath = QDir(folder.path()).filePath(QStringLiteral("makegif.plist"));
    // Written once ahead of the loop, so its cost is in neither side's time. The job file is the
    // only argument the tool gets.
    if (!PropertyList::writeFile(jobPath, job.toMap())) {
        std::fprintf(stderr, "gif_encode: the job file cannot be written\n");
        return 1;
    }
    const std::string ffmpegGif = QDir(folder.path()).filePath(QStringLiteral("ffmpeg.gif")).toStdString();
    const std::vector<std::string> animora = {GIF_ENCODE_TOOL, jobPath.toStdString()};
    // split feeds the frames to both filters: palettegen goes through all of them to make one
    // palette, and paletteuse then applies it. `-y` lets each run overwrite the GIF of the run
    // before.
    const std::vector<std::string> ffmpeg = {
        "ffmpeg",
        "-y",
        "-v",
        "error",
        "-framerate",
        "4",
        "-start_number",
        "0",
        "-i",
        pattern,
        "-vf",
        "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a",
        "-loop",
        "0",
        ffmpegGif};

    std::printf("gif_encode: %d frames of 500x281, %d runs, load %.2f\n", options.frames, options.runs,
                BenchProcess::loadAverage());
    BenchProcess::Sample ours;
    BenchProcess::Sample tool;
    BenchProcess::Sample oursCpu;
    BenchProcess::Sample toolCpu;
    for (int run = 0; run < options.runs; ++run) {
        const auto a = BenchProcess::run(animora);
        const auto f = BenchProcess::run(ffmpeg);
        // Samples are added only when both sides succeeded, so the four sets stay equally long. If
        // both fail, the message names Animora.
        if (!a || !f) {
            std::fprintf(stderr, "gif_encode: a run failed (%s)\n", a ? "ffmpeg" : "Animora");
            return 1;
        }
        ours.add(a->wallSeconds);
        oursCpu.add(a->cpuSeconds);
        tool.add(f->wallSeconds);
        toolCpu.add(f->cpuSeconds);
    }
    // Read after the loop, so the sizes are those of the last run's files, while the times are
    // medians over the runs.
    const double oursBytes = double(QFileInfo(job.dstPath).size());
    const double toolBytes = double(QFileInfo(QString::fromStdString(ffmpegGif)).size());
    std::printf("  Animora  wall %s  cpu %6.2f s  size %8.0f kB\n", ours.text().c_str(), oursCpu.median(),
                oursBytes / 1000);
    std::printf("  ffmpeg   wall %s  cpu %6.2f s  size %8.0f kB\n", tool.text().c_str(), toolCpu.median(),
                toolBytes / 1000);
    // Each ratio is Animora's figure over ffmpeg's, so below 1 means faster or smaller.
    std::printf("  Animora / ffmpeg: time %.2f, size %.3f\n", ours.median() / tool.median(), oursBytes / toolBytes);
    return 0;
}
