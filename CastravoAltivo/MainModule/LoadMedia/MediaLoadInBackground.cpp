#include "MainModule/LoadMedia/MediaLoadInBackground.h"

#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

MediaLoadInBackground::MediaLoadInBackground(QObject* parent)
    : QObject(parent), m_supportFormats(getAllSupportFormats())
{
}

MediaLoadInBackground::~MediaLoadInBackground()
{
    MediaLoadQueue::share().withdrawOwner(this);
}

QStringList MediaLoadInBackground::getAllSupportFormats()
{
    const QVariant types = PropertyList::readFile(AppPaths::resourcesDir() + QLatin1Char('/') + kMediaTypeResource);
    QStringList out;
    for (const QString& key : {kAudioTypeKey, kVideoTypeKey}) {
        for (const QVariant& v : types.toMap().value(key).toList()) {
            out << v.toString();
        }
    }
    return out;
}

QStringList MediaLoadInBackground::filterUnSupportFormats(const QStringList& paths) const
{
    QStringList out;
    for (const QString& path : paths) {
        if (MediaLoaderCtr::isMediaFile(path, m_supportFormats)) {
            out << path;
        }
    }
    return out;
}

void MediaLoadInBackground::loadMediaFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        return;
    }
    const QStringList supported = filterUnSupportFormats(paths);
    if (m_delegate) {
        m_delegate->mediaLoadDidStart(this, supported);
    }
    MediaLoadQueue::Request request;
    request.files = supported;
    request.owner = this;
    request.delegate = this;
    MediaLoadQueue::share().enqueue(std::move(request));
}

void MediaLoadInBackground::mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info)
{
    if (!m_delegate) {
        return;
    }
    QVariantList loaded;
    for (const auto& item : info.loadedItems) {
        loaded << QVariant::fromValue(item);
    }
    m_delegate->mediaLoadDidFinished(this, loaded, info.failedFiles);
}
