// A 500 MB media file served on 127.0.0.1, downloaded through the engine (a direct link: libcurl,
// the finished-file check and the move into place included) and through `curl -o`, as ratios of
// median wall times (engine / curl; 1.05 or less is the goal): once on one connection, once in
// speed-up mode (four ranges at once). Runs alternate so a slow spell of the machine hits every
// side alike. The server is part of this program: one thread per connection, the body sent with
// sendfile from the page cache, so it is never what limits the run.
//
//   bench_download_throughput [--runs N] [--mb M] [--quick]

#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int runs = 5;
    int megabytes = 500;
};

// Serves one file for every path, with HEAD, byte ranges and Connection: close.
class FileServer {
public:
    // Opens the listener before the thread starts, so a client may connect as soon as the
    // constructor returns: its connection waits in the backlog of 64 until acceptLoop takes it.
    explicit FileServer(const QString& path) : m_path(QFile::encodeName(path).toStdString())
    {
        struct stat info {};
        ::stat(m_path.c_str(), &info);
        m_size = info.st_size;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Zeroing the address leaves the port at 0, which lets the kernel choose a free one.
        // getsockname below reads back the choice, and port() hands it to main for the URL.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    // The order matters: the flag is set first, then shutdown wakes the accept4 that may be
    // blocking, so the loop finds the flag set and ends. Only then can join return.
    ~FileServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept goes back to the loop's test: the failure caused by the destructor's
            // shutdown ends the loop, another one is simply retried.
            if (client < 0) {
                continue;
            }
            // A thread per connection lets the four ranges of speed-up mode progress side by side.
            // The descriptor is captured by value because the variable ends with this pass;
            // serve() closes it.
            std::thread([this, client] { serve(client); }).detach();
        }
    }
    void serve(int client)
    {
        std::string request;
        char buffer[4096];
        // The request head may arrive in several pieces, so reading goes on until the blank line
        // that ends it. Zero means the client closed, a negative value an error; both give the
        // connection up.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(client);
                return;
            }
            request.append(buffer, size_t(n));
        }
        // With position 0, rfind can match only at the very start, so this is a "starts with" test
        // that does not scan the whole request.
        const bool head = request.rfind("HEAD", 0) == 0;
        long long from = 0;
        // `to` is the last byte itself, not one past it, as in HTTP ranges. Hence the + 1 wherever
        // a length is worked out: bytes 0-99 are 100 bytes.
        long long to = m_size - 1;
        bool partial = false;
        const size_t range = request.find("\r\nRange: bytes=");
        if (range != std::string::npos) {
            // 15 is the length of the searched text, counting its line break, so `text` points at
            // the first digit.
            const char* text = request.c_str() + range + 15;
            from = std::atoll(text);
            const char* dash = std::strchr(text, '-');
            // An open range such as "bytes=500-" has no digit after the dash and keeps the end of
            // the file: of 1000 bytes it gets 500 to 999. An end beyond the file is cut to the
            // last byte.
            if (dash != nullptr && dash[1] >= '0' && dash[1] <= '9') {
                to = std::min(to, std::atoll(dash + 1));
            }
            partial = true;
        }
        std::string answer = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        answer += "Content-Type: video/mp2t\r\nAccept-Ranges: bytes\r\nETag: \"bench\"\r\nConnection: close\r\n";
        // Sent for HEAD as well, with the number a GET would give, so a client can learn the size
        // without fetching the body.
        answer += "Content-Length: " + std::to_string(to - from + 1) + "\r\n";
        if (partial) {
            answer += "Content-Range: bytes " + std::to_string(from) + '-' + std::to_string(to) + '/' +
                      std::to_string(m_size) + "\r\n";
        }
        answer += "\r\n";
        ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        if (!head) {
            // Each connection opens the file for itself and counts in its own `offset`, so
            // parallel ranges do not disturb one another.
            const int file = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
            off_t offset = from;
            long long left = to - from + 1;
            while (left > 0) {
                // sendfile moves `offset` forward itself; only `left` has to be counted here. One
                // call is capped at 1 << 24 bytes (16 MiB) and may send less, so 500 MB takes at
                // least 30 calls.
                const ssize_t sent = ::sendfile(client, file, &offset, size_t(std::min<long long>(left, 1 << 24)));
                // Zero or an error, such as a client that has gone, must end the loop, since
                // `left` would no longer shrink.
                if (sent <= 0) {
                    break;
                }
                left -= sent;
            }
            ::close(file);
        }
        ::shutdown(client, SHUT_WR);
        // The write side is already shut, which tells the client that the answer is complete.
        // Reading until it closes too avoids a close with unread input, which can reset the
        // connection and lose data still on its way.
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
    }

    std::string m_path;
    long long m_size = 0;
    int m_listener = -1;
    int m_port = 0;
    // Atomic because the destructor sets it on one thread while acceptLoop reads it on another.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A transport stream of `megabytes`: a short high-rate clip repeated (streams join end to end).
