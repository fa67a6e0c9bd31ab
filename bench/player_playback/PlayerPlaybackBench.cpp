// The player's engine on a 1080p30 H.264/AAC clip (20 s by default), against the ffmpeg tool on
// the same file:
// 1. decoding: pictures decoded, run through the edit graph and scaled for a 960×540 view per
//    second of wall time, taken from a session as fast as it gives them, against the frames per
//    second of `ffmpeg -i clip -f null -` (a whole process, so its start-up counts against it);
// 2. presenting: pictures shown per second and dropped while playing in real time (60 s by
//    default), the time from play() to the clock moving, and the audio-video offsets seen (picture
//    time minus clock), once on the null output and once on a private sound server's null sink
//    (each in a process of its own, as Qt Multimedia picks its device once);
// 3. seeking: the median time from a seek to its picture on screen over random targets, against
//    the median wall time of `ffmpeg -ss T -i clip -frames:v 1 -f null -`.
//
//   bench_player_playback [--seconds S] [--seeks N] [--play S]
//   bench_player_playback --present-only S CLIP   (one presenting run, on the device found)

#include "../../tests/support/PrivateSoundServer.h"
#include "../support/BenchClips.h"
#include "../support/BenchProcess.h"
#include "../support/BenchWait.h"

#include "Lumivar/LumivarAudioOutput.h"
#include "Lumivar/LumivarAudioRing.h"
#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/LumivarSession.h"
#include "Lumivar/LumivarSource.h"

#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using BenchWait::median;
using BenchWait::waitFor;

