// The Library store (DataBaseManager over Library.db) adding finished downloads:
// 1. single-row inserts, each its own commit, as the download page adds a download that ends;
//    the goal is 10,000 a second or more;
// 2. a batch of 10,000 records in one call, against SQLite used directly (one prepared statement,
//    one transaction, the same table and values); the goal is a ratio of 2 or less.
// Medians (min-max) of several runs; every run adds to the same files, as a long list grows. The
// files live in a temporary home folder, removed afterwards.
//
//   bench_library_store [--runs N] [--singles N] [--batch N]

#include "../support/BenchProcess.h"

#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

using BenchProcess::Sample;

// Times writes to the store against plain SQLite in one loop: single inserts first, then one batch
// given as equal records to both databases. A running index supplies the records and moves on
// after each group, so no page URL or path reaches the store twice. The environment has to point
// at the temporary folder before DataBaseManager::defaultManager() is first called. Figures gather
// in three samples and are printed after the last run; a failed insert ends the program before
// that.
struct Options {
    int runs = 5;
    int singles = 5000;
    int batch = 10000;
};

// A fixed moment, so that every run of the program writes the same dates; record i lies i seconds
// after it.
const QDateTime kAdded = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// The values depend on i alone: two calls with the same i give equal records in separate objects,
// which main uses to feed both databases alike. No DownloadID is set here; RawStore numbers its
// own rows.
std::shared_ptr<DownloadedItem> record(int i)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setPageURL(QStringLiteral("https://video.example.org/watch?v=%1").arg(i));
    item->setFilePath(QStringLiteral("/home/user/Videos/Downloads/clip %1.mp4").arg(i));
    item->setThumbnailPath(QStringLiteral("/home/user/.local/share/Thumbnail/%1.png").arg(i));
    // Goes from 60 to 659 seconds and starts over: i = 600 gives 60 again.
    item->setTime(60.0 + i % 600);
    // Widened before the multiplication, since at i = 2048 the product is 2^31, one more than a
    // 32-bit int holds.
    item->setVideoSize(int64_t(i) * 1'048'576);
    item->setResolution(1080);
    item->setAddDate(kAdded.addSecs(i));
    return item;
}

// Covers first up to, but not including, first + count: records(5000, 10000) gives 5000 to 14999.
QList<std::shared_ptr<DownloadedItem>> records(int first, int count)
{
    QList<std::shared_ptr<DownloadedItem>> list;
    for (int i = first; i < first + count; ++i) {
        list.append(record(i));
    }
    return list;
}

