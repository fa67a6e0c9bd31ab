/*
 * Owns the worker behind the file items: starting creates it unless there is one, stopping
 * releases it, and each new item gets a weak link to the worker of that moment.
 */
#include "Tagravel/MediaMetaManager.h"

#include "Tagravel/TagravelWorker.h"

#include <QFileInfo>

MediaMetaManager& MediaMetaManager::share()
{
    static MediaMetaManager manager;
    return manager;
}

MediaMetaManager::MediaMetaManager() = default;

MediaMetaManager::~MediaMetaManager()
{
    stopService();
}

bool MediaMetaManager::startService()
{
    std::lock_guard lock(m_mutex);
    if (!m_worker) {
        m_worker = std::make_shared<TagravelWorker>();
    }
    return true;
}

void MediaMetaManager::stopService()
{
    std::shared_ptr<TagravelWorker> worker;
    {
        std::lock_guard lock(m_mutex);
        worker.swap(m_worker);
    }
    // Joined here, outside the lock; items hold the worker only weakly.
}

std::shared_ptr<MediaFileItem> MediaMetaManager::loadMediaItem(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    // An item keeps this link for life. Made before startService(), or before a stop and restart,
    // it goes on failing with code 0.
    return std::make_shared<MediaFileItem>(MediaFileItem::Key{}, m_worker, path);
}

void MediaMetaManager::removeMediaItem(const std::shared_ptr<MediaFileItem>& item)
{
    if (item) {
        item->markRemoved();
    }
}
