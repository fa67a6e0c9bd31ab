// The finished-downloads list at 10,000 records stored in "Library.db" (a tenth in playlists of
// five): making the list (the store read), the first rebuild with its showing, a rebuild, and a
// narrowing search with its clearing. Prints the median of a few runs of each.
//
//   bench_downloaded_list [--records N] [--runs R]

#include "support/BenchHome.h"
#include "support/BenchProcess.h"

#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Works on a copy, so the samples keep their run order. For an even count it takes the upper
// middle value: with six runs, index 3 of 0 to 5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(const char* what, const std::vector<double>& ms, int records)
{
    std::printf("%-30s %6d records  median %9.2f ms  (of %zu runs)\n", what, records, median(ms), ms.size());
}

// Fills the store once, before the first run, with a single insert of the whole list. The runs
// only read and search, so each starts from the same records.
bool storeRecords(int count)
{
    QList<std::shared_ptr<DownloadedItem>> records;
    // Records are a minute apart from a point 30 days back. 10,000 of them span just under seven
    // days; about 43,200 would reach the present.
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(QStringLiteral("/home/user/Videos/Ostrelle Castravo/Downloads/Trip video %1.mp4").arg(i));
        record->setPageURL(QStringLiteral("https://video.example/watch?v=%1").arg(i));
        record->setThumbnailPath(QStringLiteral("/home/user/.local/share/Castravo/Thumbnail/pick_%1.jpg").arg(i));
        record->setTime(61.5 + i % 50);
        record->setVideoSize(12'345'678 + i);
        record->setResolution(720);
        record->setAddDate(start.addSecs(i * 60));
        // Every tenth record joins a playlist, and every 50 records begin a new one. Records 0,
        // 10, 20, 30 and 40 are entries 1 to 5 of Series 0; record 130 is in Series 2 (130 / 50)
        // at place 30 / 10 + 1 = 4. 10,000 records give 200 playlists.
        if (i % 10 == 0) {
            record->setPlaylistName(QStringLiteral("Series %1").arg(i / 50));
            record->setPlaylistUId(QStringLiteral("PL%1").arg(i / 50));
            record->setPlaylistIndex(i % 50 / 10 + 1);
        }
        records << record;
    }
    return DataBaseManager::defaultManager().insertDownloadedItems(records);
}

} // namespace

int main(int argc, char** argv)
{
    int count = 10000;
    int runs = 5;
    if (!BenchProcess::readNumbers(argc, argv, {{"--records", &count}, {"--runs", &runs}},
                                   "bench_downloaded_list [--records N] [--runs R]")) {
        return 2;
    }
    QTemporaryDir home;
    // Comes before the application object and before storeRecords first asks for the default
    // database manager.
    BenchHome::useHomeIn(home.path());
    QApplication app(argc, argv);
    if (!storeRecords(count)) {
        std::fprintf(stderr, "cannot store %d records\n", count);
        return 1;
    }
    std::vector<double> load, first, rebuild, narrow, clear;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The construction itself is what is timed here, so each run needs a new controller.
        DownloadedViewCtrl list;
        load.push_back(double(timer.nsecsElapsed()) / 1e6);
        SearchField search;
        list.setSearchFeild(&search);
        // The view is sized and shown outside the timed spans, but its queued events are handled
        // by the first processEvents below and so count towards the first rebuild.
        list.view()->resize(900, 600);
        list.view()->show();

        timer.restart();
        list.refreshDownloadedTableView();
        QCoreApplication::processEvents();
        first.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Playlist members count one by one: 10,000 records must give 10,000, not 9,000 single
        // items plus 200 playlists.
        if (list.displayItemCount() != uint64_t(count)) {
            std::fprintf(stderr, "expected %d items, count %llu\n", count,
                         static_cast<unsigned long long>(list.displayItemCount()));
            return 1;
        }

        timer.restart();
        list.refreshDownloadedTableView();
        QCoreApplication::processEvents();
        rebuild.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        // No refresh is called here, so the span covers whatever setting the text sets off. The
        // capitals differ from the "video" in the names, so a match needs a search that ignores
        // case; 111 of 10,000 names then contain the text.
        search.setStringValue(QStringLiteral("VIDEO 12"));
        QCoreApplication::processEvents();
        narrow.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        search.setStringValue(QString());
        QCoreApplication::processEvents();
        clear.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("load from the store", load, count);
    report("first rebuild and showing", first, count);
    report("rebuild", rebuild, count);
    report("search (narrowing)", narrow, count);
    report("search (cleared)", clear, count);
    return 0;
}
