/*
 * Stands between the callers and a search provider and checks both the call and the answer. A
 * search on the GUI thread is refused; any other blocks in the provider, and its records then pass
 * through checked(), which filters them, cleans their picture properties and sets their types. The
 * searcher has no lock of its own, so simultaneous searches rely on the provider to allow them.
 */
#include "Tagravel/MediaMetaSearcher.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/CatalogueSearchProvider.h"
#include "Tagravel/TagravelConstants.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QUrl>

namespace {

bool isWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host is required as well as the scheme: "/covers/a.jpg" has neither, and "http:a.jpg"
    // has no host, so both are refused.
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A picture the catalogue names must be a web address: what is not is dropped.
void keepWebPicture(MediaMetaData& record, const QString& property)
{
    if (!record.hasProperty(property)) {
        return;
    }
    const QString address = record.properties().value(property).toString();
    // An empty address names no picture and is left in place, unlogged.
    if (!address.isEmpty() && !isWebAddress(address)) {
        IM_Logger::share().logInfo("MediaMetaSearcher: dropped the picture address %s of \"%s\": not a web address",
                                   qUtf8Printable(address), qUtf8Printable(record.title()));
        record.removeProperty(property);
    }
}

} // namespace

MediaMetaSearcher* MediaMetaSearcher::sharedSearcher()
{
    // The provider reads the address at each search; the searcher exists once one is set.
    static MediaMetaSearcher searcher(std::make_unique<CatalogueSearchProvider>());
    // Tested at each call, so clearing the setting makes the next call return null. A pointer
    // obtained earlier stays valid; its searches then come back empty from the provider.
    if (UserDefaults::standard().stringForKey(kMetaDataCatalogueURLKey).trimmed().isEmpty()) {
        return nullptr;
    }
    return &searcher;
}

MediaMetaSearcher::MediaMetaSearcher(std::unique_ptr<IMediaMetaSearchProvider> provider) : m_provider(std::move(provider))
{
}

void MediaMetaSearcher::setLanguage(const QString& code)
{
    m_provider->setLanguage(code);
}

bool MediaMetaSearcher::refuseOnGuiThread(const char* search) const
{
    // A search may wait for the network as long as the provider's time limit, and the GUI would
    // stand still meanwhile.
    if (!MainQueue::isMainThread()) {
        return false;
    }
    IM_Logger::share().logError("MediaMetaSearcher: %s was called on the GUI thread; no search is made", search);
    return true;
}

QList<std::shared_ptr<MediaMetaData>> MediaMetaSearcher::checked(QList<std::shared_ptr<MediaMetaData>> records,
                                                                 bool video, int32_t mediaType)
{
    QList<std::shared_ptr<MediaMetaData>> kept;
    for (const std::shared_ptr<MediaMetaData>& record : records) {
        const bool isVideo = dynamic_cast<VideoMediaMetaData*>(record.get()) != nullptr;
        const bool isAudio = dynamic_cast<AudioMediaMetaData*>(record.get()) != nullptr;
        // Callers cast the records to the type their search promises, so one of the other type is
        // left out, as is a null one. dynamic_cast of a null pointer gives null, which lets the
        // casts come before this test.
        if (!record || (video ? !isVideo : !isAudio)) {
            continue;
        }
        // Only a file read names a picture to embed.
        record->removeProperty(QStringLiteral("artworkPath"));
        keepWebPicture(*record, QStringLiteral("banner"));
        keepWebPicture(*record, QStringLiteral("artworkUrl"));
        // Replaces whatever the answer said: "fileType" and "mediaType" are ordinary properties
        // that a catalogue object can set. A movie search gives 2 and 9 even if the object held 1
        // and 1.
        record->setFileType(video ? 2 : 1);
        record->setMediaType(mediaType);
        // The same object is passed on, changed in place, and the provider's order is kept.
        kept.append(record);
    }
    return kept;
}

QList<std::shared_ptr<MediaMetaData>> MediaMetaSearcher::searchMusicWithKeyword(const QString& keyword)
{
    if (refuseOnGuiThread("searchMusicWithKeyword")) {
        return {};
    }
    // The false asks for audio records, the 1 marks them as music. The other searches pass true,
    // and the pair must fit the record type the provider makes, or checked() drops the whole
    // answer.
    return checked(m_provider->searchMusicWithKeyword(keyword), false, 1);
}

QList<std::shared_ptr<MediaMetaData>> MediaMetaSearcher::searchMusicVideoWithKeyword(const QString& keyword)
{
    if (refuseOnGuiThread("searchMusicVideoWithKeyword")) {
        return {};
    }
    return checked(m_provider->searchMusicVideoWithKeyword(keyword), true, 6);
}

QList<std::shared_ptr<MediaMetaData>> MediaMetaSearcher::searchMoviesWithKeyword(const QString& keyword)
{
    if (refuseOnGuiThread("searchMoviesWithKeyword")) {
        return {};
    }
    return checked(m_provider->searchMoviesWithKeyword(keyword), true, 9);
}

QList<std::shared_ptr<MediaMetaData>> MediaMetaSearcher::searchTVSeriesWithKeyword(const QString& keyword,
                                                                                   const QString& season,
                                                                                   const QString& episode)
{
    if (refuseOnGuiThread("searchTVSeriesWithKeyword")) {
        return {};
    }
    return checked(m_provider->searchTVSeriesWithKeyword(keyword, season, episode), true, 10);
}
