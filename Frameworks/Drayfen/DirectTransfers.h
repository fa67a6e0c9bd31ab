#pragma once

#include "Drayfen/DrayfenTaskInternals.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Direct media files fetched with libcurl: one worker thread drives every transfer through one
// curl multi handle. A transfer is one or more byte ranges of one file, each on its own
// connection, written in place (pwrite), so a paused transfer resumes where each range stopped.
// The callbacks run on the worker thread; they must not block and must not call back in.
class DirectTransfers {
public:
    struct Headers {
        bool reached = false;
        // A sentence when the server could not be asked at all.
        QString error;
        long status = 0;
        QString contentType;
        int64_t length = -1;
        bool acceptsRanges = false;
        QString etag;
        QString lastModified;
        // From Content-Disposition, else empty.
        QString fileName;
        QString effectiveUrl;
    };
    // A HEAD request; blocks the calling thread (never the GUI thread) for at most `timeoutMs`.
    static Headers head(const QString& url, const QString& cookies, int timeoutMs);
    // Whether these headers (or the link's own extension) show a media file.
    static bool isMediaFile(const Headers& headers, const QString& url);
    // A small file (thumbnail, site icon) into `path`; blocks. False, with no file left, on any
    // failure or past `maxBytes`.
    static bool fetchSmallFile(const QString& url, const QString& path, int timeoutMs, int64_t maxBytes);

    struct Job {
        QString url;
        QString path;
        QString cookies;
        // Sent as If-Range, so a file changed on the server is fetched anew.
        QString validator;
        // The ranges still to fetch (end < 0: to the end of the file). Empty: the whole file on
        // one connection.
        std::vector<DirectSegment> segments;
    };
    struct Outcome {
        bool ok = false;
        bool stopped = false;
        QString error;
        // Where every range stands, for the next resume.
        std::vector<DirectSegment> segments;
        // The server ignored the range asked for: the file was fetched from 0 instead.
        bool restartedFromZero = false;
    };
    // Where every range stands with the bytes and speed so far.
    using Progress = std::function<void(int64_t downloaded, int64_t speed, const std::vector<DirectSegment>& segments)>;
    using Done = std::function<void(const Outcome&)>;

    DirectTransfers();
    ~DirectTransfers();
    DirectTransfers(const DirectTransfers&) = delete;
    DirectTransfers& operator=(const DirectTransfers&) = delete;

    // Starts a transfer; its identifier names it for stop. `progress` at most four times a
    // second, `done` exactly once.
    int start(Job job, Progress progress, Done done);
    // Ends the transfer; `done` follows with `stopped` and the ranges as far as they got.
    void stop(int id);

    // Splits a file of `length` bytes into `count` ranges.
    static std::vector<DirectSegment> split(int64_t length, int count);

private:
    struct Transfer;
    struct Connection;
    void run();
    void begin(const std::shared_ptr<Transfer>& transfer);
    void openConnections(const std::shared_ptr<Transfer>& transfer);
    void finish(const std::shared_ptr<Transfer>& transfer, bool ok, bool stopped, const QString& error);
    static size_t onWrite(char* data, size_t size, size_t count, void* user);

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Transfer>> m_starts;
    std::vector<int> m_stops;
    bool m_quit = false;
    int m_nextId = 1;
    void* m_multi = nullptr;
    // Worker thread only.
    std::map<int, std::shared_ptr<Transfer>> m_running;
    std::thread m_thread;
};
