/*
 * Downloads files over HTTP in one or more byte ranges at once, all on a single worker thread that
 * drives a curl multi handle. start and stop only queue a request under m_mutex and wake that
 * thread; run collects the queues, begin opens the file and openConnections adds a curl handle for
 * each unfinished segment. onWrite then puts the received bytes in place, and run reads curl's
 * completion messages and ends the transfer through finish. Running transfers are touched by the
 * worker alone and need no lock, and the progress and done callbacks run there too. head and
 * fetchSmallFile stand apart: they block the calling thread with a handle of their own.
 */
#include "Drayfen/DirectTransfers.h"

#include "Basterra/IM_Logger.h"
#include "Platform/PlacedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressInterval = std::chrono::milliseconds(250);
// Large reads keep the per-call cost small on fast links.
constexpr long kBufferSize = 512 * 1024;
constexpr long kConnectTimeoutSeconds = 30;
// A connection that moves less than a byte a second for a minute has stalled.
constexpr long kStallSeconds = 60;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// curl's global set-up has to come before other curl calls. The constructor, head and
// fetchSmallFile all come through here; the first one does the work and the others wait for it.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const QStringList& mediaExtensions()
{
    static const QStringList list = {"mp4", "m4v", "mov", "mkv", "webm", "flv", "avi", "wmv",  "mpg", "mpeg", "ts",
                                     "3gp", "mp3", "m4a", "aac", "ogg",  "oga", "ogv", "opus", "wav", "flac"};
    return list;
}

// What every request shares: only web links, redirects followed, errors as errors.
void commonOptions(CURL* easy, const QByteArray& url, const QByteArray& cookies)
{
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own limit, or a server could send the request on to another kind of
    // link.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // A status of 400 or above becomes a curl error, so the body of an error page is not written
    // into the file.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64)");
    if (!cookies.isEmpty()) {
        // COPYPOSTFIELDS-like: curl copies string options.
        curl_easy_setopt(easy, CURLOPT_COOKIE, cookies.constData());
    }
}

// Prefers curl's detailed text for this request and falls back to the general one for the code
// when the buffer is empty.
QString failure(CURLcode code, const char* detail)
{
    const QString text = QString::fromUtf8(detail != nullptr && detail[0] != 0 ? detail : curl_easy_strerror(code));
    return text.trimmed();
}