QString makeMediaFile(int megabytes)
{
    const QString folder = QStringLiteral(DOWNLOAD_THROUGHPUT_CACHE);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/media-%1MB.ts").arg(megabytes);
    // A missing file has size 0 and is made; one that is large enough is reused by later starts of
    // the bench. The size is part of the name, so files for different `--mb` values sit side by
    // side.
    if (QFileInfo(path).size() >= qint64(megabytes) * 1000 * 1000) {
        return path;
    }
    const QString piece = folder + QStringLiteral("/piece.ts");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30",
                                            "-t", "10", "-c:v", "mpeg2video", "-b:v", "40M", "-f", "mpegts", piece});
    // Waits up to ten minutes. The empty string returned on failure is what main tests for.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip: %s\n", ffmpeg.readAllStandardError().constData());
        return QString();
    }
    QFile in(piece);
    in.open(QIODevice::ReadOnly);
    const QByteArray clip = in.readAll();
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    // Whole clips are appended, so the file normally ends somewhat above the goal. That is why
    // main takes the real size from the file instead of computing it from `megabytes`.
    while (out.size() < qint64(megabytes) * 1000 * 1000) {
        out.write(clip);
    }
    out.close();
    QFile::remove(piece);
    return path;
}

// Collects the outcome of one engine run. It is the dispatcher's delegate and, once a task is
// added, also that task's observer; engineRun polls the two flags and prints the error text.
class Waiter : public QVMediaDownloadTaskDispatcherDelegate, public MediaDownloadTaskObserver {
public:
    bool done = false;
    bool failed = false;
    QString error;
    void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>&) override { done = true; }
    void mediaDownloadTaskDidAdded(const std::shared_ptr<QVMediaDownloadTask>& task) override
    {
        task->addObserver(this);
    }
    void mediaDownloadDownloadDidFailed(QVMediaDownloadTask*, const QString& text) override
    {
        failed = true;
        error = text;
    }
    void mediaDownloadSniffingDidFailed(QVMediaDownloadTask*, const QString& text) override
    {
        failed = true;
        error = text;
    }
};

// Times one download with a dispatcher of its own. A failure ends the whole program with status 1,
// so no bad time can reach the median.
double engineRun(const QString& url, const QString& folder, bool speedup, qint64 size)
{
    using namespace DrayfenConstants;
    // Declared before the dispatcher so that it is destroyed after it, as the dispatcher is given
    // its address.
    Waiter waiter;
    auto dispatcher = Drayfen().createMediaDownloadTaskDispatcherWithPreference(
        {{kPrefDirectory, folder}, {kPrefSpeedup, speedup}, {kPrefNimbrel, QStringLiteral("/usr/bin/yt-dlp")}});
    // Set before the task is added; otherwise the waiter could miss the notice on which it
    // registers as observer.
    dispatcher->setDelegate(&waiter);
    QElapsedTimer timer;
    timer.start();
    const auto task = dispatcher->addMediaDownloadTask(url, {});
    while (!waiter.done && !waiter.failed) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // The size is compared with that of the served file, so a finished but incomplete download
    // also counts as a failure.
    if (waiter.failed || QFileInfo(task->targetFileName()).size() != size) {
        std::fprintf(stderr, "engine run failed: %s\n", qPrintable(waiter.error));
        std::exit(1);
    }
    QFile::remove(task->targetFileName());
    return seconds;
}

// The timer starts before the process does, so curl's own start-up is part of its time, whereas
// the engine runs inside this program.
double curlRun(const QString& url, const QString& folder, qint64 size)
{
    const QString out = folder + QStringLiteral("/curl.ts");
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), out, url});
    curl.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (curl.exitCode() != 0 || QFileInfo(out).size() != size) {
        std::fprintf(stderr, "curl run failed\n");
        std::exit(1);
    }
    QFile::remove(out);
    return seconds;
}

// An even count averages the two middle values: the two runs of `--quick` give (values[0] +
// values[1]) / 2. At least one value is required, which the lower limit of 1 on `--runs` provides.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A client that closes early must not end the server with SIGPIPE from sendfile.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    Options options;
    const QStringList arguments = app.arguments();
    // Options apply from left to right: `--quick --runs 5` makes five runs of 50 MB, while `--runs
    // 5 --quick` ends with two. Text that is no number reads as 0 and is raised to 1; an option
    // lacking its value falls through to the usage line.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            options.runs = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--mb") && i + 1 < arguments.size()) {
            options.megabytes = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--quick")) {
            options.runs = 2;
            options.megabytes = 50;
        } else {
            std::printf("usage: bench_download_throughput [--runs N] [--mb M] [--quick]\n");
            return 2;
        }
    }
    const QString file = makeMediaFile(options.megabytes);
    if (file.isEmpty()) {
        return 1;
    }
    const qint64 size = QFileInfo(file).size();
    FileServer server(file);
    const QString url = QStringLiteral("http://127.0.0.1:%1/media.ts").arg(server.port());
    // Beside the cached file: the same file system as a real download folder on this disk.
    QTemporaryDir work(QStringLiteral(DOWNLOAD_THROUGHPUT_CACHE) + QStringLiteral("/run-XXXXXX"));
    std::printf("download_throughput: %lld bytes, %d runs each\n", size, options.runs);

    for (const bool speedup : {false, true}) {
        std::vector<double> engine;
        std::vector<double> curl;
        for (int run = 0; run < options.runs; ++run) {
            engine.push_back(engineRun(url, work.path(), speedup, size));
            curl.push_back(curlRun(url, work.path(), size));
            std::printf("  %s run %d: engine %.3f s, curl %.3f s\n", speedup ? "speed-up" : "one connection", run + 1,
                        engine.back(), curl.back());
            // Output to a pipe or file is held in a buffer, so the flush shows each run as it
            // ends.
            std::fflush(stdout);
        }
        std::printf("%s: engine %.3f s, curl -o %.3f s, ratio %.3f\n",
                    speedup ? "speed-up (4 ranges)" : "one connection", median(engine), median(curl),
                    median(engine) / median(curl));
    }
    return 0;
}
