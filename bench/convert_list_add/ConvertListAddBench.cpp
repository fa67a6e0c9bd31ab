// Adds probed items that all carry one title to the converting list, as one drop of many files
// and as many drops of one file, and prints the total and the time per row. Every row gets a
// unique title ("clip", "clip(1)", ...), so the title search is what grows with the list.
//
//   bench_convert_list_add [--items N]

#include "support/BenchClips.h"
#include "support/BenchHome.h"

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "Platform/AppPaths.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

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

void report(const char* what, qint64 nanoseconds, int rows)
{
    std::printf("%-28s %5d rows  total %8.1f ms  per row %7.3f ms\n", what, rows, double(nanoseconds) / 1e6,
                double(nanoseconds) / 1e6 / rows);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 1000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--items") {
            count = QByteArray(argv[i + 1]).toInt();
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

    {
        ConvertingViewCtrl list;
        const auto items = copiesOf(probed, count);
        QElapsedTimer timer;
        timer.start();
        list.addMediaFiles(items);
        // The event loop's share of the drop: layouts and repaints the rows asked for.
        QCoreApplication::processEvents();
        report("one drop of all", timer.nsecsElapsed(), count);
        std::printf("last title: %s\n", qPrintable(list.rows().last()->displayName()));
    }
    {
        ConvertingViewCtrl list;
        const auto items = copiesOf(probed, count);
        QElapsedTimer timer;
        timer.start();
        for (const auto& item : items) {
            list.addMediaFiles({item});
            QCoreApplication::processEvents();
        }
        report("one drop per file", timer.nsecsElapsed(), count);
    }
    return 0;
}