namespace {

int frameCount(const QString& clip)
{
    // ffprobe's count of the pictures, for the tool's frames per second.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip});
    probe.waitForFinished(120000);
    return QString::fromUtf8(probe.readAll()).trimmed().toInt();
}

// Opens `clip` for a view of 960×540 and waits for its first picture; false, said, when it does not come.
bool openSettled(LumivarPlayback& playback, const QString& clip)
{
    playback.setDisplaySizes(QSize(960, 540), QSize());
    playback.open(std::make_shared<IM_MediaItem>(clip));
    if (!waitFor([&] { return playback.isSettled() && !playback.currentFrame().isNull(); }, 60000)) {
        std::fprintf(stderr, "the clip did not open\n");
        return false;
    }
    return true;
}

// Plays `clip` for `seconds` on whatever device Qt Multimedia finds and prints one line.
int present(const QString& clip, int seconds)
{
    LumivarPlayback playback;
    if (!openSettled(playback, clip)) {
        return 1;
    }
    std::vector<double> offsets;
    QObject::connect(&playback, &LumivarPlayback::progressChanged, [&] {
        if (playback.state() == LumivarPlayback::State::Play && playback.presentedFrames() > 3) {
            offsets.push_back(playback.lastOffset());
        }
    });
    const uint64_t before = playback.presentedFrames();
    const int droppedBefore = playback.droppedFrames();
    const double startClock = playback.position();
    QElapsedTimer wall;
    wall.start();
    playback.play();
    waitFor([&] { return playback.position() > startClock + 0.001; }, 10000);
    const double startMs = wall.nsecsElapsed() / 1e6;
    waitFor([&] { return wall.elapsed() >= seconds * 1000 || playback.state() != LumivarPlayback::State::Play; },
            seconds * 1000 + 5000);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    playback.pause();
    std::vector<double> magnitudes;
    for (const double offset : offsets) {
        magnitudes.push_back(std::abs(offset) * 1000.0);
    }
    std::printf("presenting on the %s: %.1f frames/s shown (%llu), %d dropped over %.1f s, started %.0f ms after "
                "play() (goal 150 ms); A/V offset median %.1f ms, worst %.1f ms over %zu reports\n",
                playback.usesAudioDevice() ? "sound server's sink" : "null audio output",
                (playback.presentedFrames() - before) / elapsed,
                static_cast<unsigned long long>(playback.presentedFrames() - before),
                playback.droppedFrames() - droppedBefore, elapsed, startMs, median(magnitudes),
                magnitudes.empty() ? 0.0 : *std::max_element(magnitudes.begin(), magnitudes.end()), magnitudes.size());
    std::fflush(stdout);
    return 0;
}

// One presenting run in a child process of this program, with `server` as its sound server.
void presentIn(const QString& clip, int seconds, const QString& server)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--present-only"), QString::number(seconds), clip});
    child.waitForFinished(-1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--present-only") {
        QCoreApplication app(argc, argv);
        return present(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
    }
    int seconds = 20;
    int seeks = 50;
    int play = 60;
    if (!BenchProcess::readNumbers(argc, argv, {{"--seconds", &seconds}, {"--seeks", &seeks}, {"--play", &play}},
                                   "bench_player_playback [--seconds S] [--seeks N] [--play S]")) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDir().mkpath(QStringLiteral(PLAYER_PLAYBACK_CACHE));
    // Long enough that the presenting runs play for their whole time.
    const QString clip = BenchClips::encodeClip(QStringLiteral(PLAYER_PLAYBACK_CACHE), std::max(seconds, play + 2));
    if (clip.isEmpty()) {
        return 1;
    }
    BenchClips::warmUp(clip);
    std::printf("clip %s, load average %.2f\n", qPrintable(clip), BenchProcess::loadAverage());

    // 1. Decoding as fast as the session goes.
    {
        QString error;
        auto source = LumivarSource::open({clip}, nullptr, &error);
        if (!source) {
            std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
            return 1;
        }
        LumivarAudioOutput output;
        auto item = std::make_shared<IM_MediaItem>(clip);
        item->setLength(source->length());
        LumivarSession::Config config;
        auto edits = std::make_shared<LumivarEdits>();
        edits->item = item;
        edits->outputSize = source->displaySize();
        config.edits = edits;
        config.timeline = LumivarTimeline(source->length());
        config.sampleRate = output.sampleRate();
        config.channels = output.channels();
        config.sampleFormat = output.sampleFormat();
        config.channelLayout = output.channelLayout();
        auto displays = std::make_shared<LumivarSession::DisplaySizes>();
        displays->output = QSize(960, 540);
        LumivarSession session(source.get(), config, 1, displays);
        QElapsedTimer wall;
        wall.start();
        session.start();
        int frames = 0;
        auto ring = session.audio();
        while (!(session.videoFinished() && session.frames().size() == 0)) {
            if (session.frames().pop(std::chrono::milliseconds(20))) {
                ++frames;
            }
            ring->read(1 << 20); // the sound is taken as fast as it comes
        }
        const double engine = frames / (wall.nsecsElapsed() / 1e9);
        session.stop();
        const auto tool = BenchProcess::run(BenchClips::toArguments(
            QStringLiteral("ffmpeg"), BenchClips::ffmpegHead() << QStringLiteral("-i") << clip << QStringLiteral("-f")
                                                               << QStringLiteral("null") << QStringLiteral("-")));
        const int toolFrames = frameCount(clip);
        const double toolRate = tool ? toolFrames / tool->wallSeconds : 0.0;
        std::printf("decoding: player %.1f frames/s (%d frames, edit graph and 960x540 scaling), "
                    "ffmpeg -f null %.1f frames/s (%d frames)\n",
                    engine, frames, toolRate, toolFrames);
    }

    // 2. Presenting in real time: on the null output (a server that is not there), then on a
    // sound server's null sink.
    std::fflush(stdout);
    presentIn(clip, play, QStringLiteral("unix:/nonexistent/no-sound-server"));
    {
        PrivateSoundServer server;
        if (server.start()) {
            presentIn(clip, play, server.server());
        } else {
            std::printf("presenting on a sound server: skipped, no pulseaudio (%s)\n", qPrintable(server.log()));
        }
    }

    LumivarPlayback playback;
    if (!openSettled(playback, clip)) {
        return 1;
    }

    // 3. Seeking to the picture on screen.
    {
        QRandomGenerator random(49);
        std::vector<double> player;
        std::vector<double> tool;
        const double length = playback.length();
        for (int i = 0; i < seeks; ++i) {
            const double target = random.bounded(std::max(1.0, length - 0.5));
            QElapsedTimer wall;
            wall.start();
            playback.seekSource(target);
            if (!waitFor([&] { return playback.isSettled(); }, 30000)) {
                std::fprintf(stderr, "seek to %.3f did not end\n", target);
                return 1;
            }
            player.push_back(wall.nsecsElapsed() / 1e6);
            const auto run = BenchProcess::run(BenchClips::toArguments(
                QStringLiteral("ffmpeg"), BenchClips::ffmpegHead()
                                              << QStringLiteral("-ss") << QString::number(target, 'f', 3)
                                              << QStringLiteral("-i") << clip << QStringLiteral("-frames:v")
                                              << QStringLiteral("1") << QStringLiteral("-f") << QStringLiteral("null")
                                              << QStringLiteral("-")));
            if (run) {
                tool.push_back(run->wallSeconds * 1000.0);
            }
        }
        std::printf("seeking: player median %.1f ms to the exact frame on screen over %d targets, "
                    "ffmpeg -ss -frames:v 1 median %.1f ms (a whole process)\n",
                    median(player), seeks, median(tool));
    }
    return 0;
}
