#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

// One task as the "Downloading" table keeps it.
struct DownloadingRow {
    QString guid;
    QString pageUrl;
    QString downUrl;
    QString title;
    QString filePath;
    QString thumbnailPath;
    QString webIconPath;
    QByteArray resumeData;
    int32_t status = 0;
    int64_t size = 0;
    int64_t downloadSize = 0;
    QString addDate;
    int32_t resolution = 0;
    int32_t urlType = 0;
    QString subtitlePath;
    int32_t onlyAudio = 0;
};

// The engine's own connection to "Library.db" and the thread that writes its rows. The table is
// created with the store's statement when it is missing. Rows are written on a writer thread, a
// state change at once and progress at most every two seconds; a new row takes the next
// identifier above both tables inside one BEGIN IMMEDIATE transaction, so the application's
// inserts into "Downloaded" never meet the same number. Any thread may call; nothing blocks on
// the disk but load and flush.
class DownloadingStore {
public:
    ~DownloadingStore();
    DownloadingStore(const DownloadingStore&) = delete;
    DownloadingStore& operator=(const DownloadingStore&) = delete;

    // Nothing, with the reason in `error`, when the file cannot be opened or the table made.
    static std::unique_ptr<DownloadingStore> open(const QString& path, QString* error);

    // Every row, oldest first. Call before the first save.
    std::vector<DownloadingRow> loadAll();

    // Queues the row for writing (the newest row of a task wins). `urgent`: a state change,
    // written at once; otherwise within two seconds.
    void save(const DownloadingRow& row, bool urgent);
    void remove(const QString& guid);
    // Waits until everything queued is written or `timeoutMs` passed; false on a time-out.
    bool flush(int timeoutMs);
    // Writes what is queued and ends the writer thread.
    void close();

    // "2026-12-20 00:43:19 +0000", as the application's store writes dates.
    static QString dateText(int64_t secondsSinceEpoch);

    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr int kProgressIntervalMs = 2000;

private:
    struct Pending {
        DownloadingRow row;
        bool remove = false;
        bool urgent = false;
    };
    struct ConnectionCloser {
        void operator()(sqlite3* connection) const;
    };

    DownloadingStore() = default;
    void run();
    void write(std::vector<Pending> batch);

    std::unique_ptr<sqlite3, ConnectionCloser> m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, Pending> m_pending;
    bool m_writing = false;
    bool m_stop = false;
    // Writer thread only.
    std::map<QString, int32_t> m_identifiers;
    std::thread m_thread;
};
