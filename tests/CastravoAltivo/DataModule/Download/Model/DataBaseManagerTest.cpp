/*
 * Checks the store of download records against a real SQLite file. Most tests prepare or inspect
 * that file through a raw connection, act through the shared manager, and compare the two views.
 * The manager opens the file when an operation needs it, so older layouts, damage and locks are
 * set up before a test's first store operation. Expected identifiers are literal numbers counted
 * from an empty store or from the seeded rows, so every test relies on starting without rows left
 * by another. Several tests add a second thread or connection to show that numbering and locking
 * hold when others write.
 */
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadedItem.h"

#include "ModelTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

DataBaseManager& store()
{
    return DataBaseManager::defaultManager();
}

// A second connection to the store's file, for making older files and looking inside.
class RawDatabase {
public:
    RawDatabase()
    {
        // SQLite creates a missing file but not a missing folder, and this connection may come
        // before the store has made its own.
        QDir().mkpath(DataBaseManager::workFolder());
        sqlite3_open(QFile::encodeName(DataBaseManager::databasePath()).constData(), &m_db);
    }
    // Tests put the object in an inner block when the file must be closed again before the store
    // opens it or the file is cut short.
    ~RawDatabase() { sqlite3_close(m_db); }
    // A copy would close the same handle a second time.
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // Runs every statement in the string and stops at the first failure. No busy timeout is set on
    // this connection, so a lock held elsewhere makes it return false at once.
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The first column of every row, as text.
    QStringList column(const char* sql)
    {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        // A statement that doesn't prepare gives an empty list, just like a query without rows.
        // The handle then stays null, which sqlite3_finalize accepts.
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // SQLite owns this text and may release it at the next step or at finalize, so it
                // is copied into a QString straight away.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                // The marker keeps SQL NULL apart from an empty string, which would otherwise look
                // the same in a comparison.
                values.append(text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
        }
        sqlite3_finalize(statement);
        return values;
    }
    QStringList columnNames(const char* table)
    {
        return column(QByteArray("SELECT name FROM pragma_table_info('").append(table).append("')").constData());
    }

private:
    sqlite3* m_db = nullptr;
};

// Compared as an ordered list, so position counts as well as name. The last five, from WebIconPath
// on, are the ones an older table lacks; a migrated table must end up in the same order as a new
// one.
const QStringList kDownloadedColumns = {"DownloadID",    "PageURL",      "FilePath",     "ThumbnailPath",
                                        "Time",          "Size",         "Status",       "Resolution",
                                        "AddDate",       "CovertedPath", "WebIconPath",  "SubtitlePath",
                                        "PlaylistTitle", "PlaylistUID",  "PlaylistIndex"};
// Here too the last five, from Cookie on, are the later additions; the older layout ends at
// Resolution.
const QStringList kDownloadingColumns = {"DownloadID",    "PageURL",     "DownURL",    "Title",  "FilePath",
                                         "ThumbnailPath", "WebIconPath", "ResumeData", "Status", "Size",
                                         "DownloadSize",  "AddDate",     "Resolution", "Cookie", "URLType",
                                         "SubtitlePath",  "OnlyAudio",   "GUID"};

// Runs the test in another local time zone, restoring the old one after.
class LocalZone {
public:
    // The old value is saved before the body overwrites it. Whether it was set is kept separately,
    // so that an unset variable is removed again and not left behind as an empty one.
    explicit LocalZone(const char* zone) : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own copy of the zone, so it has to be told to read TZ again,
        // both here and after restoring.
        tzset();
    }
    ~LocalZone()
    {
        if (m_wasSet) {
            qputenv("TZ", m_old);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_wasSet;
    QByteArray m_old;
};

// Builds a record with most fields filled. The identifier, add date and subtitle path are left
// alone, because several tests check what an insert puts there.
std::shared_ptr<DownloadedItem> sample(const QString& path)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setPageURL(QStringLiteral("https://video.example/watch?v=9"));
    item->setFilePath(path);
    item->setThumbnailPath(QStringLiteral("/thumbs/9.jpg"));
    // The fraction is deliberate: the time comes back as 125, which shows it is cut and not
    // rounded to 126.
    item->setTime(125.8);
    // Too large for 32 bits, so a narrower type anywhere on the way to the file and back would
    // change it.
    item->setVideoSize(9'876'543'210);
    item->setStatus(0);
    item->setResolution(1080);
    item->setCovertedFilePath(QStringLiteral("/out/9.mp4"));
    item->setWebIconPath(QStringLiteral("/icons/9.ico"));
    item->setPlaylistName(QStringLiteral("Mix"));
    item->setPlaylistUId(QStringLiteral("PL9"));
    item->setPlaylistIndex(4);
    return item;
}

} // namespace

