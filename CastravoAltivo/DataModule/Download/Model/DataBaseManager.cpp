/*
 * Keeps the records of finished downloads in a SQLite file and hands out their identifiers. An
 * operation takes m_mutex, calls openIfNeeded, prepares its statement, binds the values, steps it
 * and turns the SQLite result into its own answer. Opening checks an existing file for damage,
 * brings its tables into shape and reads the highest identifier before m_connection is set. Both
 * insert functions go through insertRows, which writes the rows in one transaction and raises
 * m_highestIdentifier after the commit. Statuses and dates pass through small converters on their
 * way into a row and out of it.
 */
#include "DataModule/Download/Model/DataBaseManager.h"

#include "Foundation/Common/CommonConstants.h"

#include "DataModule/Download/Model/DownloadedItem.h"

#include "Platform/AppPaths.h"

#include "ComSupport/CHandle.h"
#include "ComSupport/SqliteBinder.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcLibrary, "castravo.library")

namespace {

using Statement = CHandle<sqlite3_stmt, sqlite3_finalize>;

// The column order is a contract: getAllDownloadedItems reads "SELECT *" by position, from
// DownloadID at 0 to PlaylistIndex at 14. DownloadID is declared int, not INTEGER, so SQLite does
// not tie it to the rowid and assigns no number itself; insertRows has to supply one.
const char* const kCreateDownloaded =
    "CREATE TABLE IF NOT EXISTS Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
    "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT NULL,"
    "CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle varchar NULL,"
    "PlaylistUID varchar NULL,PlaylistIndex int)";

// Within this class the table serves the column migration and the search for the highest
// DownloadID; its rows are neither written nor listed here.
const char* const kCreateDownloading =
    "CREATE TABLE IF NOT EXISTS Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL varchar,"
    "Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status int,"
    "Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar NULL,URLType int,"
    "SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)";

// Fifteen columns and fifteen placeholders, bound by position in insertRows; a column added here
// needs its value at the same place in that chain.
const char* const kInsert =
    "INSERT INTO Downloaded (DownloadID, PageURL, FilePath, ThumbnailPath, Time, Size, Status, Resolution, "
    "AddDate, CovertedPath, WebIconPath, SubtitlePath, PlaylistTitle ,PlaylistUID,PlaylistIndex) "
    "VALUES(?,?,?,?, ?,?,?,?, ?,?,?,?,?,?,?)";

// DownloadID is the eighth and last parameter. The page address, add date, web icon, subtitle and
// playlist columns are not named, so a row keeps what its insert gave it.
const char* const kUpdate = "UPDATE Downloaded SET FilePath = ?,ThumbnailPath = ?, Time = ?,Size = ?,Status = ?,"
                            "Resolution = ?,CovertedPath = ? WHERE DownloadID = ?";

const char* const kSelectAll = "SELECT * FROM Downloaded";
const char* const kSelectByPath = "SELECT * FROM Downloaded WHERE FilePath = ?";
const char* const kDelete = "DELETE FROM Downloaded WHERE DownloadID = ?";

// Columns added to older files, in this order, so that they land where a new table has them.
struct ColumnMigration {
    const char* probe;
    const char* addition;
    const char* successLog;
};
// A probe fails when its column is missing, because SQLite then cannot compile the query; on a
// table without rows it still succeeds. A null successLog adds the column without a log line.
const ColumnMigration kMigrations[] = {
    {"SELECT Cookie From Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN Cookie varchar NULL;",
     "==>>ADD COLUMN Cookie SUCCESS"},
    {"SELECT WebIconPath FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN WebIconPath varchar NULL;",
     "==>>ADD COLUMN WebIconPath SUCCESS"},
    {"SELECT URLType FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN URLType int;",
     "==>>ADD COLUMN URLType SUCCESS"},
    {"SELECT SubtitlePath FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN SubtitlePath varchar NULL;",
     "==>>ADD COLUMN SubtitlePath SUCCESS"},
    {"SELECT SubtitlePath FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN SubtitlePath varchar NULL;",
     "==>>ADD COLUMN SubtitlePath SUCCESS"},
    {"SELECT OnlyAudio FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN OnlyAudio int;",
     "==>>ADD COLUMN OnlyAudio SUCCESS"},
    {"SELECT GUID FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN GUID varchar;",
     "==>>ADD COLUMN GUID SUCCESS"},
    {"SELECT PlaylistTitle FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistTitle varchar;",
     nullptr},
    {"SELECT PlaylistUID FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistUID varchar;", nullptr},
    {"SELECT PlaylistIndex FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistIndex varchar;",
     nullptr},
};

// How long a statement waits for the download engine's connection to let go of the file.
constexpr int kBusyTimeoutMs = 5000;

// Rows the statement yields are discarded, and no error text is requested, so there is none to
// free; callers that want the reason read sqlite3_errmsg from the connection.
bool execute(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An empty handle stands for failure. A null connection is answered the same way, which lets the
// operations ignore the result of openIfNeeded: after a failed opening they end in their own
// "prepare failed" branch.
Statement prepare(sqlite3* connection, const char* sql)
{
    if (connection == nullptr) {
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

// A write transaction taken at once (BEGIN IMMEDIATE), so the highest identifier read in it stays
// the highest until the commit, whatever the download engine's connection does meanwhile. Rolled
// back unless committed.
class WriteTransaction {
public:
    // m_open is true only when BEGIN IMMEDIATE succeeded, so a transaction that never started is
    // not rolled back. Callers have to ask isOpen before they write.
    explicit WriteTransaction(sqlite3* connection)
        : m_connection(connection), m_open(connection != nullptr && execute(connection, "BEGIN IMMEDIATE"))
    {
    }
    ~WriteTransaction()
    {
        if (m_open) {
            execute(m_connection, "ROLLBACK");
        }
    }
    // A copy would share the open transaction and roll it back a second time, or too early.
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        // A failed COMMIT leaves m_open true, so the destructor still rolls back and the
        // connection is not left inside a transaction.
        m_open = !execute(m_connection, "COMMIT");
        return !m_open;
    }

private:
    sqlite3* m_connection;
    bool m_open;
};

// Why the file behind `connection` is no usable database ("file is not a database", what
// quick_check found), or nothing when it is whole. A file that is only busy or locked by another
// connection is waited for (the busy timeout) and never taken for damage; nor is any other
// failure that says nothing about the file.
QString damageOf(sqlite3* connection)
{
    sqlite3_stmt* raw = nullptr;
    int result = sqlite3_prepare_v2(connection, "PRAGMA quick_check", -1, &raw, nullptr);
    // Takes ownership whatever the prepare returned; after a failure raw is null, which
    // sqlite3_finalize accepts. The statement has to be finalized before the caller closes the
    // connection, since sqlite3_close refuses while one is alive.
    const Statement statement(raw);
    if (result == SQLITE_OK) {
        result = sqlite3_step(raw);
        // quick_check answers a single row "ok" for a whole file, otherwise rows that describe
        // problems. The first of them is enough as a reason for the log.
        if (result == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            const QString verdict = QString::fromUtf8(text ? text : "");
            return verdict == QLatin1String("ok") ? QString() : QStringLiteral("quick_check: ") + verdict;
        }
    }
    // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff is 11, SQLITE_CORRUPT. Without the mask such a code would not be recognised
    // as damage.
    const int primary = result & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? QString::fromUtf8(sqlite3_errmsg(connection))
                                                                 : QString();
}

// Moves a damaged store and its journal files to "<path>.unreadable-<UTC time>", so a new one can
// take its place and the old one stays for whoever wants to look at it.
bool setAside(const QString& path, const QString& reason)
{
    // For 2026-12-20 00:43:19.005 UTC the ending is ".unreadable-20261220T004319005Z". The
    // milliseconds keep two files set aside in quick succession apart.
    const QString aside = path + QStringLiteral(".unreadable-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzzZ"));
    // The main file goes first: if it cannot be moved, its journals have not been touched and
    // still match it. QFile::rename does not overwrite an existing target.
    if (!QFile::rename(path, aside)) {
        qCWarning(lcLibrary) << "==>>" << path << "is damaged (" << reason << ") and cannot be moved aside";
        return false;
    }
    // The journals take the new base name with their own endings, because SQLite finds them by the
    // database's name. Left behind, they would lie beside the new store as if they belonged to it.
    for (const char* companion : {"-journal", "-wal"}) {
        if (QFile::exists(path + QLatin1String(companion))) {
            QFile::rename(path + QLatin1String(companion), aside + QLatin1String(companion));
        }
    }
    // This one holds just the shared index of the write-ahead log, which SQLite can rebuild, so it
    // is dropped rather than kept.
    QFile::remove(path + QStringLiteral("-shm"));
    qCWarning(lcLibrary) << "==>>" << path << "is damaged (" << reason << "); kept as" << aside
                         << "and a new store made";
    return true;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before sqlite3_column_bytes is called, since fetching may convert the
    // value and the length has to be that of the UTF-8 form. The pointer stays valid only until
    // the next step, reset or finalize, so a QString is built at once.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) {
        return QStringLiteral("");
    }
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// 5 (converted) for a record converted or marked so; 0 for everything else, a conversion that
// was only requested included.
int32_t storedStatus(int32_t status)
{
    // Applied on writing and on loading, so a row that holds 6 is still listed as 5 and one that
    // holds 3 as 0. Running a value through twice changes nothing more.
    return (status == 5 || status == 6) ? 5 : 0;
}

// "2026-12-20 00:43:19 +0000": the date in UTC with its zone offset.
QString addDateText(const QDateTime& date)
{
    // The conversion to UTC makes the fixed suffix true: 01:43:19 at +0100 is written as "00:43:19
    // +0000". Fractions of a second are dropped.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// Reads the form addDateText writes, but with any offset, and answers in UTC. Text that does not
// fit gives an invalid date, which leaves the record in the list without one.
QDateTime addDateFromText(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        if (!text.isEmpty()) {
            qCWarning(lcLibrary) << "unreadable AddDate" << text;
        }
        return {};
    }
    // The offset in seconds east of UTC: "+0100" gives 3600 and "-0330" gives -(3 * 3600 + 30 *
    // 60) = -12600.
    const int offset = (match.captured(4).toInt() * 3600 + match.captured(5).toInt() * 60) *
                       (match.captured(3) == QLatin1String("-") ? -1 : 1);
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss"));
    // The pattern checks digits and not the calendar: "2026-13-40" matches it and is refused here.
    if (!day.isValid() || !time.isValid()) {
        qCWarning(lcLibrary) << "unreadable AddDate" << text;
        return {};
    }
    return QDateTime(day, time, Qt::OffsetFromUTC, offset).toUTC();
}

} // namespace

void DataBaseManager::ConnectionCloser::operator()(sqlite3* connection) const
{
    // Runs whenever a Connection lets go of its handle, also for a local one when openIfNeeded
    // gives up halfway. Statements must be finalized by then, or SQLite answers SQLITE_BUSY and
    // keeps the connection open.
    sqlite3_close(connection);
}

DataBaseManager& DataBaseManager::defaultManager()
{
    // Built on the first call, which C++ makes safe when several threads arrive together. Building
    // it does not touch the disk; the file is opened by the first operation.
    static DataBaseManager manager;
    return manager;
}

DataBaseManager::DataBaseManager() = default;

DataBaseManager::~DataBaseManager() = default;

QString DataBaseManager::workFolder()
{
    // The database path and both image folders are built on this one, so a change here moves all
    // of them.
    return AppPaths::dataHome() + QLatin1Char('/') + kBrandName + QLatin1Char('/') + kProductFamilyName;
}

QString DataBaseManager::thumbnailFolder()
{
    return workFolder() + QLatin1Char('/') + kThumbnailFolderName;
}

QString DataBaseManager::faviconFolder()
{
    return workFolder() + QLatin1Char('/') + kFaviconFolderName;
}

QString DataBaseManager::databasePath()
{
    return workFolder() + QLatin1Char('/') + kDatabaseFileName;
}

std::optional<int32_t> DataBaseManager::highestIdentifierIn(sqlite3* connection, const char* table,
                                                            const char* failureLog)
{
    // A table name cannot be bound as a parameter, so it is joined into the text; the callers pass
    // literals, and it must not come from outside data.
    const QByteArray sql = QByteArray("SELECT MAX(DownloadID) FROM ") + table;
    Statement statement = prepare(connection, sql.constData());
    if (!statement) {
        qCWarning(lcLibrary, "%s", failureLog);
        return 0;
    }
    // MAX without GROUP BY yields exactly one row even for an empty table, so any other result is
    // a failure.
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW) {
        // Counting 0 here would hand out identifiers that rows already have.
        qCWarning(lcLibrary, "==>>%s: sqlite3_step failed: %d (%s)", sql.constData(), result,
                  sqlite3_errmsg(connection));
        return std::nullopt;
    }
    // An empty table answers NULL, which reads as 0.
    return sqlite3_column_int(statement.get(), 0);
}

