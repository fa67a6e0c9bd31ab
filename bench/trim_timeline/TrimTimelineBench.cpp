// Usage: bench_trim_timeline. Prints, for 1, 50 and 500 clips on the fitted timeline of a 60 s
// clip, the median time of a rebuild of the views (`reloadDataFromTimeline`) and of a full
// repaint of the timeline (scale, tracks, clips with their tiles) into a picture.
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Questrel/TrimSection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Must equal the duration given to ffmpeg in `makeClip`, since `main` divides this length, not the
// file's own, into sections.
constexpr double kClipSeconds = 60.0;

// Returns the path of the test clip, encoding it when there is no non-empty file yet, or an empty
// string when ffmpeg exits with an error. A clip from an earlier run is reused, so changed ffmpeg
// arguments take effect after the cached file is deleted.
QString makeClip()
{
    const QString folder = QStringLiteral(TRIM_TIMELINE_CACHE);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/minute.mp4");
    if (QFileInfo(path).size() > 0) {
        return path;
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x180:rate=25:duration=60"),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"), QStringLiteral("25"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    // Blocks for up to two minutes; the exit code is read after that.
    ffmpeg.waitForFinished(120000);
    return ffmpeg.exitCode() == 0 ? path : QString();
}

// Needs at least one value. Sorting works on the by-value copy, so the caller's order stays; the
// 15 runs in `main` give index 7, the true middle.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before QApplication is constructed, which is when Qt picks its platform plugin;
    // the bench then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    const QString path = makeClip();
    QString error;
    // With an empty path nothing is opened, and the message below ends without a reason because
    // `error` is still empty.
    const auto info = path.isEmpty() ? nullptr : QVMediaFileInfo::create(path, 0, &error);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "bench_trim_timeline: no clip: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("%-6s %14s %14s\n", "clips", "rebuild (ms)", "repaint (ms)");
    for (int clips : {1, 50, 500}) {
        auto item = std::make_shared<IM_MediaItem>(info->programInfos().at(0), info);
        // The sections always span the whole clip: 50 clips give 1.2 s each, of which 1.08 s is
        // kept and 0.12 s is the gap.
        const double each = kClipSeconds / clips;
        for (int i = 0; i < clips; ++i) {
            // Kept sections with a small gap between them, so every clip is its own.
            item->addTrimSection(std::make_shared<TrimSection>(i * each, each * 0.9));
        }
        // A fresh controller for each count, so no views built for the previous count weigh on
        // this one.
        TimelineViewController ctrl;
        ctrl.view()->resize(1200, 180);
        ctrl.view()->show();
        ctrl.resetMediaItem(item);
        ctrl.fitTimeline();
        // Handles the events left by showing and fitting before the first timed run, which would
        // otherwise pay for them.
        QApplication::processEvents();
        std::vector<double> rebuilds;
        std::vector<double> repaints;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer clock;
            clock.start();
            ctrl.reloadDataFromTimeline();
            rebuilds.push_back(clock.nsecsElapsed() / 1e6);
            QApplication::processEvents(); // the replaced views go
            // Restarted after the events are handled, so clearing the replaced views counts in
            // neither figure.
            clock.restart();
            // The conversion to QImage is inside the timed span too.
            const QImage picture = ctrl.view()->grab().toImage();
            repaints.push_back(clock.nsecsElapsed() / 1e6);
            (void)picture;
        }
        std::printf("%-6d %14.2f %14.2f\n", clips, median(rebuilds), median(repaints));
    }
    return 0;
}
