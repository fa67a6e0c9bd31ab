/*
 * Keeps download tasks in an SQLite table, with callers queueing changes and one background thread
 * writing them. save and remove put an entry into m_pending under m_mutex, keyed by guid, so
 * several changes to one task collapse into its latest state. run takes the whole queue as a
 * batch, and write puts it into one transaction, using m_identifiers, the map from guid to row
 * number, to choose between insert, update and delete. loadAll fills that map without a lock, so
 * it has to run before the first save or remove starts the thread.
 */
#include "Drayfen/DownloadingStore.h"

#include "Basterra/IM_Logger.h"
#include "ComSupport/CHandle.h"
#include "ComSupport/SqliteBinder.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <sqlite3.h>

#include <chrono>

namespace {

using Statement = CHandle<sqlite3_stmt, sqlite3_finalize>;

const char* const kCreateDownloading =
    "CREATE TABLE IF NOT EXISTS Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL varchar,"
    "Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status int,"
    "Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar NULL,URLType int,"
    "SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)";

// loadAll reads these columns by position, from 0 for DownloadID to 16 for GUID, so a change of
// order here needs the same change there.
const char* const kSelectAll =
    "SELECT DownloadID, PageURL, DownURL, Title, FilePath, ThumbnailPath, WebIconPath, ResumeData, Status, Size, "
    "DownloadSize, AddDate, Resolution, URLType, SubtitlePath, OnlyAudio, GUID FROM Downloading ORDER BY DownloadID";

// The Cookie column stays NULL: cookies live in the keyring.
const char* const kInsert =
    "INSERT INTO Downloading (DownloadID, PageURL, DownURL, Title, FilePath, ThumbnailPath, WebIconPath, ResumeData, "
    "Status, Size, DownloadSize, AddDate, Resolution, URLType, SubtitlePath, OnlyAudio, GUID, Cookie) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL)";
// The identifier comes last here but first in kInsert, so write binds it after bindRow for an
// update and before it for an insert.
const char* const kUpdate =
    "UPDATE Downloading SET PageURL = ?, DownURL = ?, Title = ?, FilePath = ?, ThumbnailPath = ?, WebIconPath = ?, "
    "ResumeData = ?, Status = ?, Size = ?, DownloadSize = ?, AddDate = ?, Resolution = ?, URLType = ?, "
    "SubtitlePath = ?, OnlyAudio = ?, GUID = ?, Cookie = NULL WHERE DownloadID = ?";
const char* const kDelete = "DELETE FROM Downloading WHERE DownloadID = ?";
// The two-argument MAX is NULL as soon as one argument is, so COALESCE turns an empty table into
// 0. With 7 as the highest number in Downloading and 12 in Downloaded this gives 12, and the new
// row gets 13.
const char* const kHighest = "SELECT MAX(COALESCE((SELECT MAX(DownloadID) FROM Downloading), 0), "
                             "COALESCE((SELECT MAX(DownloadID) FROM Downloaded), 0))";
const char* const kHighestDownloadingOnly = "SELECT COALESCE(MAX(DownloadID), 0) FROM Downloading";

Statement prepare(sqlite3* connection, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

bool execute(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString text(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A
    // NULL column becomes a null QString.
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return value == nullptr ? QString() : QString::fromUtf8(value, sqlite3_column_bytes(statement, column));
}

// Every column but the identifier, in the order of kInsert and kUpdate.
SqliteBinder& bindRow(SqliteBinder& binder, const DownloadingRow& row)
{
    return binder.text(row.pageUrl)
        .text(row.downUrl)
        .text(row.title)
        .text(row.filePath)
        .text(row.thumbnailPath)
        .text(row.webIconPath)
        .blob(row.resumeData)
        .integer(row.status)
        .integer(row.size)
        .integer(row.downloadSize)
        .text(row.addDate)
        .integer(row.resolution)
        .integer(row.urlType)
        .text(row.subtitlePath)
        .integer(row.onlyAudio)
        .text(row.guid);
}

// Accepts a temporary binder: the named parameter is an lvalue and so selects the overload above.
// The returned reference is good only until the end of the full expression that made the
// temporary.
SqliteBinder& bindRow(SqliteBinder&& binder, const DownloadingRow& row)
{
    return bindRow(binder, row);
}

} // namespace

void DownloadingStore::ConnectionCloser::operator()(sqlite3* connection) const
{
    sqlite3_close(connection);
}

std::unique_ptr<DownloadingStore> DownloadingStore::open(const QString& path, QString* error)
{
    sqlite3* raw = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    std::unique_ptr<DownloadingStore> store(new DownloadingStore);
    // SQLite can hand back a handle even when opening fails, so the store owns it before the
    // result is checked and the early return closes it.
    store->m_connection.reset(raw);
    if (result != SQLITE_OK) {
        *error = QStringLiteral("The download list %1 cannot be opened: %2.")
                     .arg(path, QString::fromUtf8(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(result)));
        return nullptr;
    }
    sqlite3* connection = store->m_connection.get();
    // Set before the first statement, so that creating the table already waits up to 5 seconds for
    // another connection's lock.
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
    // The application's store opens the file the same way; one journal mode for both.
    execute(connection, "PRAGMA journal_mode=WAL");
    execute(connection, "PRAGMA synchronous=NORMAL");
    if (!execute(connection, kCreateDownloading)) {
        *error = QStringLiteral("The download list %1 has no usable Downloading table: %2.")
                     .arg(path, QString::fromUtf8(sqlite3_errmsg(connection)));
        return nullptr;
    }
    return store;
}

DownloadingStore::~DownloadingStore()
{
    // The writer must be joined before the members it uses are destroyed.
    close();
}

QString DownloadingStore::dateText(int64_t secondsSinceEpoch)
{
    // Formatting in UTC is what makes the fixed +0000 suffix true: 0 gives "1970-01-01 00:00:00
    // +0000".
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" +0000");
}

std::vector<DownloadingRow> DownloadingStore::loadAll()
{
    std::vector<DownloadingRow> rows;
    sqlite3* connection = m_connection.get();
    Statement statement = prepare(connection, kSelectAll);
    if (!statement) {
        IM_Logger::share().logError("Drayfen: the Downloading table cannot be read: %s", sqlite3_errmsg(connection));
        return rows;
    }
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = statement.get();
        DownloadingRow row;
        const int32_t identifier = sqlite3_column_int(s, 0);
        row.pageUrl = text(s, 1);
        row.downUrl = text(s, 2);
        row.title = text(s, 3);
        row.filePath = text(s, 4);
        row.thumbnailPath = text(s, 5);
        row.webIconPath = text(s, 6);
        row.resumeData = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 7)), sqlite3_column_bytes(s, 7));
        row.status = sqlite3_column_int(s, 8);
        row.size = sqlite3_column_int64(s, 9);
        row.downloadSize = sqlite3_column_int64(s, 10);
        row.addDate = text(s, 11);
        row.resolution = sqlite3_column_int(s, 12);
        row.urlType = sqlite3_column_int(s, 13);
        row.subtitlePath = text(s, 14);
        row.onlyAudio = sqlite3_column_int(s, 15);
        row.guid = text(s, 16);
        if (row.guid.isEmpty() || m_identifiers.count(row.guid) != 0) {
            // A row without a usable identity of its own gets one; its next write stores it.
            row.guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        }
        // Knowing the row number makes a later save of this guid an UPDATE; without it write would
        // insert the task a second time.
        m_identifiers[row.guid] = identifier;
        rows.push_back(std::move(row));
    }
    // Any result but a row ends the loop, so an error has to be told from the normal end here. The
    // rows read before it are still returned.
    if (result != SQLITE_DONE) {
        IM_Logger::share().logError("Drayfen: reading the Downloading table stopped: %s", sqlite3_errmsg(connection));
    }
    return rows;
}