TEST(DataBaseManager, FirstStartMakesThePrivateStore)
{
    // Reading is enough to create the folders, the file and both tables. The optional tells a
    // failed read (no value) from an empty store (an empty list).
    auto items = store().getAllDownloadedItems();
    ASSERT_TRUE(items.has_value());
    EXPECT_TRUE(items->isEmpty());

    for (const QString& folder :
         {DataBaseManager::workFolder(), DataBaseManager::thumbnailFolder(), DataBaseManager::faviconFolder()}) {
        const QFileInfo info(folder);
        EXPECT_TRUE(info.isDir()) << qPrintable(folder);
        // Qt's permission flags use one hex digit per class, so 0x0077 covers the group and other
        // digits, much as octal 077 does in a Unix mode.
        EXPECT_EQ(int(info.permissions() & 0x0077), 0) << qPrintable(folder); // nothing for group or others
    }
    EXPECT_EQ(DataBaseManager::workFolder(), TestHome::path() + QStringLiteral("/.local/share/Ostrelle/Castravo"));
    EXPECT_TRUE(QFile::exists(DataBaseManager::workFolder() + QStringLiteral("/Library.db")));
    RawDatabase raw;
    EXPECT_EQ(raw.columnNames("Downloaded"), kDownloadedColumns);
    EXPECT_EQ(raw.columnNames("Downloading"), kDownloadingColumns);

    const QString dir = ModelTest::folder(QStringLiteral("media"));
    auto item = sample(dir + QStringLiteral("/nine.mp4"));
    // Shares the video's folder and base name. The record itself has no subtitle path, so the one
    // read back further down can only have come from finding this file.
    const QString subtitle = ModelTest::makeFile(dir + QStringLiteral("/nine.srt"));
    // One second of slack allows for an add date that has lost its milliseconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_EQ(store().insertDownloadedItem(*item), 1);
    EXPECT_EQ(item->downloadID(), 1);
    ASSERT_TRUE(item->addDate().isValid());
    EXPECT_GE(item->addDate(), before);

    // The date is kept as "yyyy-MM-dd HH:mm:ss +0000" in UTC.
    EXPECT_EQ(raw.column("SELECT AddDate FROM Downloaded"),
              QStringList{item->addDate().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + " +0000"});

    items = store().getAllDownloadedItems();
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    const auto& back = items->front();
    EXPECT_EQ(back->downloadID(), 1);
    EXPECT_EQ(back->pageURL(), item->pageURL());
    EXPECT_EQ(back->filePath(), item->filePath());
    EXPECT_EQ(back->thumbnailPath(), item->thumbnailPath());
    EXPECT_DOUBLE_EQ(back->time(), 125);
    EXPECT_EQ(back->videoSize(), 9'876'543'210);
    EXPECT_EQ(back->resolution(), 1080);
    // Compared in whole seconds because the stored text has no fraction.
    EXPECT_EQ(back->addDate().toSecsSinceEpoch(), item->addDate().toSecsSinceEpoch());
    EXPECT_EQ(back->covertedFilePath(), item->covertedFilePath());
    EXPECT_EQ(back->webIconPath(), item->webIconPath());
    EXPECT_EQ(back->subtitlePath(), subtitle); // stored through the fallback
    EXPECT_EQ(back->playlistName(), QStringLiteral("Mix"));
    EXPECT_EQ(back->playlistUId(), QStringLiteral("PL9"));
    EXPECT_EQ(back->playlistIndex(), 4);
}

TEST(DataBaseManager, AddDateIsKeptInUtcInAnyLocalZone)
{
    // POSIX zone strings give what must be added to local time to reach UTC, so the minus sign
    // means east. The zone has to be in place before the local date below is built.
    const LocalZone zone("XYZ-05:30"); // five and a half hours ahead of UTC, no daylight saving
    const QDateTime added(QDate(2026, 12, 20), QTime(6, 13, 19), Qt::LocalTime);
    // Confirms that the zone change took effect; on a machine running in UTC the test would
    // otherwise prove nothing.
    ASSERT_EQ(added.offsetFromUtc(), 5 * 3600 + 30 * 60);

    auto item = sample(QStringLiteral("/m/local.mp4"));
    item->setAddDate(added);
    ASSERT_EQ(store().insertDownloadedItem(*item), 1);
    RawDatabase raw;
    // 06:13:19 local less 5:30 is 00:43:19 UTC on the same day.
    EXPECT_EQ(raw.column("SELECT AddDate FROM Downloaded"), QStringList{"2026-12-20 00:43:19 +0000"});

    const auto items = store().getAllDownloadedItems();
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    // QDateTime compares instants, so equality holds even if the two values are expressed in
    // different zones.
    EXPECT_EQ(items->front()->addDate(), added);
    EXPECT_EQ(items->front()->addDate().toSecsSinceEpoch(), added.toSecsSinceEpoch());
}

TEST(DataBaseManager, StoredStatusIsConvertedOrPlain)
{
    // Of the values tried, 5 and 6 are stored as 5 and the others as 0, including 7, which lies
    // just above that pair.
    const struct {
        int32_t status;
        int32_t stored;
    } cases[] = {{0, 0}, {1, 0}, {5, 5}, {6, 5}, {7, 0}};
    for (const auto& c : cases) {
        auto item = sample(QStringLiteral("/m/status-%1.mp4").arg(c.status));
        item->setStatus(c.status);
        ASSERT_GT(store().insertDownloadedItem(*item), 0);
    }
    RawDatabase raw;
    EXPECT_EQ(raw.column("SELECT Status FROM Downloaded ORDER BY DownloadID"), (QStringList{"0", "0", "5", "5", "0"}));
    const auto items = store().getAllDownloadedItems();
    ASSERT_TRUE(items.has_value());
    // Rows come back in the order they were inserted, so the row index also selects the matching
    // case.
    for (qsizetype i = 0; i < items->size(); ++i) {
        EXPECT_EQ(items->at(i)->status(), cases[i].stored) << cases[i].status;
    }
}

TEST(DataBaseManager, IdentifiersStayAboveBothTables)
{
    {
        // The connection closes with this block, leaving a complete file for the store to open.
        // The two tables hold different maxima, 12 and 40, to show that both are consulted.
        RawDatabase raw;
        ASSERT_TRUE(
            raw.exec("CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                     "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
                     "NULL,CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle "
                     "varchar NULL,PlaylistUID varchar NULL,PlaylistIndex int)"));
        ASSERT_TRUE(raw.exec("CREATE TABLE Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL varchar,"
                             "Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,"
                             "Status int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar "
                             "NULL,URLType int,SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)"));
        ASSERT_TRUE(raw.exec("INSERT INTO Downloaded (DownloadID, AddDate) VALUES (12, '2026-12-20 00:43:19 +0000')"));
        ASSERT_TRUE(raw.exec("INSERT INTO Downloading (DownloadID) VALUES (40)"));
        // A failing insert, to see its identifier given back.
        ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON Downloaded WHEN NEW.PageURL = 'refuse' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    auto refused = sample(QStringLiteral("/m/refused.mp4"));
    refused->setPageURL(QStringLiteral("refuse"));
    EXPECT_EQ(store().insertDownloadedItem(*refused), -1);
    // A failed insert puts the record's identifier back to 0, so the caller can't mistake it for a
    // stored one.
    EXPECT_EQ(refused->downloadID(), 0);

    auto item = sample(QStringLiteral("/m/next.mp4"));
    // The larger maximum is 40, so the next number is 41. The refused insert before it must not
    // have used that number up, or this would be 42.
    EXPECT_EQ(store().insertDownloadedItem(*item), 41);
    auto another = sample(QStringLiteral("/m/after.mp4"));
    EXPECT_EQ(store().insertDownloadedItem(*another), 42);
}

TEST(DataBaseManager, IdentifiersTakenMeanwhileAreNeverReused)
{
    auto first = sample(QStringLiteral("/m/first.mp4"));
    ASSERT_EQ(store().insertDownloadedItem(*first), 1);
    {
        // The download engine writes through its own connection while the store is open.
        RawDatabase raw;
        // The store has already handed out 1. A counter remembered since then would offer 2 and
        // collide with this row; asking both tables again finds 7 and gives 8.
        ASSERT_TRUE(raw.exec("INSERT INTO Downloaded (DownloadID, AddDate) VALUES (2, '2026-12-20 00:43:19 +0000')"));
        ASSERT_TRUE(raw.exec("INSERT INTO Downloading (DownloadID) VALUES (7)"));
    }
    auto next = sample(QStringLiteral("/m/next.mp4"));
    EXPECT_EQ(store().insertDownloadedItem(*next), 8);
    auto after = sample(QStringLiteral("/m/after.mp4"));
    EXPECT_EQ(store().insertDownloadedItem(*after), 9);
}

// The engine's insert holds the write lock from its highest-identifier question to its row; the
// store's own question waits for it instead of reading the number the engine is about to take.
TEST(DataBaseManager, AnInsertWaitsForTheEnginesOpenTransaction)
{
    auto first = sample(QStringLiteral("/m/first.mp4"));
    ASSERT_EQ(store().insertDownloadedItem(*first), 1);
    RawDatabase engine;
    // IMMEDIATE takes the write lock at once and not at the first write. The row numbered 2 stays
    // invisible to other connections until the commit, so a store that didn't wait would see 1 as
    // the maximum and also choose 2.
    ASSERT_TRUE(engine.exec("BEGIN IMMEDIATE"));
    ASSERT_TRUE(engine.exec("INSERT INTO Downloading (DownloadID) VALUES (2)"));
    // The commit has to come from another thread because this one is blocked inside the insert.
    // Don't put an ASSERT between here and the join: it would return early and destroy a joinable
    // thread, which ends the process.
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        engine.exec("COMMIT");
    });
    auto next = sample(QStringLiteral("/m/next.mp4"));
    const int32_t identifier = store().insertDownloadedItem(*next);
    commit.join();
    EXPECT_EQ(identifier, 3);
}

