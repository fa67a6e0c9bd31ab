#pragma once

#include "Tagravel/MediaMetaData.h"

#include <QList>
#include <QString>

#include <memory>

// Where catalogue searches go. Every search blocks until the catalogue answers and returns the
// records found (music: AudioMediaMetaData; the others: VideoMediaMetaData), empty on any
// failure. Called from any thread but the GUI thread, possibly several at once.
class IMediaMetaSearchProvider {
public:
    virtual ~IMediaMetaSearchProvider() = default;

    // Two-letter language code of the searches that follow; empty lets the catalogue choose.
    virtual void setLanguage(const QString& code) = 0;
    virtual QList<std::shared_ptr<MediaMetaData>> searchMusicWithKeyword(const QString& keyword) = 0;
    virtual QList<std::shared_ptr<MediaMetaData>> searchMusicVideoWithKeyword(const QString& keyword) = 0;
    virtual QList<std::shared_ptr<MediaMetaData>> searchMoviesWithKeyword(const QString& keyword) = 0;
    virtual QList<std::shared_ptr<MediaMetaData>> searchTVSeriesWithKeyword(const QString& keyword,
                                                                            const QString& season,
                                                                            const QString& episode) = 0;
};
