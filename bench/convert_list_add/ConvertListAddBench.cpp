// Adds probed items that all carry one title to the converting list, shown in a window, as one
// drop of many files (1,000 and 10,000) and as many drops of one file, and prints the time per row
// and the longest stall of the GUI thread: the longest gap between the ticks of a 1 ms timer from
// the drop until the list has settled. Every row gets a unique title ("clip", "clip(1)", ...), so
// the title search is what grows with the list. Goals: 1 ms a row at most, no stall over 100 ms
// for 1,000 rows.
//
//   bench_convert_list_add [--items N]   (one count instead of 1,000 and 10,000)

#include "support/BenchClips.h"
#include "support/BenchHome.h"
#include "support/BenchProcess.h"

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QList<std::shared_ptr<IM_MediaItem>> copiesOf(const IM_MediaItem& item, int count)
{
    QList<std::shared_ptr<IM_MediaItem>> items;
    for (int i = 0; i < count; ++i) {
        auto copy = item.copy();
        copy->setDstTitle(QStringLiteral("clip"));
        items << copy;
    }
    return items;
}

// Runs `drop` from the event loop while a 1 ms timer ticks, until `settleMs` after it returned;
// answers the longest gap between ticks (the GUI thread's longest stall) in milliseconds.
double longestStall(const std::function<void()>& drop, int settleMs)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(20, [&] {
        drop();
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    });
    clock.start();
    ticks.start();
    loop.exec();
    return double(longest) / 1e6;
}

void report(const char* what, qint64 nanoseconds, int rows, double stallMs)
{
    std::printf("%-20s %6d rows  total %8.1f ms  per row %7.3f ms  longest stall %7.1f ms\n", what, rows,
                double(nanoseconds) / 1e6, double(nanoseconds) / 1e6 / rows, stallMs);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts{1000, 10000};
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--items") {
            counts = {std::max(1, QByteArray(argv[i + 1]).toInt())};
        }
    }
    // Settings and custom formats go to a home of the bench's own.
    QTemporaryDir home;
    BenchHome::useHomeIn(home.path());
    QApplication app(argc, argv);

    const QString cache = QStringLiteral(CONVERT_LIST_ADD_CACHE);
    QDir().mkpath(cache);
    const QString clip = cache + QStringLiteral("/clip-160x120-1s.mp4");
    if (!BenchClips::cachedClip(clip, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-f"),
                                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv420p")})) {
        return 1;
    }
    EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                home.path() + QLatin1Char('/') + kCustomFormatFileName);
    const auto info = QVMediaFileInfo::create(clip);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "cannot probe %s\n", qPrintable(clip));
        return 1;
    }
    const IM_MediaItem probed(info->programInfos()[0], info);

    std::printf("convert_list_add: load average %.2f\n", BenchProcess::loadAverage());
    for (const int count : counts) {
        ConvertingViewCtrl list;
        list.view()->resize(900, 600);
        list.view()->show();
        const auto items = copiesOf(probed, count);
        qint64 elapsed = 0;
        const double stall = longestStall(
            [&] {
                QElapsedTimer timer;
                timer.start();
                list.addMediaFiles(items);
                // The event loop's share of the drop: layouts and repaints the rows asked for.
                QCoreApplication::processEvents();
                elapsed = timer.nsecsElapsed();
            },
            200);
        report("one drop of all", elapsed, count, stall);
        std::printf("last title: %s\n", qPrintable(list.rows().last()->displayName()));
    }
    {
        const int count = std::min(counts.front(), 1000);
        ConvertingViewCtrl list;
        list.view()->resize(900, 600);
        list.view()->show();
        const auto items = copiesOf(probed, count);
        qint64 elapsed = 0;
        const double stall = longestStall(
            [&] {
                QElapsedTimer timer;
                timer.start();
                for (const auto& item : items) {
                    list.addMediaFiles({item});
                    QCoreApplication::processEvents();
                }
                elapsed = timer.nsecsElapsed();
            },
            200);
        report("one drop per file", elapsed, count, stall);
    }
    std::printf("convert_list_add: load average at the end %.2f\n", BenchProcess::loadAverage());
    return 0;
}