TEST(DataBaseManager, UnreadableHighestIdentifierKeepsTheStoreClosed)
{
    {
        RawDatabase raw;
        ASSERT_TRUE(
            raw.exec("CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                     "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
                     "NULL,CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle "
                     "varchar NULL,PlaylistUID varchar NULL,PlaylistIndex int)"));
        ASSERT_TRUE(raw.exec("INSERT INTO Downloaded (DownloadID, AddDate) VALUES (12, '2026-12-20 00:43:19 +0000')"));
        // Its maximum prepares but fails while it runs.
        ASSERT_TRUE(raw.exec("CREATE VIEW Downloading AS SELECT abs(-9223372036854775808) AS DownloadID"));
    }
    auto item = sample(QStringLiteral("/m/waiting.mp4"));
    // With one maximum unknown, going by Downloaded alone would give 13, which might already be
    // taken in the other table. The insert is refused, and so is the read below.
    EXPECT_EQ(store().insertDownloadedItem(*item), -1);
    EXPECT_EQ(item->downloadID(), 0);
    EXPECT_FALSE(store().getAllDownloadedItems().has_value());
    {
        RawDatabase raw;
        // The failed opening must leave the existing row untouched.
        EXPECT_EQ(raw.column("SELECT DownloadID FROM Downloaded"), QStringList{"12"});
        ASSERT_TRUE(raw.exec("DROP VIEW Downloading"));
        ASSERT_TRUE(raw.exec("CREATE TABLE Downloading(DownloadID int PRIMARY KEY)"));
        ASSERT_TRUE(raw.exec("INSERT INTO Downloading (DownloadID) VALUES (40)"));
    }
    // The next operation opens the store again.
    EXPECT_EQ(store().insertDownloadedItem(*item), 41);
}

