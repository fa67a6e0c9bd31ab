#pragma once

#include "Tagravel/IMediaMetaSearchProvider.h"

#include <QString>

#include <functional>
#include <mutex>

// Searches our catalogue service over HTTP(S) with libcurl.
//
// Protocol. One GET of the catalogue address (setting kMetaDataCatalogueURLKey) with the query
//   kind=music|musicvideo|movie|tv & keyword=<text> & language=<two letters, may be empty>
//   & season=<text> & episode=<text>        (season and episode with kind=tv only)
// all values percent-encoded. When the setting kMetaDataCatalogueKeyKey holds a key it is sent in
// the header "X-Catalogue-Key". The answer (status 200, at most 2 MiB) is a JSON array of objects,
// one per record, whose members are the records' property names ("title", "tvname", "actors",
// ...): texts as strings, numbers as numbers, people as arrays of strings. Unknown members are
// ignored; an element that is not an object is skipped.
//
// HTTPS is verified; redirects only to HTTPS; 20 s for the whole request. A failure of any kind
// (transport, status, size, malformed answer) gives an empty list and one log line. The key is
// never logged.
class CatalogueSearchProvider : public IMediaMetaSearchProvider {
public:
    struct Endpoint {
        QString address;
        QString key;
    };

    // `endpoint` is asked at each search; by default it reads the settings.
    explicit CatalogueSearchProvider(std::function<Endpoint()> endpoint = {});

    void setLanguage(const QString& code) override;
    QList<std::shared_ptr<MediaMetaData>> searchMusicWithKeyword(const QString& keyword) override;
    QList<std::shared_ptr<MediaMetaData>> searchMusicVideoWithKeyword(const QString& keyword) override;
    QList<std::shared_ptr<MediaMetaData>> searchMoviesWithKeyword(const QString& keyword) override;
    QList<std::shared_ptr<MediaMetaData>> searchTVSeriesWithKeyword(const QString& keyword, const QString& season,
                                                                    const QString& episode) override;

    static constexpr long kTimeoutSeconds = 20;
    static constexpr qint64 kMaxAnswerBytes = 2 << 20;

private:
    QList<std::shared_ptr<MediaMetaData>> search(const char* kind, const QString& keyword, const QString& season,
                                                 const QString& episode);

    std::function<Endpoint()> m_endpoint;
    std::mutex m_mutex;
    QString m_language;
};