// Tries the extended form first: filename*=UTF-8''a%20b.mp4 gives "a b.mp4". Otherwise the plain
// form is used, where a quoted name is capture 2 and an unquoted one leaves capture 2 null and is
// taken from capture 1.
QString dispositionName(const QString& header)
{
    static const QRegularExpression extended(QStringLiteral("filename\\*\\s*=\\s*[^']*'[^']*'([^;]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("filename\\s*=\\s*(\"([^\"]*)\"|[^;]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch match = extended.match(header);
    QString name;
    if (match.hasMatch()) {
        // Decoded before the path is cut below, so an encoded slash (%2F) counts as a separator as
        // well.
        name = QUrl::fromPercentEncoding(match.captured(1).trimmed().toUtf8());
    } else if ((match = plain.match(header)).hasMatch()) {
        name = match.captured(2).isNull() ? match.captured(1).trimmed() : match.captured(2);
    }
    // Only the last part of a path: a name never leads out of the folder.
    return QFileInfo(name.replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

// curl calls this once per header line and aborts the request if the result differs from the size
// it passed, so lines of no interest also return the full size.
size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    auto* headers = static_cast<DirectTransfers::Headers*>(user);
    const QString line = QString::fromLatin1(data, qsizetype(size * count)).trimmed();
    if (line.startsWith(QLatin1String("HTTP/"), Qt::CaseInsensitive)) {
        // A new response (after a redirect): only the last one counts.
        const QString keep = headers->effectiveUrl;
        *headers = DirectTransfers::Headers{};
        headers->effectiveUrl = keep;
        return size * count;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Skips the blank line that ends the headers and lines without a name.
    if (colon <= 0) {
        return size * count;
    }
    const QString name = line.left(colon).trimmed().toLower();
    const QString value = line.mid(colon + 1).trimmed();
    if (name == QLatin1String("accept-ranges")) {
        headers->acceptsRanges = value.compare(QLatin1String("bytes"), Qt::CaseInsensitive) == 0;
    } else if (name == QLatin1String("etag")) {
        headers->etag = value;
    } else if (name == QLatin1String("last-modified")) {
        headers->lastModified = value;
    } else if (name == QLatin1String("content-disposition")) {
        headers->fileName = dispositionName(value);
    }
    return size * count;
}

// The pair holds the bytes so far and the limit. With 900 bytes held and a limit of 1000, a block
// of 200 is refused; returning 0 makes curl fail the request, so a file that is too large is
// dropped and not cut short.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::pair<QByteArray, int64_t>*>(user);
    if (int64_t(body->first.size() + qsizetype(size * count)) > body->second) {
        return 0;
    }
    body->first.append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

// One curl handle working on job.segments[index]. curl keeps raw pointers to this object, its
// error buffer and its header list, so it must stay at one address until the handle has left the
// multi handle. It shares ownership of the Transfer that owns it, a cycle that is broken when the
// connections are cleared.
struct DirectTransfers::Connection {
    Easy easy;
    HeaderList headers;
    std::shared_ptr<Transfer> transfer;
    size_t index = 0;
    bool askedRange = false;
    // The status is looked at once, when the first body bytes arrive and before they are written.
    bool statusChecked = false;
    char error[CURL_ERROR_SIZE] = {};
};

// The state of one download, used by the worker thread alone once start has queued it.
// job.segments is kept up to date as bytes arrive, so at the end it tells how far each part got.
struct DirectTransfers::Transfer {
    int id = 0;
    Job job;
    Progress progress;
    Done done;
    int fd = -1;
    std::vector<std::unique_ptr<Connection>> connections;
    // Reported in the outcome, to tell the caller that earlier partial bytes were thrown away.
    bool restartedFromZero = false;
    // Set by a range connection whose server ignored ranges; the whole file is fetched again
    // on one connection.
    bool restartWhole = false;
    // Why onWrite refused data. curl itself would report only a general write error, so run
    // prefers this text.
    QString writeError;
    Clock::time_point lastReport = Clock::now();
    int64_t lastReportBytes = 0;

    // Includes the bytes that a resumed job already had, not only those of this run.
    int64_t downloaded() const
    {
        int64_t total = 0;
        for (const DirectSegment& segment : job.segments) {
            total += segment.done;
        }
        return total;
    }
};

DirectTransfers::DirectTransfers()
{
    // curl and the multi handle must exist before the thread starts, because run uses them at
    // once.
    initialiseCurl();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
}

DirectTransfers::~DirectTransfers()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Ends a poll in progress, so the join does not wait for its timeout. The multi handle is
    // freed only after the join, when run has removed its handles.
    curl_multi_wakeup(m_multi);
    m_thread.join();
    curl_multi_cleanup(m_multi);
}

// Segments run from start up to but not including end. A length of 10 in 3 parts gives 0-3, 3-6
// and 6-10, the last taking the remainder. With an unknown length there is one segment whose end
// is -1, meaning open. A length smaller than count makes the earlier segments empty, and
// openConnections skips those.
std::vector<DirectSegment> DirectTransfers::split(int64_t length, int count)
{
    std::vector<DirectSegment> segments;
    if (length <= 0 || count <= 1) {
        segments.push_back({0, length > 0 ? length : -1, 0});
        return segments;
    }
    const int64_t part = length / count;
    for (int i = 0; i < count; ++i) {
        const int64_t start = part * i;
        segments.push_back({start, i == count - 1 ? length : start + part, 0});
    }
    return segments;
}

// Returns without waiting for the network. The transfer is filled in completely before it is
// queued, as the worker may pick it up at once; its callbacks can even run before the caller has
// the id.
int DirectTransfers::start(Job job, Progress progress, Done done)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->job = std::move(job);
    transfer->progress = std::move(progress);
    transfer->done = std::move(done);
    int id = 0;
    {
        std::lock_guard lock(m_mutex);
        id = m_nextId++;
        transfer->id = id;
        m_starts.push_back(transfer);
    }
    curl_multi_wakeup(m_multi);
    return id;
}

// Only a request: the transfer ends later on the worker thread, through its done callback with
// stopped set. An id that is no longer running is ignored.
void DirectTransfers::stop(int id)
{
    {
        std::lock_guard lock(m_mutex);
        m_stops.push_back(id);
    }
    curl_multi_wakeup(m_multi);
}

DirectTransfers::Headers DirectTransfers::head(const QString& url, const QString& cookies, int timeoutMs)
{
    initialiseCurl();
    Headers headers;
    Easy easy(curl_easy_init());
    char error[CURL_ERROR_SIZE] = {};
    commonOptions(easy.get(), url.toUtf8(), cookies.toUtf8());
    curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &headers.status);
    // A 404 also makes curl report an error, but then a status is known and the server counts as
    // reached. Only a failure without any status is reported as unreachable.
    if (code != CURLE_OK && headers.status == 0) {
        headers.error = QStringLiteral("The server of %1 cannot be reached: %2.").arg(url, failure(code, error));
        return headers;
    }
    headers.reached = true;
    const char* type = nullptr;
    curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_TYPE, &type);
    // Drops parameters: "video/mp4; codecs=x" becomes "video/mp4". The pointer belongs to the curl
    // handle, so the text is copied here.
    headers.contentType = QString::fromLatin1(type != nullptr ? type : "").section(QLatin1Char(';'), 0, 0).trimmed();
    curl_off_t length = -1;
    curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    headers.length = code == CURLE_OK ? int64_t(length) : -1;
    const char* effective = nullptr;
    curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
    headers.effectiveUrl = QString::fromUtf8(effective != nullptr ? effective : "");
    return headers;
}

// The order of the tests matters. Manifests come first because types such as audio/x-mpegurl would
// pass as audio, and text is refused before the name is looked at, so a web page at /clip.mp4 is
// not taken for a video. What remains, such as application/octet-stream, is judged by the file
// extension.
bool DirectTransfers::isMediaFile(const Headers& headers, const QString& url)
{
    const QString type = headers.contentType.toLower();
    // Streaming manifests are pages of links, which the download tool reads.
    if (type.contains(QLatin1String("mpegurl")) || type.contains(QLatin1String("dash+xml"))) {
        return false;
    }
    if (headers.status >= 200 && headers.status < 300 &&
        (type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/")))) {
        return true;
    }
    if (type.startsWith(QLatin1String("text/"))) {
        return false;
    }
    const QString named = !headers.fileName.isEmpty() ? headers.fileName : QUrl(url).fileName();
    return mediaExtensions().contains(QFileInfo(named).suffix().toLower());
}

// Sends no cookies and holds the whole body in memory, up to maxBytes. A failed request or an
// empty body returns false without a log line; only a failed write is logged.
bool DirectTransfers::fetchSmallFile(const QString& url, const QString& path, int timeoutMs, int64_t maxBytes)
{
    initialiseCurl();
    Easy easy(curl_easy_init());
    std::pair<QByteArray, int64_t> body{QByteArray(), maxBytes};
    commonOptions(easy.get(), url.toUtf8(), QByteArray());
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(easy.get()) != CURLE_OK || body.first.isEmpty()) {
        return false;
    }
    // Written in full and synced before it takes the name: a full disk leaves no file and says so.
    PlacedFile file(path);
    if (!file.open(0600) || !file.write(body.first) || !file.commit()) {
        IM_Logger::share().logError("Drayfen: %s cannot be written: %s", qUtf8Printable(path),
                                    qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

// curl's write callback, run on the worker thread. Any result other than length makes curl fail
// this connection, so each refusal first records its reason in writeError or sets restartWhole.
size_t DirectTransfers::onWrite(char* data, size_t size, size_t count, void* user)
{
    auto* connection = static_cast<Connection*>(user);
    Transfer& transfer = *connection->transfer;
    const size_t length = size * count;
    if (!connection->statusChecked) {
        connection->statusChecked = true;
        long status = 0;
        curl_easy_getinfo(connection->easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // A server that honours the range answers 206. With a single segment the whole file can
        // simply be taken on this connection from offset 0; with several, each connection would
        // bring the full file, so run has to start again with one.
        if (connection->askedRange && status == 200) {
            // The whole file came instead of the range: the server cannot resume, or the file
            // changed since the partial part was fetched.
            if (transfer.job.segments.size() == 1) {
                transfer.job.segments = {DirectSegment{0, -1, 0}};
                transfer.restartedFromZero = true;
                if (::ftruncate(transfer.fd, 0) != 0) {
                    transfer.writeError = QStringLiteral("The partial file cannot be emptied.");
                    return 0;
                }
            } else {
                transfer.restartWhole = true;
                return 0;
            }
        }
    }
    // Looked up only after the status check, which may have replaced the segment list.
    DirectSegment& segment = transfer.job.segments[connection->index];
    // For a segment from 100 to 200 with 90 bytes done, a block of 20 is refused, as 110 exceeds
    // 100 and would run into the next segment's bytes. An open segment has no such limit.
    if (segment.end >= 0 && segment.done + int64_t(length) > segment.end - segment.start) {
        transfer.writeError = QStringLiteral("The server sent more than the range asked for.");
        return 0;
    }
    size_t written = 0;
    while (written < length) {
        // pwrite takes an absolute position, so the connections share one descriptor without
        // disturbing each other. It may write less than asked, hence the loop.
        const ssize_t n = ::pwrite(transfer.fd, data + written, length - written,
                                   off_t(segment.start + segment.done + int64_t(written)));
        if (n <= 0) {
            transfer.writeError =
                QStringLiteral("The file cannot be written: %1.").arg(QString::fromLocal8Bit(strerror(errno)));
            return 0;
        }
        written += size_t(n);
    }
    // Advanced only after the whole block is written, so a resumed job does not skip bytes that
    // never reached the file.
    segment.done += int64_t(length);
    const Clock::time_point now = Clock::now();
    // Limits the reports and also keeps the divisor below at 0.25 or more: 500000 new bytes in
    // 0.25 seconds are reported as 2000000 bytes a second.
    if (now - transfer.lastReport >= kProgressInterval) {
        const int64_t bytes = transfer.downloaded();
        const double seconds = std::chrono::duration<double>(now - transfer.lastReport).count();
        transfer.progress(bytes, int64_t(double(bytes - transfer.lastReportBytes) / seconds), transfer.job.segments);
        transfer.lastReport = now;
        transfer.lastReportBytes = bytes;
    }
    return length;
}

void DirectTransfers::openConnections(const std::shared_ptr<Transfer>& transfer)
{
    const QByteArray url = transfer->job.url.toUtf8();
    const QByteArray cookies = transfer->job.cookies.toUtf8();
    for (size_t i = 0; i < transfer->job.segments.size(); ++i) {
        const DirectSegment& segment = transfer->job.segments[i];
        // Already complete, from an earlier run or because the segment is empty.
        if (segment.end >= 0 && segment.done >= segment.end - segment.start) {
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->easy.reset(curl_easy_init());
        connection->transfer = transfer;
        connection->index = i;
        CURL* easy = connection->easy.get();
        commonOptions(easy, url, cookies);
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DirectTransfers::onWrite);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, connection.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, connection.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, connection->error);
        const int64_t from = segment.start + segment.done;
        // From offset 0 with an open end a plain request will do, and a 200 is then the normal
        // answer. HTTP ranges include their last byte, so a segment from 100 to 200 with 40 done
        // asks for "140-199", and an open one for "140-".
        if (from > 0 || segment.end >= 0) {
            connection->askedRange = true;
            const QByteArray range = segment.end >= 0 ? QByteArray::number(qlonglong(from)) + '-' +
                                                            QByteArray::number(qlonglong(segment.end - 1))
                                                      : QByteArray::number(qlonglong(from)) + '-';
            curl_easy_setopt(easy, CURLOPT_RANGE, range.constData());
            // With If-Range the server sends the rest only if the file is still the same, and
            // otherwise the whole file with status 200, which onWrite handles. This is needed only
            // where bytes are already held.
            if (!transfer->job.validator.isEmpty() && segment.done > 0) {
                connection->headers.reset(
                    curl_slist_append(nullptr, ("If-Range: " + transfer->job.validator.toUtf8()).constData()));
                // curl does not copy this list, so the connection owns it for as long as the
                // request runs.
                curl_easy_setopt(easy, CURLOPT_HTTPHEADER, connection->headers.get());
            }
        }
        curl_multi_add_handle(m_multi, easy);
        // Moving the pointer leaves the Connection itself in place, so the addresses given to curl
        // above stay valid.
        transfer->connections.push_back(std::move(connection));
    }
}

void DirectTransfers::begin(const std::shared_ptr<Transfer>& transfer)
{
    if (transfer->job.segments.empty()) {
        transfer->job.segments.push_back({0, -1, 0});
    }
    // Opened without O_TRUNC, because a resumed job relies on the bytes already in the file.
    transfer->fd = ::open(QFile::encodeName(transfer->job.path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (transfer->fd < 0) {
        m_running[transfer->id] = transfer;
        finish(transfer, false, false,
               QStringLiteral("The partial file %1 cannot be opened: %2.")
                   .arg(transfer->job.path, QString::fromLocal8Bit(strerror(errno))));
        return;
    }
    // The baseline for the first speed figure; without it, bytes from an earlier run would count
    // as just received.
    transfer->lastReportBytes = transfer->downloaded();
    m_running[transfer->id] = transfer;
    openConnections(transfer);
    // Every segment was complete already, so no curl message would ever come to end this transfer.
    if (transfer->connections.empty()) {
        finish(transfer, true, false, QString());
    }
}

// Ends a transfer whether it succeeded, failed or was stopped. It is called without m_mutex held,
// so the done callback may itself call start or stop.
void DirectTransfers::finish(const std::shared_ptr<Transfer>& running, bool ok, bool stopped, const QString& error)
{
    // The caller's reference may be the map's own entry, erased below.
    const std::shared_ptr<Transfer> transfer = running;
    for (const auto& connection : transfer->connections) {
        // A handle must leave the multi handle before clear below destroys it.
        curl_multi_remove_handle(m_multi, connection->easy.get());
    }
    transfer->connections.clear();
    bool closed = true;
    if (transfer->fd >= 0) {
        // Closing can be the first moment a delayed write error shows, so a failure here turns
        // success into an error.
        closed = ::close(transfer->fd) == 0;
        transfer->fd = -1;
    }
    Outcome outcome;
    outcome.ok = ok && closed;
    outcome.stopped = stopped;
    outcome.error = ok && !closed ? QStringLiteral("The downloaded file could not be closed.") : error;
    outcome.segments = transfer->job.segments;
    outcome.restartedFromZero = transfer->restartedFromZero;
    m_running.erase(transfer->id);
    transfer->done(outcome);
}

// The worker's loop: take the queued requests, let curl move data, deal with finished connections,
// then sleep until there is activity, a wake-up or 200 ms have passed.
void DirectTransfers::run()
{
    for (;;) {
        std::deque<std::shared_ptr<Transfer>> starts;
        std::vector<int> stops;
        {
            std::lock_guard lock(m_mutex);
            if (m_quit) {
                break;
            }
            // Swapped out so that begin and finish run unlocked; their callbacks may call start or
            // stop, which take this mutex.
            starts.swap(m_starts);
            stops.swap(m_stops);
        }
        // Starts go before stops, so a transfer queued and stopped within the same round is found
        // and ended.
        for (const auto& transfer : starts) {
            begin(transfer);
        }
        for (const int id : stops) {
            const auto found = m_running.find(id);
            if (found != m_running.end()) {
                finish(found->second, false, true, QString());
            }
        }
        int active = 0;
        curl_multi_perform(m_multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Connection* connection = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
            // Its own reference, because finish destroys the connection that this one is copied
            // from.
            const std::shared_ptr<Transfer> transfer = connection->transfer;
            if (m_running.count(transfer->id) == 0) {
                continue;
            }
            // Copied now, as curl's message is no longer valid once a handle has been removed.
            const CURLcode code = message->data.result;
            DirectSegment& segment = transfer->job.segments[connection->index];
            QString error;
            if (code != CURLE_OK) {
                error = !transfer->writeError.isEmpty() ? transfer->writeError
                                                        : QStringLiteral("The download of %1 failed: %2.")
                                                              .arg(transfer->job.url, failure(code, connection->error));
            } else if (segment.end >= 0 && segment.done != segment.end - segment.start) {
                // curl may see a normal end although the range is incomplete: 60 bytes of a
                // segment from 100 to 200 are reported as 60 of 100.
                error = QStringLiteral("The server ended the file early (%1 of %2 bytes).")
                            .arg(segment.done)
                            .arg(segment.end - segment.start);
            } else if (segment.end < 0) {
                // An open segment has its length only now: one that began at 0 and took 5000 bytes
                // ends at 5000, so the outcome shows it as complete.
                segment.end = segment.start + segment.done;
            }
            // Tested before the error, because the refusal in onWrite that asks for a restart also
            // reaches this point as a failed connection.
            if (transfer->restartWhole) {
                // Ranges are not honoured: everything again, on one connection, from 0.
                for (const auto& other : transfer->connections) {
                    curl_multi_remove_handle(m_multi, other->easy.get());
                }
                transfer->connections.clear();
                transfer->restartWhole = false;
                transfer->restartedFromZero = true;
                transfer->job.segments = {DirectSegment{0, -1, 0}};
                if (::ftruncate(transfer->fd, 0) != 0) {
                    finish(transfer, false, false, QStringLiteral("The partial file cannot be emptied."));
                    continue;
                }
                openConnections(transfer);
                continue;
            }
            if (!error.isEmpty()) {
                // One failed connection ends the whole transfer. The outcome still carries the
                // progress of each segment.
                finish(transfer, false, false, error);
                continue;
            }
            curl_multi_remove_handle(m_multi, message->easy_handle);
            auto& list = transfer->connections;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == connection) {
                    list.erase(it);
                    break;
                }
            }
            if (list.empty()) {
                // Updates may have been held back by the report interval, so this one brings the
                // count to the final total, with a speed of 0.
                transfer->progress(transfer->downloaded(), 0, transfer->job.segments);
                finish(transfer, true, false, QString());
            }
        }
        // Woken at once by start, stop and the destructor.
        curl_multi_poll(m_multi, nullptr, 0, 200, nullptr);
    }
    // On quitting, running transfers end as stopped. finish erases the entry it is given, so the
    // loop takes the first one afresh each time.
    for (auto it = m_running.begin(); it != m_running.end(); it = m_running.begin()) {
        finish(it->second, false, true, QString());
    }
}