TEST(DataBaseManager, OlderFileGainsTheLaterColumns)
{
    {
        RawDatabase raw;
        ASSERT_TRUE(
            raw.exec("CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                     "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
                     "NULL,CovertedPath varchar)"));
        ASSERT_TRUE(raw.exec("CREATE TABLE Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL varchar,"
                             "Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,"
                             "Status int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int)"));
        // Without a column list the values must match the ten older columns one for one, in order.
        ASSERT_TRUE(raw.exec("INSERT INTO Downloaded VALUES (3, 'https://v.example/1', '/m/old.flv', '/t/3.jpg', 64, "
                             "1000, 5, 360, '2026-12-20 00:43:19 +0000', '')"));
    }
    const auto old = store().getAllDownloadedItems();
    ASSERT_TRUE(old.has_value());
    ASSERT_EQ(old->size(), 1);
    EXPECT_EQ(old->front()->filePath(), QStringLiteral("/m/old.flv"));
    EXPECT_EQ(old->front()->addDate(), QDateTime(QDate(2026, 12, 20), QTime(0, 43, 19), Qt::UTC));
    EXPECT_EQ(old->front()->status(), 5);
    // This row was written before the playlist columns existed, yet its name must read as an empty
    // string and not as a null one, and its index as 0.
    EXPECT_FALSE(old->front()->playlistName().isNull());
    EXPECT_TRUE(old->front()->playlistName().isEmpty());
    EXPECT_EQ(old->front()->playlistIndex(), 0);

    RawDatabase raw;
    // The later columns are appended in the same order as in a new file, so one list serves for
    // both.
    EXPECT_EQ(raw.columnNames("Downloaded"), kDownloadedColumns);
    EXPECT_EQ(raw.columnNames("Downloading"), kDownloadingColumns);

    auto item = sample(QStringLiteral("/m/new.mp4"));
    // The value is read back at the end to show that an added column is written as well as
    // present.
    item->setPlaylistIndex(3);
    EXPECT_EQ(store().insertDownloadedItem(*item), 4);
    const auto all = store().getAllDownloadedItems();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2);
    EXPECT_EQ(all->at(1)->playlistIndex(), 3);
}

