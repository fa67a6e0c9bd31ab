// Unarchiving the converted list (a keyed archive whose root is an array of DownloadedItem
// records) at 1,000 and at 10,000 records, and the ratio of the two median times. Ten times the
// records should cost about ten times the time: the goal is a ratio of 12 or less. The property
// list parse is shown on its own as well, since it is where array walks happen.
//
//   bench_keyed_archive [--runs N] [--small N] [--large N]   (N runs of the large list)

#include "../support/BenchProcess.h"

#include "DataModule/Download/Model/DownloadedItem.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"
#include "Platform/PropertyList.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using BenchProcess::Sample;

struct Options {
    int runs = 7;
    int small = 1000;
    int large = 10000;
};

QList<std::shared_ptr<DownloadedItem>> records(int count)
{
    QList<std::shared_ptr<DownloadedItem>> list;
    const QDateTime added = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<DownloadedItem>();
        item->setDownloadID(i + 1);
        item->setPageURL(QStringLiteral("https://video.example.org/watch?v=%1").arg(i));
        item->setFilePath(QStringLiteral("/home/user/Videos/Converted/holiday clip %1.mp4").arg(i));
        item->setThumbnailPath(QStringLiteral("/home/user/.local/share/Thumbnail/%1.png").arg(i));
        item->setCovertedFilePath(QStringLiteral("/home/user/Videos/Converted/holiday clip %1 (2).mp4").arg(i));
        item->setTime(60.0 + i % 600);
        item->setVideoSize(int64_t(i) * 1'048'576);
        item->setStatus(5);
        item->setResolution(1080);
        item->setAddDate(added.addSecs(i));
        list.append(std::move(item));
    }
    return list;
}

template <typename Work> double timeOnce(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// One list size: its archive, and the times of reading it.
struct Figures {
    explicit Figures(int records) : count(records) {}
    int count;
    QByteArray data;
    double archive = 0; // one run: the writer is not what is measured here
    Sample parse;
    Sample unarchive;
};

void prepare(Figures& figures)
{
    const auto list = records(figures.count);
    figures.archive = timeOnce([&] { figures.data = KeyedArchiver::archivedDataWithRootObjects(list); });
}

void timeRead(Figures& figures)
{
    figures.parse.add(timeOnce([&] { PropertyList::fromData(figures.data); }));
    qsizetype read = 0;
    figures.unarchive.add(
        timeOnce([&] { read = KeyedUnarchiver::unarchiveObjectsOfClass<DownloadedItem>(figures.data).size(); }));
    if (read != figures.count) {
        std::fprintf(stderr, "keyed_archive: %lld of %d records came back\n", qlonglong(read), figures.count);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!BenchProcess::readNumbers(
            argc, argv, {{"--runs", &options.runs}, {"--small", &options.small}, {"--large", &options.large}},
            "bench_keyed_archive [--runs N] [--small N] [--large N]")) {
        return 2;
    }
    DownloadedItem::registerKeyedClasses();
    // Interleaved, the small list read as many times more as it is smaller, so a slow spell of the
    // machine hits both sizes alike; one untimed read of each warms the heap first.
    const int repeat = std::max(1, options.large / options.small);
    const int smallRuns = options.runs * repeat;
    Figures small(options.small);
    Figures large(options.large);
    prepare(small);
    prepare(large);
    timeRead(small);
    timeRead(large);
    small = Figures(options.small);
    large = Figures(options.large);
    prepare(small);
    prepare(large);
    for (int run = 0; run < options.runs; ++run) {
        timeRead(large);
        for (int i = 0; i < repeat; ++i) {
            timeRead(small);
        }
    }
    std::printf("keyed_archive: converted list of DownloadedItem records, medians (min-max) of %d and %d runs\n",
                smallRuns, options.runs);
    for (const Figures* f : {&small, &large}) {
        std::printf("  %6d records, %4.1f MB: unarchive %.4f s (%.4f-%.4f), parse alone %.4f s; archive %.3f s\n",
                    f->count, double(f->data.size()) / 1e6, f->unarchive.median(), f->unarchive.lowest(),
                    f->unarchive.highest(), f->parse.median(), f->archive);
    }
    std::printf(
        "  ratio unarchive %d / %d records     %.2f   (goal 12 or less; linear %.0f); of the fastest runs %.2f\n",
        options.large, options.small, large.unarchive.median() / small.unarchive.median(),
        double(options.large) / options.small, large.unarchive.lowest() / small.unarchive.lowest());
    std::printf("  ratio parse %d / %d records         %.2f\n", options.large, options.small,
                large.parse.median() / small.parse.median());
    std::printf("  ratio archive %d / %d records       %.2f   (one run each; not a goal here)\n", options.large,
                options.small, large.archive / small.archive);
    std::printf("keyed_archive: load average %.2f\n", BenchProcess::loadAverage());
    return 0;
}
