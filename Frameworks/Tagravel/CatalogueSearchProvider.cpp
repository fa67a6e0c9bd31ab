#include "Tagravel/CatalogueSearchProvider.h"

#include "Basterra/IM_Logger.h"
#include "Platform/UserDefaults.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/TagravelConstants.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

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
    bool tooLarge = false;

    static size_t write(char* data, size_t size, size_t count, void* opaque)
    {
        auto* answer = static_cast<Answer*>(opaque);
        const size_t bytes = size * count;
        if (answer->body.size() + static_cast<qint64>(bytes) > CatalogueSearchProvider::kMaxAnswerBytes) {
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

QString queryPart(const char* name, const QString& value)
{
    return QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

std::shared_ptr<MediaMetaData> recordOf(const QJsonObject& object, bool audio)
{
    std::shared_ptr<MediaMetaData> record;
    if (audio) {
        record = std::make_shared<AudioMediaMetaData>();
    } else {
        record = std::make_shared<VideoMediaMetaData>();
    }
    if (!record->setProperties(object.toVariantMap())) {
        IM_Logger::share().logInfo("CatalogueSearchProvider: some values of \"%s\" had the wrong type and were skipped",
                                   qUtf8Printable(object.value(QStringLiteral("title")).toString()));
    }
    return record;
}

} // namespace

CatalogueSearchProvider::CatalogueSearchProvider(std::function<Endpoint()> endpoint) : m_endpoint(std::move(endpoint))
{
    if (!m_endpoint) {
        m_endpoint = [] {
            const UserDefaults& settings = UserDefaults::standard();
            return Endpoint{settings.stringForKey(kMetaDataCatalogueURLKey).trimmed(),
                            settings.stringForKey(kMetaDataCatalogueKeyKey)};
        };
    }
}

void CatalogueSearchProvider::setLanguage(const QString& code)
{
    std::lock_guard lock(m_mutex);
    m_language = code;
}

QList<std::shared_ptr<MediaMetaData>> CatalogueSearchProvider::searchMusicWithKeyword(const QString& keyword)
{
    return search("music", keyword, {}, {});
}

QList<std::shared_ptr<MediaMetaData>> CatalogueSearchProvider::searchMusicVideoWithKeyword(const QString& keyword)
{
    return search("musicvideo", keyword, {}, {});
}

QList<std::shared_ptr<MediaMetaData>> CatalogueSearchProvider::searchMoviesWithKeyword(const QString& keyword)
{
    return search("movie", keyword, {}, {});
}

QList<std::shared_ptr<MediaMetaData>> CatalogueSearchProvider::searchTVSeriesWithKeyword(const QString& keyword,
                                                                                         const QString& season,
                                                                                         const QString& episode)
{
    return search("tv", keyword, season, episode);
}

QList<std::shared_ptr<MediaMetaData>> CatalogueSearchProvider::search(const char* kind, const QString& keyword,
                                                                      const QString& season, const QString& episode)
{
    IM_Logger& log = IM_Logger::share();
    const Endpoint endpoint = m_endpoint();
    if (endpoint.address.isEmpty()) {
        log.logError("CatalogueSearchProvider: no catalogue address is set");
        return {};
    }
    QString language;
    {
        std::lock_guard lock(m_mutex);
        language = m_language;
    }
    QStringList query{queryPart("kind", QString::fromLatin1(kind)), queryPart("keyword", keyword),
                      queryPart("language", language)};
    if (qstrcmp(kind, "tv") == 0) {
        query << queryPart("season", season) << queryPart("episode", episode);
    }
    const QString address =
        endpoint.address + (endpoint.address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
        query.join(QLatin1Char('&'));

    initCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        log.logError("CatalogueSearchProvider: libcurl could not be set up");
        return {};
    }
    Answer answer;
    std::unique_ptr<curl_slist, HeaderDeleter> headers(curl_slist_append(nullptr, "Accept: application/json"));
    if (!endpoint.key.isEmpty()) {
        const QByteArray header = "X-Catalogue-Key: " + endpoint.key.toUtf8();
        headers.reset(curl_slist_append(headers.release(), header.constData()));
    }
    const QByteArray url = address.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Answer::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (answer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        log.logError("CatalogueSearchProvider: the %s answer is larger than %lld bytes; it is ignored", kind,
                     static_cast<long long>(kMaxAnswerBytes));
        return {};
    }
    if (result != CURLE_OK) {
        log.logError("CatalogueSearchProvider: the %s search failed: %s", kind, curl_easy_strerror(result));
        return {};
    }
    if (status != 200) {
        log.logError("CatalogueSearchProvider: the catalogue answered the %s search with status %ld", kind, status);
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        log.logError("CatalogueSearchProvider: the %s answer is no JSON list (%s)", kind,
                     qUtf8Printable(parseError.errorString()));
        return {};
    }
    QList<std::shared_ptr<MediaMetaData>> records;
    const bool audio = qstrcmp(kind, "music") == 0;
    for (const QJsonValue& value : document.array()) {
        if (!value.isObject()) {
            log.logInfo("CatalogueSearchProvider: an element of the %s answer is no record; skipped", kind);
            continue;
        }
        records.append(recordOf(value.toObject(), audio));
    }
    log.logInfo("CatalogueSearchProvider: %lld %s records", static_cast<long long>(records.size()), kind);
    return records;
}