TEST(DataBaseManager, OlderTableThatCannotGrowStillReads)
{
    {
        // A view takes no new columns: the migration fails and the rows keep ten columns.
        RawDatabase raw;
        ASSERT_TRUE(raw.exec("CREATE TABLE OldDownloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
                             "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar "
                             "NOT NULL,CovertedPath varchar)"));
        ASSERT_TRUE(raw.exec("INSERT INTO OldDownloaded VALUES (3, 'https://v.example/1', '/m/old.flv', '/t/3.jpg', "
                             "64, 1000, 5, 360, '2026-12-20 00:43:19 +0000', '/m/old.mp4')"));
        ASSERT_TRUE(raw.exec("CREATE VIEW Downloaded AS SELECT * FROM OldDownloaded"));
    }
    const auto items = store().getAllDownloadedItems();
    // Proves that the migration really failed, so the checks below do read a row of ten columns.
    // The temporary connection closes at the end of the statement.
    EXPECT_EQ(RawDatabase().columnNames("Downloaded").size(), 10);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);
    const auto& old = items->front();
    EXPECT_EQ(old->downloadID(), 3);
    EXPECT_EQ(old->filePath(), QStringLiteral("/m/old.flv"));
    EXPECT_EQ(old->covertedFilePath(), QStringLiteral("/m/old.mp4"));
    EXPECT_EQ(old->resolution(), 360);
    for (const QString& later : {old->webIconPath(), old->playlistName(), old->playlistUId()}) {
        EXPECT_FALSE(later.isNull());
        EXPECT_TRUE(later.isEmpty());
    }
    EXPECT_TRUE(old->subtitlePath().isNull()); // nothing stored, no subtitle beside the file
    EXPECT_EQ(old->playlistIndex(), 0);
}

TEST(DataBaseManager, FileLeftWithoutTablesGetsThem)
{
    QDir().mkpath(DataBaseManager::workFolder());
    // SQLite opens a zero-length file as a valid, empty database, so finding the file says nothing
    // about whether its tables exist.
    ModelTest::makeFile(DataBaseManager::databasePath(), 0);
    auto item = sample(QStringLiteral("/m/first.mp4"));
    EXPECT_EQ(store().insertDownloadedItem(*item), 1);
    RawDatabase raw;
    EXPECT_EQ(raw.columnNames("Downloaded"), kDownloadedColumns);
    EXPECT_EQ(raw.columnNames("Downloading"), kDownloadingColumns);
}

// Returns bare file names, so callers put the work folder in front. An empty list means that
// nothing was moved aside.
QStringList setAside()
{
    return QDir(DataBaseManager::workFolder()).entryList({QStringLiteral("Library.db.unreadable-*")});
}

