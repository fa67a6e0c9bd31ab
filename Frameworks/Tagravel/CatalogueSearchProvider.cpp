/*
 * Turns a keyword search into one blocking HTTP GET and the JSON answer into media records. The
 * four public searches differ only in the kind and arguments they hand to search(), which asks for
 * the endpoint, builds the query, fetches, checks and parses. Each JSON object then becomes an
 * audio or video record through recordOf(). The language can change while searches run on other
 * threads, so it is read and written under the mutex.
 */
#include "Tagravel/CatalogueSearchProvider.h"

#include "Basterra/IM_Logger.h"
#include "Platform/UserDefaults.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/TagravelConstants.h"
#include "Tagravel/TagravelHttpGet.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <memory>

namespace {

QString queryPart(const char* name, const QString& value)
{
    // Percent-encoding keeps a value from splitting the query: "a&b" as keyword gives
    // keyword=a%26b. The two-argument arg() fills both places in one pass, so the "%26" is not
    // taken for a placeholder.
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
    // A false result costs only the values that did not convert; the record is returned with the
    // rest. The title for the log comes from the JSON object because it may itself be a skipped
    // value.
    if (!record->setProperties(object.toVariantMap())) {
        IM_Logger::share().logInfo("CatalogueSearchProvider: some values of \"%s\" had the wrong type and were skipped",
                                   qUtf8Printable(object.value(QStringLiteral("title")).toString()));
    }
    return record;
}

} // namespace

CatalogueSearchProvider::CatalogueSearchProvider(std::function<Endpoint()> endpoint) : m_endpoint(std::move(endpoint))
{
    // search() calls this function without a check, and calling an empty std::function throws.
    // Trimming turns an address of blanks into an empty one, which search() refuses.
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
        // The lock covers only the copy, so setLanguage() need not wait for a request that may
        // take 20 seconds. A change made meanwhile counts from the next search.
        std::lock_guard lock(m_mutex);
        language = m_language;
    }
    QStringList query{queryPart("kind", QString::fromLatin1(kind)), queryPart("keyword", keyword),
                      queryPart("language", language)};
    // Compares the characters; == would compare the two pointers.
    if (qstrcmp(kind, "tv") == 0) {
        query << queryPart("season", season) << queryPart("episode", episode);
    }
    // An address may bring its own query: "find" becomes "find?kind=music&...", while "find?db=1"
    // becomes "find?db=1&kind=music&...".
    const QString address =
        endpoint.address + (endpoint.address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
        query.join(QLatin1Char('&'));

    QList<QByteArray> headers{QByteArrayLiteral("Accept: application/json")};
    if (!endpoint.key.isEmpty()) {
        headers.append("X-Catalogue-Key: " + endpoint.key.toUtf8());
    }
    const TagravelHttpGet::Result answer = TagravelHttpGet::get(address, headers, kTimeoutSeconds, kMaxAnswerBytes);
    if (!answer.transferred) {
        log.logError("CatalogueSearchProvider: the %s search failed: %s", kind, qUtf8Printable(answer.error));
        return {};
    }
    if (answer.status != 200) {
        log.logError("CatalogueSearchProvider: the catalogue answered the %s search with status %ld", kind,
                     answer.status);
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body, &parseError);
    // Valid JSON with an object at the top is refused too; the logged parser text then reports no
    // error.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        log.logError("CatalogueSearchProvider: the %s answer is no JSON list (%s)", kind,
                     qUtf8Printable(parseError.errorString()));
        return {};
    }
    QList<std::shared_ptr<MediaMetaData>> records;
    // Only "music" makes audio records; "musicvideo", "movie" and "tv" make video ones.
    // MediaMetaSearcher drops records of the other type, so a new audio kind has to be added here.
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
