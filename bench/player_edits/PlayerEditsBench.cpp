// The effect player's live edits and the timeline's picture tiles on a 1080p30 clip:
// 1. edits: the median time from a setter (brightness, alternating) to the changed picture on
//    screen in a 960×540 view, over N changes of a paused picture;
// 2. tiles: 79×49 tiles per second of a snapshot stream over batches of eight tiles 250 ms
//    apart, against `ffmpeg -ss T -i clip -frames:v 1 -s 79x49` run once per tile time.
//
//   bench_player_edits [--seconds S] [--changes N] [--batches B]

#include "../support/BenchClips.h"
#include "../support/BenchProcess.h"
#include "../support/BenchWait.h"

#include "Lumivar/IM_SnapshotStream.h"
#include "Lumivar/IM_SnapshotStreamMgr.h"
#include "Lumivar/LumivarPlayback.h"
#include "Lumivar/Widgets/IM_EffectPlayer.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using BenchWait::median;
using BenchWait::waitFor;

namespace {

// Measures edits and tiles on one generated clip, each in a block of its own, so the player is
// gone before the tiles are timed. The edits part counts frameChanged signals and waits after each
// setter for a newer picture. The tiles part requests one batch after another and records the tile
// times, then runs ffmpeg over that same list, so both sides are asked for the same moments.
std::shared_ptr<IM_MediaItem> probed(const QString& path)
{
    const auto info = QVMediaFileInfo::create(path);
    // Uses the first program when the file information lists one, and otherwise the path alone, so
    // the caller gets an item even if probing fails.
    return info && !info->programInfos().empty() ? std::make_shared<IM_MediaItem>(info->programInfos()[0], info)
                                                 : std::make_shared<IM_MediaItem>(path);
}

} // namespace

int main(int argc, char** argv)
{
    // Keeps a platform chosen by the caller and falls back to offscreen; QApplication reads it
    // when constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int seconds = 20;
    int changes = 50;
    int batches = 8;
    if (!BenchProcess::readNumbers(argc, argv,
                                   {{"--seconds", &seconds}, {"--changes", &changes}, {"--batches", &batches}},
                                   "bench_player_edits [--seconds S] [--changes N] [--batches B]")) {
        return 2;
    }
    QApplication app(argc, argv);
    QDir().mkpath(QStringLiteral(PLAYER_EDITS_CACHE));
    const QString clip = BenchClips::encodeClip(QStringLiteral(PLAYER_EDITS_CACHE), seconds);
    if (clip.isEmpty()) {
        return 1;
    }
    BenchClips::warmUp(clip);
    // Line buffering, so each result appears as soon as it is printed, even when the output goes
    // to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("clip %s, load average %.2f\n", qPrintable(clip), BenchProcess::loadAverage());

    // 1. A setter to its picture on screen.
    {
        // Declared before the player, which is therefore destroyed first, while the widget it was
        // given still exists.
        QWidget host;
        host.resize(960, 540);
        IM_EffectPlayer player(QRectF(0, 0, 960, 540), &host, true);
        player.setSilentMode(true);
        auto item = probed(clip);
        player.setMediaItem(item);
        LumivarPlayback& playback = *player.playback();
        if (!waitFor([&] { return playback.isSettled() && !playback.currentFrame().isNull(); }, 60000)) {
            std::fprintf(stderr, "the clip did not open\n");
            return 1;
        }
        player.seekRealPlayTime(seconds / 2.0);
        waitFor([&] { return playback.isSettled(); }, 60000);
        uint64_t shown = 0;
        // Connected only after the wait for the seek, to keep that seek's pictures out of the
        // count.
        QObject::connect(&playback, &LumivarPlayback::frameChanged, [&] { ++shown; });
        std::vector<double> times;
        for (int i = 0; i < changes; ++i) {
            // Read before the setter, so a picture that arrives during the call itself counts as
            // well.
            const uint64_t before = shown;
            QElapsedTimer wall;
            wall.start();
            // Goes 40, -40, 40 and so on: each call differs from the one before, so there is a
            // change to show every time.
            player.setBrightness(i % 2 == 0 ? 40 : -40);
            // A new picture alone is not enough, as it could stem from before the edit; the edit
            // must also have been taken up and the playback be at rest.
            if (!waitFor([&] { return shown > before && !player.hasPendingEdit() && playback.isSettled(); }, 30000)) {
                std::fprintf(stderr, "change %d never reached the screen\n", i);
                break;
            }
            times.push_back(wall.nsecsElapsed() / 1e6);
        }
        // The changes timed before a break are still reported. With none, max_element would return
        // the end iterator, which must not be dereferenced.
        std::printf("edits: setter to changed picture on screen, median %.1f ms over %zu changes (worst %.1f ms)\n",
                    median(times), times.size(), times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
    }

    // 2. Tiles.
    {
        auto item = probed(clip);
        auto& manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
        const auto stream = manager.snapshotStreamOfMediaItem(item, QSize(79, 49));
        constexpr int64_t kStep = 250;
        const int64_t span = kStep * IM_SnapshotStream::kBatch;
        std::vector<int64_t> tileTimes;
        QElapsedTimer wall;
        wall.start();
        for (int b = 0; b < batches; ++b) {
            // Batches follow one another and wrap two seconds before the clip's end. With eight
            // tiles a batch and 20 s, starts run 0, 2000, up to 16000, then 0 again. The lower
            // bound of one span keeps the divisor above zero for a clip of 2 s, where the second
            // term is 0.
            const int64_t start = (b * span) % std::max<int64_t>(span, int64_t(seconds - 2) * 1000);
            stream->thumbnailAtTime(start, kStep, true); // the batch goes on a search range apart
            const int64_t last = start + kStep * (IM_SnapshotStream::kBatch - 1);
            // Waits for the batch's last tile. Half a step, 125 ms, is the range here, so that the
            // neighbour 250 ms earlier is not taken for it.
            waitFor([&] { return !stream->thumbnailAtTime(last, kStep / 2, false).isNull(); }, 60000);
            for (int i = 0; i < IM_SnapshotStream::kBatch; ++i) {
                tileTimes.push_back(start + i * kStep);
            }
        }
        // The time covers the requests and waits of all batches: 64 tiles in 0.5 s make 128 a
        // second.
        const double streamRate = tileTimes.size() / (wall.nsecsElapsed() / 1e9);
        manager.UninitThumbDecodeOfMediaItem(item);

        double toolSeconds = 0.0;
        for (const int64_t ms : tileTimes) {
            // One whole process per tile, with the time given in seconds: 1250 ms becomes 1.250.
            const auto run = BenchProcess::run(BenchClips::toArguments(
                QStringLiteral("ffmpeg"),
                BenchClips::ffmpegHead() << QStringLiteral("-ss") << QString::number(ms / 1000.0, 'f', 3)
                                         << QStringLiteral("-i") << clip << QStringLiteral("-frames:v")
                                         << QStringLiteral("1") << QStringLiteral("-s") << QStringLiteral("79x49")
                                         << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-")));
            toolSeconds += run ? run->wallSeconds : 0.0;
        }
        // Without any measured tool time the rate is printed as 0.0 instead of dividing by zero.
        std::printf("tiles: snapshot stream %.1f tiles/s (%zu tiles of 79x49), "
                    "ffmpeg -ss T -frames:v 1 -s 79x49 %.1f tiles/s\n",
                    streamRate, tileTimes.size(), toolSeconds > 0.0 ? tileTimes.size() / toolSeconds : 0.0);
    }
    return 0;
}