// With 12 in one table and 40 in the other the answer is 40. If either read fails there is no
// answer at all, since the remaining maximum could lie below identifiers already in use.
std::optional<int32_t> DataBaseManager::highestIdentifierInBothTables(sqlite3* connection)
{
    const std::optional<int32_t> downloading =
        highestIdentifierIn(connection, "Downloading", "==>>maxDownloadingID: sqlite3_prepare failed.");
    if (!downloading) {
        return std::nullopt;
    }
    const std::optional<int32_t> downloaded =
        highestIdentifierIn(connection, "Downloaded", "==>>maxDownloadedID: sqlite3_prepare failed.");
    if (!downloaded) {
        return std::nullopt;
    }
    return std::max(*downloading, *downloaded);
}

bool DataBaseManager::openIfNeeded()
{
    if (m_connection) {
        return true;
    }
    for (const QString& folder : {thumbnailFolder(), faviconFolder()}) {
        if (!AppPaths::makePrivateFolder(folder)) {
            qCWarning(lcLibrary) << "cannot create the folder" << folder;
        }
    }

    const QString path = databasePath();
    // Has to be asked before the open call, which creates the file when it is missing. It decides
    // whether the damage check and the column migration run.
    const bool isNew = !QFileInfo::exists(path);
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Wrapped before the result is looked at, because SQLite usually hands out a handle even when
    // opening fails, and that handle has to be closed too. It stays valid for the error message
    // below.
    Connection connection(raw);
    if (result != SQLITE_OK) {
        if (isNew) {
            qCWarning(lcLibrary, "==>>Create DB failed!");
        } else {
            qCWarning(lcLibrary, "==>>SQLite open failed %d : %s", result,
                      raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(result));
        }
        return false;
    }
    // Set before the first query, so that the damage check already waits for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
    if (!isNew) {
        if (const QString damage = damageOf(connection.get()); !damage.isEmpty()) {
            // Closed before the move, so that SQLite no longer holds the file or its journals when
            // they are renamed.
            connection.reset();
            // Once: the file is gone afterwards, so the next open makes a new one.
            return setAside(path, damage) && openIfNeeded();
        }
    }
    // A write-ahead log synced at checkpoints only: a commit costs no flush to the disk, and a power
    // cut may lose the last commits but never leaves a damaged file. The mode stays with the file.
    if (!execute(connection.get(), "PRAGMA journal_mode=WAL") ||
        !execute(connection.get(), "PRAGMA synchronous=NORMAL")) {
        qCWarning(lcLibrary, "==>>Library.db keeps its rollback journal: %s", sqlite3_errmsg(connection.get()));
    }

    // Also for an existing file: one left by a first start that died before its tables were made
    // gets them here, before the migration probes them.
    bool tablesMade = execute(connection.get(), kCreateDownloaded);
    if (!tablesMade) {
        qCWarning(lcLibrary, "==>>CreateTableDownloaded Faild!");
    } else if (!(tablesMade = execute(connection.get(), kCreateDownloading))) {
        qCWarning(lcLibrary, "==>>CreateTableDownloading Faild!");
    }
    if (isNew) {
        // Returning drops the local connection and leaves m_connection empty, so the next
        // operation starts the opening again.
        if (!tablesMade) {
            return false;
        }
        m_highestIdentifier = 0;
    } else {
        for (const ColumnMigration& migration : kMigrations) {
            // The three conditions run in order: the column is added only if its probe failed, and
            // the log line appears only if the addition succeeded. With the column in place the
            // entry costs one query, so repeating the list at each opening does no harm.
            if (!execute(connection.get(), migration.probe) && execute(connection.get(), migration.addition) &&
                migration.successLog != nullptr) {
                qCInfo(lcLibrary, "%s", migration.successLog);
            }
        }
        // This value is a lower bound for new identifiers; insertRows asks the tables again inside
        // its transaction.
        const std::optional<int32_t> highest = highestIdentifierInBothTables(connection.get());
        if (!highest) {
            // The connection closes again; the next operation tries anew.
            qCWarning(lcLibrary, "==>>Library.db not opened: its highest DownloadID cannot be read");
            return false;
        }
        m_highestIdentifier = *highest;
    }
    // Assigned last, so a set m_connection means that the checks, the tables and
    // m_highestIdentifier are all done. The early return at the top relies on this.
    m_connection = std::move(connection);
    return true;
}