// SQLite used directly: the store's table and statement, one transaction for the whole batch.
class RawStore {
public:
    // Expects a path with no database yet, as the CREATE TABLE has no IF NOT EXISTS.
    explicit RawStore(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        sqlite3_exec(m_db,
                     "CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                     "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
                     "NULL,CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle "
                     "varchar NULL,PlaylistUID varchar NULL,PlaylistIndex int)",
                     nullptr, nullptr, nullptr);
    }
    // insert() finalizes its statement before it returns, so none is left open when the connection
    // closes.
    ~RawStore() { sqlite3_close(m_db); }
    // A copy would hold the same handle, and both destructors would close it.
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    // Returns true only when every row went in and the commit succeeded. An empty list commits an
    // empty transaction and is a success too.
    bool insert(const QList<std::shared_ptr<DownloadedItem>>& items)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db,
                               "INSERT INTO Downloaded (DownloadID, PageURL, FilePath, ThumbnailPath, Time, Size, "
                               "Status, Resolution, AddDate, CovertedPath, WebIconPath, SubtitlePath, PlaylistTitle "
                               ",PlaylistUID,PlaylistIndex) VALUES(?,?,?,?, ?,?,?,?, ?,?,?,?,?,?,?)",
                               -1, &statement, nullptr) != SQLITE_OK) {
            return false;
        }
        // If BEGIN fails, the loop stops at its first item and the function returns false.
        bool ok = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const auto& item : items) {
            if (!ok) {
                break;
            }
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the bind. That is needed because
            // utf8 is gone when the lambda returns, before the step reads the value. The length is
            // in bytes, not characters.
            const auto text = [&](int column, const QString& value) {
                const QByteArray utf8 = value.toUtf8();
                sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            };
            // A statement that has been stepped takes no new values until it is reset. Old values
            // outlive the reset, so each of the 15 columns is bound again for every row.
            sqlite3_reset(statement);
            // Counts on across calls to keep the primary key unique: after a first batch of 10,000
            // the next one starts at 10,001.
            sqlite3_bind_int64(statement, 1, ++m_identifier);
            text(2, item->pageURL());
            text(3, item->filePath());
            text(4, item->thumbnailPath());
            sqlite3_bind_int64(statement, 5, int64_t(item->time()));
            sqlite3_bind_int64(statement, 6, item->videoSize());
            sqlite3_bind_int64(statement, 7, 0);
            sqlite3_bind_int64(statement, 8, item->resolution());
            // Converted to UTC first, because the +0000 in the pattern is fixed text and not the
            // offset of the date.
            text(9, item->addDate().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")));
            text(10, item->covertedFilePath());
            text(11, item->webIconPath());
            text(12, item->subtitlePath());
            text(13, item->playlistName());
            text(14, item->playlistUId());
            sqlite3_bind_int64(statement, 15, item->playlistIndex());
            // An insert returns no rows, so SQLITE_DONE is its success; any other result stops the
            // loop at the next item.
            ok = sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        // The last `ok` matters after a failed row: the ROLLBACK itself can succeed, and the batch
        // must still count as failed.
        return sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

private:
    sqlite3* m_db = nullptr;
    int64_t m_identifier = 0;
};

double secondsOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!BenchProcess::readNumbers(
            argc, argv, {{"--runs", &options.runs}, {"--singles", &options.singles}, {"--batch", &options.batch}},
            "bench_library_store [--runs N] [--singles N] [--batch N]")) {
        return 2;
    }
    // Before anything reads the home folder: the store's files go to a folder of this run.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "library_store: no temporary folder\n");
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    // Set as well as HOME, since a value inherited from the environment would take precedence over
    // the folder derived from HOME.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/.local/share")));
    QCoreApplication app(argc, argv);
    DataBaseManager& store = DataBaseManager::defaultManager();
    // Declared after `home`, so the connection is closed before the folder is removed.
    RawStore raw(home.path() + QStringLiteral("/raw.db"));
    const double loadBefore = BenchProcess::loadAverage();

    Sample singleRates;
    Sample batchTimes;
    Sample rawTimes;
    // With the default counts, run 0 takes singles 0 to 4999 and batch records 5000 to 14999, and
    // run 1 starts at 15000.
    int next = 0;
    for (int run = 0; run < options.runs; ++run) {
        // Built before the timer starts, so making the records is not part of the figure.
        const auto singles = records(next, options.singles);
        next += options.singles;
        QElapsedTimer timer;
        timer.start();
        for (const auto& item : singles) {
            if (store.insertDownloadedItem(*item) < 0) {
                std::fprintf(stderr, "library_store: an insert failed\n");
                return 1;
            }
        }
        // A rate, where the other two samples hold seconds: 5,000 inserts in 0.4 s add 12,500.
        singleRates.add(options.singles / secondsOf(timer));

        const auto batch = records(next, options.batch);
        const auto same = records(next, options.batch);
        next += options.batch;
        timer.restart();
        const bool added = store.insertDownloadedItems(batch);
        batchTimes.add(secondsOf(timer));
        timer.restart();
        const bool rawAdded = raw.insert(same);
        rawTimes.add(secondsOf(timer));
        if (!added || !rawAdded) {
            std::fprintf(stderr, "library_store: a batch failed\n");
            return 1;
        }
    }
    std::printf("library_store: median (min-max) of %d runs; load average %.2f, then %.2f\n", options.runs, loadBefore,
                BenchProcess::loadAverage());
    std::printf("  single-row inserts, each committed  %8.0f a second (%.0f-%.0f)   (goal 10,000 or more)\n",
                singleRates.median(), singleRates.lowest(), singleRates.highest());
    std::printf("  batch of %d through the store    %8.4f s (%.4f-%.4f)\n", options.batch, batchTimes.median(),
                batchTimes.lowest(), batchTimes.highest());
    std::printf("  the same with SQLite directly       %8.4f s (%.4f-%.4f)\n", rawTimes.median(), rawTimes.lowest(),
                rawTimes.highest());
    std::printf("  ratio store batch / SQLite directly     %.2f   (goal 2 or less)\n",
                batchTimes.median() / rawTimes.median());
    return 0;
}