void DownloadingStore::save(const DownloadingRow& row, bool urgent)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            return;
        }
        Pending& pending = m_pending[row.guid];
        // Urgency sticks until the entry is taken for writing: a progress report that follows a
        // queued state change must not delay it.
        pending.urgent = pending.urgent || urgent;
        // A save after a queued remove cancels the removal; if the task already has a row, that
        // row is then updated in place.
        pending.remove = false;
        pending.row = row;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_wake.notify_one();
}

void DownloadingStore::remove(const QString& guid)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop) {
            return;
        }
        Pending& pending = m_pending[guid];
        // write looks the task up by the guid inside the row, not by the map key, and this entry
        // may have just been created empty.
        pending.row.guid = guid;
        pending.remove = true;
        pending.urgent = true;
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_wake.notify_one();
}

bool DownloadingStore::flush(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Urgent entries end the writer's interval wait, which could otherwise hold progress rows for
    // up to two seconds.
    for (auto& [guid, pending] : m_pending) {
        pending.urgent = true;
    }
    m_wake.notify_one();
    // m_writing covers the time when a batch has left m_pending but write has not yet returned.
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_pending.empty() && !m_writing; });
}

void DownloadingStore::close()
{
    {
        std::lock_guard lock(m_mutex);
        // From here on save and remove return early, so no thread can be started after this block
        // and m_thread can be checked without the lock. A second call finds nothing left to join.
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DownloadingStore::run()
{
    std::unique_lock lock(m_mutex);
    // Dated one interval back, so the first progress batch does not wait.
    auto last = std::chrono::steady_clock::now() - std::chrono::milliseconds(kProgressIntervalMs);
    const auto hasUrgent = [this] {
        for (const auto& [guid, pending] : m_pending) {
            if (pending.urgent) {
                return true;
            }
        }
        return false;
    };
    for (;;) {
        if (m_pending.empty()) {
            m_idle.notify_all();
            // Tested only once the queue is empty, so entries queued before close still go through
            // write.
            if (m_stop) {
                break;
            }
            m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
            continue;
        }
        // With the last write at 0 s, progress queued at 0.5 s goes out at 2 s, but a state change
        // at 1.2 s sends both at once. The wait releases the lock, so newer rows can replace
        // queued ones meanwhile.
        if (!m_stop && !hasUrgent()) {
            // Progress only: wait for the interval to pass, or for a state change.
            m_wake.wait_until(lock, last + std::chrono::milliseconds(kProgressIntervalMs),
                              [&] { return m_stop || hasUrgent(); });
        }
        std::vector<Pending> batch;
        for (auto& [guid, pending] : m_pending) {
            batch.push_back(std::move(pending));
        }
        m_pending.clear();
        m_writing = true;
        // Callers can go on queueing during the disk work; their changes form the next batch.
        lock.unlock();
        write(std::move(batch));
        lock.lock();
        m_writing = false;
        last = std::chrono::steady_clock::now();
    }
}

void DownloadingStore::write(std::vector<Pending> batch)
{
    sqlite3* connection = m_connection.get();
    // IMMEDIATE: the write lock is taken before the highest identifier is read, so no other
    // connection can take the same number in between.
    if (!execute(connection, "BEGIN IMMEDIATE")) {
        IM_Logger::share().logError("Drayfen: the Downloading table is busy, %zu rows not written: %s", batch.size(),
                                    sqlite3_errmsg(connection));
        return;
    }
    // Rows inserted in this transaction: a rollback takes their identifiers back.
    std::vector<QString> inserted;
    const auto forgetInserted = [this](const std::vector<QString>& guids) {
        for (const QString& guid : guids) {
            m_identifiers.erase(guid);
        }
    };
    bool ok = true;
    for (const Pending& pending : batch) {
        const auto known = m_identifiers.find(pending.row.guid);
        if (pending.remove) {
            // A task removed before it was ever written has no row to delete.
            if (known == m_identifiers.end()) {
                continue;
            }
            Statement statement = prepare(connection, kDelete);
            ok = statement && SqliteBinder(statement.get()).integer(known->second).ok() &&
                 sqlite3_step(statement.get()) == SQLITE_DONE;
        } else if (known != m_identifiers.end()) {
            Statement statement = prepare(connection, kUpdate);
            ok = statement && bindRow(SqliteBinder(statement.get()), pending.row).integer(known->second).ok() &&
                 sqlite3_step(statement.get()) == SQLITE_DONE;
        } else {
            Statement highest = prepare(connection, kHighest);
            if (!highest) {
                // A file without the application's table: the engine's own rows still stay unique.
                highest = prepare(connection, kHighestDownloadingOnly);
            }
            ok = highest && sqlite3_step(highest.get()) == SQLITE_ROW;
            // Each insert sees the earlier ones of its own transaction, so after a highest number
            // of 12 two new tasks get 13 and 14.
            const int32_t identifier = ok ? sqlite3_column_int(highest.get(), 0) + 1 : 0;
            Statement statement = prepare(connection, kInsert);
            ok = ok && statement && bindRow(SqliteBinder(statement.get()).integer(identifier), pending.row).ok() &&
                 sqlite3_step(statement.get()) == SQLITE_DONE;
            if (ok) {
                m_identifiers[pending.row.guid] = identifier;
                inserted.push_back(pending.row.guid);
            }
        }
        if (!ok) {
            break;
        }
    }
    if (!ok) {
        IM_Logger::share().logError("Drayfen: writing the Downloading table failed: %s", sqlite3_errmsg(connection));
        execute(connection, "ROLLBACK");
        forgetInserted(inserted);
        return;
    }
    if (!execute(connection, "COMMIT")) {
        IM_Logger::share().logError("Drayfen: the Downloading table could not be committed: %s",
                                    sqlite3_errmsg(connection));
        execute(connection, "ROLLBACK");
        forgetInserted(inserted);
        return;
    }
    // Deleted rows lose their number only after the commit: a rollback leaves them in the table,
    // where later changes still need it.
    for (const Pending& pending : batch) {
        if (pending.remove) {
            m_identifiers.erase(pending.row.guid);
        }
    }
}