// A file that is no database, or a database cut short, is moved aside and a new store works.
TEST(DataBaseManager, DamagedFilesAreSetAsideAndANewStoreMade)
{
    QDir().mkpath(DataBaseManager::workFolder());
    const QString path = DataBaseManager::databasePath();
    {
        RawDatabase raw;
        ASSERT_TRUE(raw.exec("CREATE TABLE Filler(x BLOB)"));
        // 64 rows of 2000 random bytes make about 128 kB, spread over many pages, so that cutting
        // the file in half loses real content.
        ASSERT_TRUE(raw.exec("INSERT INTO Filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 64) SELECT randomblob(2000) FROM n"));
    }
    const qint64 half = QFileInfo(path).size() / 2;
    // The start of the file survives, so it still carries a database header although later pages
    // are gone. The raw connection is closed by now and has nothing left to write.
    ASSERT_TRUE(QFile::resize(path, half));
    EXPECT_EQ(store().insertDownloadedItem(*sample(QStringLiteral("/m/after-truncation.mp4"))), 1);
    ASSERT_EQ(setAside().size(), 1);
    // The unchanged size shows that the damaged file was moved as it was, not emptied or rebuilt.
    EXPECT_EQ(QFileInfo(DataBaseManager::workFolder() + QLatin1Char('/') + setAside().first()).size(),
              half);
    ASSERT_TRUE(store().getAllDownloadedItems().has_value());
    EXPECT_EQ(store().getAllDownloadedItems()->size(), 1);
}

TEST(DataBaseManager, GarbageFileIsSetAside)
{
    QDir().mkpath(DataBaseManager::workFolder());
    // Unlike the truncated case, there isn't even a SQLite header here.
    TestHome::writeFile(DataBaseManager::databasePath(), QByteArray(8192, 'x'));
    EXPECT_EQ(store().insertDownloadedItem(*sample(QStringLiteral("/m/after-garbage.mp4"))), 1);
    ASSERT_EQ(setAside().size(), 1);
    QFile aside(DataBaseManager::workFolder() + QLatin1Char('/') + setAside().first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray(8192, 'x'));
}

// A file another connection holds locked is waited for, and never taken for damage.
TEST(DataBaseManager, LockedFileIsWaitedForNotSetAside)
{
    {
        // Makes the file a proper database first, so that the lock is the one obstacle the store
        // meets.
        RawDatabase raw;
        ASSERT_TRUE(raw.exec("CREATE TABLE Filler(x int)"));
    }
    std::atomic<bool> locked = false;
    std::thread holder([&locked] {
        RawDatabase raw;
        // EXCLUSIVE keeps readers out too in the default journal mode, so even the store's first
        // look at the file has to wait.
        locked = raw.exec("BEGIN EXCLUSIVE");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        raw.exec("COMMIT");
    });
    // Without this wait the store could open the file before the lock is taken, and the test would
    // pass without testing anything.
    while (!locked) {
        std::this_thread::yield();
    }
    EXPECT_EQ(store().insertDownloadedItem(*sample(QStringLiteral("/m/after-lock.mp4"))), 1);
    holder.join();
    EXPECT_TRUE(setAside().isEmpty());
}

TEST(DataBaseManager, UpdateAndDeleteNeedTheirRow)
{
    auto item = sample(QStringLiteral("/m/one.mp4"));
    ASSERT_EQ(store().insertDownloadedItem(*item), 1);
    item->setFilePath(QStringLiteral("/m/one-renamed.mp4"));
    // Updating converts the status just as inserting does: 6 is stored as 5.
    item->setStatus(6);
    item->setVideoSize(77);
    item->setPageURL(QStringLiteral("https://changed.example/"));
    EXPECT_TRUE(store().updateDownloadedItem(*item));
    auto rows = store().getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->front()->filePath(), QStringLiteral("/m/one-renamed.mp4"));
    EXPECT_EQ(rows->front()->status(), 5);
    EXPECT_EQ(rows->front()->videoSize(), 77);
    EXPECT_EQ(rows->front()->pageURL(), QStringLiteral("https://video.example/watch?v=9")); // fixed at insert

    DownloadedItem stranger;
    stranger.setDownloadID(99);
    // No row has this number. An update that changes nothing counts as a failure, not as a
    // success.
    EXPECT_FALSE(store().updateDownloadedItem(stranger));
    stranger.setDownloadID(-1);
    EXPECT_FALSE(store().updateDownloadedItem(stranger));
    EXPECT_FALSE(store().deleteDownloadedItem(stranger));

    EXPECT_TRUE(store().deleteDownloadedItem(*item));
    rows = store().getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->isEmpty());
}