int32_t DataBaseManager::insertDownloadedItem(DownloadedItem& item)
{
    QMutexLocker lock(&m_mutex);
    // The lock is taken here and not in insertRows, because QMutex is not recursive and a second
    // lock on the same thread would hang. On success insertRows has already put the new identifier
    // into the record.
    return insertRows({&item}, "insertDownloadedItem") ? item.downloadID() : -1;
}

bool DataBaseManager::insertDownloadedItems(const QList<std::shared_ptr<DownloadedItem>>& items)
{
    QList<DownloadedItem*> records;
    records.reserve(items.size());
    // Checked before anything is written, since insertRows dereferences its pointers without a
    // test. The raw pointers are borrowed; the caller's list keeps the records alive during the
    // call.
    for (const auto& item : items) {
        if (!item) {
            qCWarning(lcLibrary, "==>>insertDownloadedItems: a record is missing; nothing was added");
            return false;
        }
        records.append(item.get());
    }
    QMutexLocker lock(&m_mutex);
    return insertRows(records, "insertDownloadedItems");
}

// Numbers are reserved in a local counter and reach the records after the commit. With 7 in
// m_highestIdentifier, 9 as the tables' maximum and three records, the rows get 10, 11 and 12 and
// m_highestIdentifier becomes 12. An empty list commits nothing and succeeds.
bool DataBaseManager::insertRows(const QList<DownloadedItem*>& items, const char* caller)
{
    openIfNeeded();
    Statement statement = prepare(m_connection.get(), kInsert);
    if (!statement) {
        qCWarning(lcLibrary, "==>>%s: sqlite3_prepare failed", caller);
        return false;
    }
    WriteTransaction transaction(m_connection.get());
    if (!transaction.isOpen()) {
        qCWarning(lcLibrary, "==>>%s: no write transaction: %s", caller, sqlite3_errmsg(m_connection.get()));
        return false;
    }
    // The download engine adds rows through its own connection: the tables are asked again, inside
    // the transaction, so an identifier it took is never handed out. A failed insert gives its
    // numbers back by not raising the highest one seen.
    const std::optional<int32_t> stored = highestIdentifierInBothTables(m_connection.get());
    if (!stored) {
        qCWarning(lcLibrary, "==>>%s: the highest DownloadID cannot be read", caller);
        return false;
    }
    // The remembered value matters after a deletion: if row 9 was the highest and is gone, the
    // tables may answer 8, but the next identifier is still 10. Numbers are thus not reused while
    // the process runs.
    const int32_t first = std::max(m_highestIdentifier, *stored) + 1;
    int32_t identifier = first;
    for (DownloadedItem* item : items) {
        // The date goes into the record itself and stays there even if the insert fails later.
        if (!item->addDate().isValid()) {
            // Whole seconds: what the row keeps is what the record says.
            item->setAddDate(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC));
        }
        // A statement that has been stepped must be reset before new values can be bound; on the
        // first pass this has no effect.
        sqlite3_reset(statement.get());
        // The order of the calls is the column order of kInsert. The time loses its fraction here:
        // 12.9 is stored as 12.
        const bool bound = SqliteBinder(statement.get())
                               .integer(identifier)
                               .text(item->pageURL())
                               .text(item->filePath())
                               .text(item->thumbnailPath())
                               .integer(int64_t(item->time()))
                               .integer(item->videoSize())
                               .integer(storedStatus(item->status()))
                               .integer(item->resolution())
                               .text(addDateText(item->addDate()))
                               .text(item->covertedFilePath())
                               .text(item->webIconPath())
                               .text(item->subtitlePath())
                               .text(item->playlistName())
                               .text(item->playlistUId())
                               .integer(item->playlistIndex())
                               .ok();
        // A failed binding is given SQLITE_MISUSE as its result, so it shares the failure branch
        // below and no half-bound row is written. Returning from there lets the transaction's
        // destructor roll back the rows added earlier in the loop.
        const int result = bound ? sqlite3_step(statement.get()) : SQLITE_MISUSE;
        if (result != SQLITE_DONE) {
            qCWarning(lcLibrary, "==>>%s: sqlite3_step failed: %d (%s)", caller, result,
                      sqlite3_errmsg(m_connection.get()));
            return false;
        }
        ++identifier;
    }
    statement.reset(); // a statement still running would hold the commit back
    if (!transaction.commit()) {
        qCWarning(lcLibrary, "==>>%s: the commit failed: %s", caller, sqlite3_errmsg(m_connection.get()));
        return false;
    }
    // Only now, once the rows are in the file, do the records hold their identifiers.
    m_highestIdentifier = identifier - 1;
    // Walks the list in the same order as the first loop, so each record receives the number its
    // row was written with. A record listed twice has two rows and ends up with the later number.
    identifier = first;
    for (DownloadedItem* item : items) {
        item->setDownloadID(identifier++);
    }
    return true;
}

