#pragma once

#include "Tagravel/IMediaMetaSearchProvider.h"

#include <memory>

// The catalogue searcher. Searches block: run them off the GUI thread (there they log and answer
// empty). Answers keep only web (http, https) picture addresses and never name a local picture
// to embed.
class MediaMetaSearcher {
public:
    // The shared searcher over the catalogue in the settings (kMetaDataCatalogueURLKey); null
    // while no address is set.
    static MediaMetaSearcher* sharedSearcher();

    explicit MediaMetaSearcher(std::unique_ptr<IMediaMetaSearchProvider> provider);

    void setLanguage(const QString& code);
    QList<std::shared_ptr<MediaMetaData>> searchMusicWithKeyword(const QString& keyword);
    QList<std::shared_ptr<MediaMetaData>> searchMusicVideoWithKeyword(const QString& keyword);
    QList<std::shared_ptr<MediaMetaData>> searchMoviesWithKeyword(const QString& keyword);
    // TV series results have media type 10.
    QList<std::shared_ptr<MediaMetaData>> searchTVSeriesWithKeyword(const QString& keyword, const QString& season,
                                                                    const QString& episode);

private:
    bool refuseOnGuiThread(const char* search) const;
    static QList<std::shared_ptr<MediaMetaData>> checked(QList<std::shared_ptr<MediaMetaData>> records,
                                                         bool video, int32_t mediaType);

    std::unique_ptr<IMediaMetaSearchProvider> m_provider;
};