TEST(DataBaseManager, PathsAreValuesNeverSql)
{
    // The quotes would end a string literal, the semicolon would start a new statement and the
    // dashes would hide the rest, if the path were pasted into the SQL.
    const QString tricky = QStringLiteral("/m/it's \"a\" clip; DROP TABLE Downloaded; --.mp4");
    auto item = sample(tricky);
    ASSERT_EQ(store().insertDownloadedItem(*item), 1);
    auto other = sample(QStringLiteral("/m/plain.mp4"));
    ASSERT_EQ(store().insertDownloadedItem(*other), 2);

    EXPECT_TRUE(store().isTheFileInDataBase(tricky));
    // The start of a stored path must not match; the comparison is with the whole path.
    EXPECT_FALSE(store().isTheFileInDataBase(QStringLiteral("/m/it's")));
    EXPECT_FALSE(store().isTheFileInDataBase(QStringLiteral("' OR '1'='1")));
    EXPECT_FALSE(store().isTheFileInDataBase(QString()));
    // An empty path is a path like any other: found once a row has it.
    EXPECT_FALSE(store().isTheFileInDataBase(QStringLiteral("")));
    // A null path is stored as empty text, as the last query shows by returning an empty string
    // and not the null marker. Looking up a null path still finds nothing.
    auto pathless = sample(QString());
    ASSERT_EQ(store().insertDownloadedItem(*pathless), 3);
    EXPECT_TRUE(store().isTheFileInDataBase(QStringLiteral("")));
    EXPECT_FALSE(store().isTheFileInDataBase(QString()));
    RawDatabase raw;
    EXPECT_EQ(raw.column("SELECT FilePath FROM Downloaded ORDER BY DownloadID"),
              (QStringList{tricky, QStringLiteral("/m/plain.mp4"), QString("")}));
}