std::optional<QList<std::shared_ptr<DownloadedItem>>> DataBaseManager::getAllDownloadedItems()
{
    QMutexLocker lock(&m_mutex);
    openIfNeeded();
    // A table that cannot be read gives nothing, while a readable one without rows gives an empty
    // list; callers can tell the two apart.
    Statement statement = prepare(m_connection.get(), kSelectAll);
    if (!statement) {
        qCWarning(lcLibrary, "==>>getAllDownloadedItems: sqlite3_prepare failed.");
        return std::nullopt;
    }
    // An older table whose later columns could not be added has fewer of them; their fields
    // stay empty (reading past the last column is undefined).
    const int columns = sqlite3_column_count(statement.get());
    const auto laterText = [&](int column) {
        return column < columns ? columnText(statement.get(), column) : QStringLiteral("");
    };
    QList<std::shared_ptr<DownloadedItem>> items;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.get();
        auto item = std::make_shared<DownloadedItem>();
        // The numbers are positions in kCreateDownloaded. Columns 0 to 9 are read directly; from
        // 10 on they may be missing in an older table and go through a check against the column
        // count.
        item->setDownloadID(sqlite3_column_int(row, 0));
        item->setPageURL(columnText(row, 1));
        item->setFilePath(columnText(row, 2));
        item->setThumbnailPath(columnText(row, 3));
        item->setTime(double(sqlite3_column_int64(row, 4)));
        item->setVideoSize(sqlite3_column_int64(row, 5));
        item->setStatus(storedStatus(sqlite3_column_int(row, 6)));
        item->setResolution(sqlite3_column_int(row, 7));
        item->setAddDate(addDateFromText(columnText(row, 8)));
        item->setCovertedFilePath(columnText(row, 9));
        item->setWebIconPath(laterText(10));
        item->setSubtitlePath(laterText(11));
        item->setPlaylistName(laterText(12));
        item->setPlaylistUId(laterText(13));
        item->setPlaylistIndex(14 < columns ? sqlite3_column_int64(row, 14) : 0);
        items.append(std::move(item));
    }
    // The loop also ends on an error. The rows read so far are then discarded, so a partial list
    // is not mistaken for the whole one.
    if (result != SQLITE_DONE) {
        qCWarning(lcLibrary, "==>>getAllDownloadedItems: sqlite3_step failed: %d (%s)", result,
                  sqlite3_errmsg(m_connection.get()));
        return std::nullopt;
    }
    return items;
}

