// The converted list at 10,000 records: reading the list file with the first showing, a search
// refresh (a narrowing search and its clearing), and adding one probed entry, which refreshes
// and rewrites the whole file. Prints the time of each, the median of a few runs.
//
//   bench_converted_list [--records N] [--runs R]

#include "support/BenchClips.h"
#include "support/BenchHome.h"

#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "Platform/KeyedArchiver.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Taking the vector by value lets the sort leave the caller's samples in run order. Five runs give
// index 5 / 2 = 2, the third smallest; an even count takes the upper of the two middle values, so
// four runs also give index 2. With no samples the answer is 0, as there is no element to read.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& ms, int records)
{
    std::printf("%-30s %6d records  median %9.2f ms  (of %zu runs)\n", what, records, median(ms), ms.size());
}

// Archives `count` made-up records to `path`, replacing what an earlier run left there. False
// means the archive was not written, and main then stops.
bool writeList(int count, const QString& path)
{
    DownloadedItem::registerKeyedClasses();
    QList<std::shared_ptr<DownloadedItem>> records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<DownloadedItem>();
        // IDs start at 1 but the numbers in the names start at 0: the first record has ID 1 and is
        // called "Holiday clip 0.mp4".
        record->setFileID(i + 1);
        record->setFilePath(QStringLiteral("/home/user/Videos/Ostrelle Castravo/Converted/Holiday clip %1.mp4").arg(i));
        record->setThumbnailPath(QStringLiteral("/home/user/.local/share/Castravo/Thumbnail/pick_%1.jpg").arg(i));
        record->setTime(61.5);
        record->setVideoSize(12'345'678);
        record->setResolution(720);
        records << record;
    }
    return KeyedArchiver::writeArchive(KeyedArchiver::archivedDataWithRootObjects(records), path);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    int runs = 5;
    if (!BenchProcess::readNumbers(argc, argv, {{"--records", &count}, {"--runs", &runs}},
                                   "bench_converted_list [--records N] [--runs R]")) {
        return 2;
    }
    QTemporaryDir home;
    // The home is set before the application object is made and before the list path is asked for
    // further down. The folder is removed when `home` goes out of scope at the end of main.
    BenchHome::useHomeIn(home.path());
    QApplication app(argc, argv);

    const QString cache = QStringLiteral(CONVERTED_LIST_CACHE);
    QDir().mkpath(cache);
    const QString clip = cache + QStringLiteral("/clip-160x120-1s.mp4");
    if (!BenchClips::cachedClip(clip, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
                                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")})) {
        return 1;
    }
    // Probing happens once, ahead of all timers, so the "add one" figure holds no probe time. The
    // check for an empty programInfos() must stay in front of the [0] below.
    const auto info = QVMediaFileInfo::create(clip);
    if (!info || info->programInfos().empty()) {
        std::fprintf(stderr, "cannot probe %s\n", qPrintable(clip));
        return 1;
    }
    const auto probed = std::make_shared<IM_MediaItem>(info->programInfos()[0], info);

    const QString listPath = ConverteredViewCtrl::defaultFinishedPlistPath();
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    std::vector<double> load, narrow, clear, add;
    for (int run = 0; run < runs; ++run) {
        // Each run needs a new file because the add that ended the previous run saved one entry
        // more. Without this, 10,000 records would be 10,001 at the start of the second run and
        // its count check would fail.
        if (!writeList(count, listPath)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(listPath));
            return 1;
        }
        // Locals are destroyed in reverse order, so the field, declared first, outlives the list
        // that was given its address.
        SearchField search;
        ConverteredViewCtrl list;
        list.setSearchFeild(&search);
        QElapsedTimer timer;
        timer.start();
        QWidget* view = list.view();
        view->resize(900, 600);
        view->show();
        // Handles the events queued by show() inside the timed span; otherwise their cost would
        // move into the next measurement.
        QCoreApplication::processEvents();
        load.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        // Of 10,000 names 111 contain this text: clip 12, clips 120 to 129 and clips 1200 to 1299.
        search.setStringValue(QStringLiteral("clip 12"));
        list.refreshConvertedTableView();
        QCoreApplication::processEvents();
        narrow.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        search.setStringValue(QString());
        list.refreshConvertedTableView();
        QCoreApplication::processEvents();
        clear.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        list.addConvertedMediaItem(probed);
        QCoreApplication::processEvents();
        add.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Checked after the time is taken. The search was cleared before the add, and the array
        // must hold exactly one entry more than was written.
        if (list.mediaItemArray().size() != count + 1) {
            std::fprintf(stderr, "expected %d entries, have %lld\n", count + 1,
                         static_cast<long long>(list.mediaItemArray().size()));
            return 1;
        }
    }
    report("load and first showing", load, count);
    report("search refresh (narrowing)", narrow, count);
    report("search refresh (cleared)", clear, count);
    report("add one and save", add, count + 1);
    return 0;
}