TEST(DataBaseManager, TwoThreadsAtOnce)
{
    constexpr int kPerThread = 40;
    // Each thread appends to its own vector, so the vectors need no lock. They are read only after
    // both joins.
    std::vector<int32_t> identifiers[2];
    auto work = [&](int which) {
        for (int i = 0; i < kPerThread; ++i) {
            auto item = sample(QStringLiteral("/m/t%1-%2.mp4").arg(which).arg(i));
            identifiers[which].push_back(store().insertDownloadedItem(*item));
            item->setVideoSize(i);
            EXPECT_TRUE(store().updateDownloadedItem(*item));
            EXPECT_TRUE(store().isTheFileInDataBase(item->filePath()));
            EXPECT_TRUE(store().getAllDownloadedItems().has_value());
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();

    QSet<int32_t> unique;
    for (const auto& list : identifiers) {
        for (int32_t id : list) {
            EXPECT_GT(id, 0);
            unique.insert(id);
        }
    }
    // Gathered in a set, 2 × 40 identifiers must still count 80; any number given out twice would
    // lower the total.
    EXPECT_EQ(unique.size(), 2 * kPerThread);
    const auto rows = store().getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->size(), 2 * kPerThread);
}

TEST(DataBaseManager, BatchAddsAllRecordsOrNone)
{
    ASSERT_EQ(store().insertDownloadedItem(*sample(QStringLiteral("/m/first.mp4"))), 1);
    QList<std::shared_ptr<DownloadedItem>> batch;
    for (int i = 0; i < 3; ++i) {
        batch.append(sample(QStringLiteral("/m/batch-%1.mp4").arg(i)));
    }
    // An invalid date must be filled in by a batch insert too, and written back into the caller's
    // record.
    batch[1]->setAddDate(QDateTime());
    ASSERT_TRUE(store().insertDownloadedItems(batch));
    EXPECT_EQ(batch[0]->downloadID(), 2);
    EXPECT_EQ(batch[1]->downloadID(), 3);
    EXPECT_EQ(batch[2]->downloadID(), 4);
    EXPECT_TRUE(batch[1]->addDate().isValid());
    auto rows = store().getAllDownloadedItems();
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 4);
    EXPECT_EQ(rows->at(3)->filePath(), QStringLiteral("/m/batch-2.mp4"));
    EXPECT_EQ(rows->at(2)->addDate().toSecsSinceEpoch(), batch[1]->addDate().toSecsSinceEpoch());

    // One refused row leaves the whole batch out, the records without identifiers and their
    // numbers free for the next insert.
    RawDatabase raw;
    // The query reports the mode without changing it. With a write-ahead log, this connection can
    // stay open and read while the store writes.
    EXPECT_EQ(raw.column("PRAGMA journal_mode"), QStringList{"wal"});
    ASSERT_TRUE(raw.exec("CREATE TRIGGER refuse BEFORE INSERT ON Downloaded WHEN NEW.PageURL = 'refuse' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The good record comes first, so it has been handled by the time the second is refused and
    // its insertion has to be undone.
    QList<std::shared_ptr<DownloadedItem>> refused{sample(QStringLiteral("/m/a.mp4")),
                                                   sample(QStringLiteral("/m/b.mp4"))};
    refused[1]->setPageURL(QStringLiteral("refuse"));
    EXPECT_FALSE(store().insertDownloadedItems(refused));
    EXPECT_EQ(refused[0]->downloadID(), 0);
    EXPECT_EQ(refused[1]->downloadID(), 0);
    EXPECT_EQ(raw.column("SELECT COUNT(*) FROM Downloaded"), QStringList{"4"});
    // A null entry fails the whole batch as well, the valid record before it included.
    EXPECT_FALSE(store().insertDownloadedItems({sample(QStringLiteral("/m/c.mp4")), nullptr}));
    // Four rows are stored, so 5 shows that neither failed batch used up a number.
    EXPECT_EQ(store().insertDownloadedItem(*sample(QStringLiteral("/m/after.mp4"))), 5);
    // An empty batch has nothing that can fail and counts as success.
    EXPECT_TRUE(store().insertDownloadedItems({}));
}

TEST(DataBaseManager, IdentifiersStayUniqueWhileAnotherConnectionWrites)
{
    ASSERT_TRUE(store().getAllDownloadedItems().has_value()); // the file and its tables exist
    // The download engine's way: its own connection, each new row numbered above both tables in
    // a write transaction of its own.
    constexpr int kEngineRows = 300;
    std::thread engine([] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(DataBaseManager::databasePath()).constData(), &db);
        // Lets the engine wait up to ten seconds for the store's writes; without it, a lock held
        // by the store would fail the statement immediately.
        sqlite3_busy_timeout(db, 10000);
        // The lock is taken before the maxima are read, so no other writer can slip in between.
        // IFNULL is needed because MAX over several values gives NULL if one of them is NULL: with
        // 11 in Downloaded and nothing in Downloading, this yields MAX(0, 11) + 1 = 12.
        const char* add = "BEGIN IMMEDIATE;"
                          "INSERT INTO Downloading (DownloadID) SELECT MAX(IFNULL((SELECT MAX(DownloadID) FROM "
                          "Downloading), 0), IFNULL((SELECT MAX(DownloadID) FROM Downloaded), 0)) + 1;"
                          "COMMIT;";
        for (int i = 0; i < kEngineRows; ++i) {
            if (sqlite3_exec(db, add, nullptr, nullptr, nullptr) != SQLITE_OK) {
                // Execution stops at the failing statement, which can leave the transaction open
                // and the write lock held.
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                ADD_FAILURE() << sqlite3_errmsg(db);
                break;
            }
        }
        sqlite3_close(db);
    });
    int added = 0;
    for (int round = 0; round < 30; ++round) {
        EXPECT_GT(store().insertDownloadedItem(*sample(QStringLiteral("/m/single-%1.mp4").arg(round))), 0);
        QList<std::shared_ptr<DownloadedItem>> batch;
        for (int i = 0; i < 10; ++i) {
            batch.append(sample(QStringLiteral("/m/batch-%1-%2.mp4").arg(round).arg(i)));
        }
        EXPECT_TRUE(store().insertDownloadedItems(batch));
        // One single insert plus a batch of ten. Over 30 rounds that makes 330 rows, and 630 with
        // the engine's 300.
        added += 11;
    }
    engine.join();

    RawDatabase raw;
    const QStringList identifiers =
        raw.column("SELECT DownloadID FROM Downloaded UNION ALL SELECT DownloadID FROM Downloading");
    EXPECT_EQ(identifiers.size(), added + kEngineRows);
    EXPECT_EQ(QSet<QString>(identifiers.begin(), identifiers.end()).size(), identifiers.size());
}
