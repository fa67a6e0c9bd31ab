/*
 * Runs a blocking GET in libcurl and reports either a body within the limits or an error text.
 * get() builds the handle and the header list, then libcurl hands the body piece by piece to
 * Answer::write, which enforces the size cap. The body is moved into the result on success alone.
 */
#include "Tagravel/TagravelHttpGet.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Answer {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;

    static size_t write(char* data, size_t size, size_t count, void* opaque)
    {
        auto* answer = static_cast<Answer*>(opaque);
        const size_t bytes = size * count;
        // Tested before appending, so the body stays within the limit: with a limit of 10 and 8
        // bytes held, a piece of 3 is refused. CURLOPT_MAXFILESIZE_LARGE stops answers that
        // announce too large a size; this also covers those that announce none.
        if (answer->body.size() + static_cast<qint64>(bytes) > answer->limit) {
            answer->tooLarge = true;
            return 0; // ends the transfer
        }
        answer->body.append(data, static_cast<qsizetype>(bytes));
        return bytes;
    }
};

void initCurlOnce()
{
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

} // namespace

TagravelHttpGet::Result TagravelHttpGet::get(const QString& address, const QList<QByteArray>& headers,
                                             long timeoutSeconds, qint64 maxAnswerBytes)
{
    Result result;
    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("libcurl could not be set up");
        return result;
    }
    std::unique_ptr<curl_slist, HeaderDeleter> list;
    for (const QByteArray& header : headers) {
        // curl_slist_append returns the head of the list, normally the same pointer, so ownership
        // is released first; otherwise reset() would free the list it is about to keep.
        list.reset(curl_slist_append(list.release(), header.constData()));
    }
    Answer answer;
    answer.limit = maxAnswerBytes;
    const QByteArray url = address.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Answer::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.status);
    // Comes before the general check because a refused piece makes libcurl report a mere write
    // error.
    if (answer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = QStringLiteral("the answer is larger than %1 bytes").arg(maxAnswerBytes);
        return result;
    }
    if (code != CURLE_OK) {
        result.error = QString::fromUtf8(curl_easy_strerror(code));
        return result;
    }
    // An HTTP error such as 404 gets here as well, so callers must also look at the status.
    result.transferred = true;
    result.body = std::move(answer.body);
    return result;
}
