#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
class DownloadedItem;

// The single owner of "Library.db", the store of the finished-downloads list. Table "Downloaded"
// holds one row per DownloadedItem; table "Downloading" belongs to the download engine, which is
// handed the same file: it is created and kept in shape here, and only its highest DownloadID is
// read, so that identifiers stay unique across both tables.
//
// The file lives in "<XDG data home>/Ostrelle/Castravo" with the folders "Thumbnail" and
// "Favicon" beside it (all made with mode 0700). The first operation opens it (creating it and
// its tables, or bringing an older file's columns up to date) and the connection stays open for
// the process; a failed opening is tried again by the next operation. Every operation, the
// opening included, runs under one lock, so any thread may call; the connection is in SQLite's
// serialised mode, with a write-ahead log synced at checkpoints (the engine's connection uses the
// same). An insert reads the highest identifier and writes its rows in one write transaction.
// Every value is bound as a parameter. Failures are logged and answered with -1, NO or nothing;
// nothing throws.
class DataBaseManager {
public:
    inline static const QString kDatabaseFileName = QStringLiteral("Library.db");
    inline static const QString kThumbnailFolderName = QStringLiteral("Thumbnail");
    inline static const QString kFaviconFolderName = QStringLiteral("Favicon");

    static DataBaseManager& defaultManager();

    DataBaseManager(const DataBaseManager&) = delete;
    DataBaseManager& operator=(const DataBaseManager&) = delete;

    // Adds a row and gives the record its new downloadID (also the answer); a record without add
    // date gets the current time first. -1 on failure, the record's identifier unchanged.
    int32_t insertDownloadedItem(DownloadedItem& item);
    // Adds a row for every record in one transaction, for callers that add many at once: either
    // all are added, each record given its new downloadID in list order, or none is (false, the
    // identifiers unchanged). Records without add date get the current time first.
    bool insertDownloadedItems(const QList<std::shared_ptr<DownloadedItem>>& items);
    // One new record per row, in the table's stored order; nothing when the table cannot be read.
    std::optional<QList<std::shared_ptr<DownloadedItem>>> getAllDownloadedItems();
    // Rewrites the file path, thumbnail, time, size, status, resolution and converted path of
    // the record's row; false when the record has no valid identifier or no row has it.
    bool updateDownloadedItem(const DownloadedItem& item);
    // Whether a row has exactly this file path (an empty one included); false for a null path.
    bool isTheFileInDataBase(const QString& path);
    // Removes the row of the record's identifier; false for an invalid identifier or a failure.
    bool deleteDownloadedItem(const DownloadedItem& item);

    // "<XDG data home>/Ostrelle/Castravo" and what lies in it.
    static QString workFolder();
    static QString thumbnailFolder();
    static QString faviconFolder();
    static QString databasePath();

private:
    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    DataBaseManager();
    ~DataBaseManager();

    // With m_mutex held.
    bool openIfNeeded();
    // With m_mutex held: opens the store when needed and adds the rows in one write transaction;
    // failures are logged under `caller`'s name.
    bool insertRows(const QList<DownloadedItem*>& items, const char* caller);
    // The highest DownloadID of `table`: 0 for an empty table or a query that cannot be prepared
    // (logged with `failureLog`); nothing, logged, when the query fails while it runs.
    std::optional<int32_t> highestIdentifierIn(sqlite3* connection, const char* table, const char* failureLog);
    // The larger of both tables' highest DownloadID; nothing when either cannot be read.
    std::optional<int32_t> highestIdentifierInBothTables(sqlite3* connection);

    QMutex m_mutex;
    Connection m_connection;
    int32_t m_highestIdentifier = 0;
};