bool DataBaseManager::updateDownloadedItem(const DownloadedItem& item)
{
    const int32_t identifier = item.downloadID();
    if (identifier < 0) {
        qCWarning(lcLibrary, "downloadedItem downloadID is invalid: %d == NULL", identifier);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    openIfNeeded();
    Statement statement = prepare(m_connection.get(), kUpdate);
    if (!statement) {
        qCWarning(lcLibrary, "updateDownloadedItem: sqlite3_prepare failed");
        return false;
    }
    // Bound in the order of kUpdate, with the identifier last for its WHERE clause.
    const bool bound = SqliteBinder(statement.get())
                           .text(item.filePath())
                           .text(item.thumbnailPath())
                           .integer(int64_t(item.time()))
                           .integer(item.videoSize())
                           .integer(storedStatus(item.status()))
                           .integer(item.resolution())
                           .text(item.covertedFilePath())
                           .integer(identifier)
                           .ok();
    const int result = bound ? sqlite3_step(statement.get()) : SQLITE_MISUSE;
    if (result != SQLITE_DONE) {
        qCWarning(lcLibrary, "updateDownloadedItem: sqlite3_step failed: %d (%s)", result,
                  sqlite3_errmsg(m_connection.get()));
        return false;
    }
    // An UPDATE that matches no row still ends with SQLITE_DONE, so the count has to be asked.
    // SQLite counts matched rows, even if their values stay the same, and the held lock keeps this
    // manager's other operations from changing the count in between.
    if (sqlite3_changes(m_connection.get()) == 0) {
        qCWarning(lcLibrary, "updateDownloadedItem: no row has DownloadID %d", identifier);
        return false;
    }
    return true;
}

bool DataBaseManager::isTheFileInDataBase(const QString& path)
{
    // Only a missing path is refused: an empty one is looked up, as rows keep empty paths.
    if (path.isNull()) {
        return false;
    }
    QMutexLocker lock(&m_mutex);
    openIfNeeded();
    Statement statement = prepare(m_connection.get(), kSelectByPath);
    if (!statement) {
        qCWarning(lcLibrary, "isTheFileInDataBase: sqlite3_prepare failed");
        return false;
    }
    if (!SqliteBinder(statement.get()).text(path).ok()) {
        return false;
    }
    // One step is enough: the first match settles the question, however many rows share the path.
    // The comparison is exact, so paths that differ in case are different. A failed query also
    // answers false, with a log line.
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        qCWarning(lcLibrary, "isTheFileInDataBase: sqlite3_step failed: %d (%s)", result,
                  sqlite3_errmsg(m_connection.get()));
    }
    return result == SQLITE_ROW;
}

bool DataBaseManager::deleteDownloadedItem(const DownloadedItem& item)
{
    const int32_t identifier = item.downloadID();
    if (identifier < 0) {
        qCWarning(lcLibrary, "deleteDownloadedItem downloadID is invalid: %d == NULL", identifier);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    openIfNeeded();
    Statement statement = prepare(m_connection.get(), kDelete);
    if (!statement) {
        qCWarning(lcLibrary, "deleteDownloadedItem: sqlite3_prepare failed");
        return false;
    }
    // A DELETE without a matching row also ends with SQLITE_DONE and counts as success, unlike in
    // updateDownloadedItem. m_highestIdentifier is not lowered, and the file on disk is not
    // touched.
    const int result =
        SqliteBinder(statement.get()).integer(identifier).ok() ? sqlite3_step(statement.get()) : SQLITE_MISUSE;
    if (result != SQLITE_DONE) {
        qCWarning(lcLibrary, "deleteDownloadedItem: sqlite3_step failed: %d (%s)", result,
                  sqlite3_errmsg(m_connection.get()));
        return false;
    }
    return true;
}
