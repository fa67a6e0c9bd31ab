#include "MainModule/LoadMedia/MediaLoadQueue.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/QVMediaLoaderDelegate.h"

#include <algorithm>

namespace {
// How often the queue asks again while a caller outside it holds the loader.
constexpr int kRetryIntervalMs = 100;
} // namespace

struct MediaLoadQueue::Entry {
    uint64_t id = 0;
    Request request;
    bool withdrawn = false;

    // The delegate to tell; a request without one gets the loader's default answers, a withdrawn
    // one none at all (its files are skipped).
    QVMediaLoaderDelegate* target() const
    {
        static QVMediaLoaderDelegate defaults;
        if (withdrawn || (request.hasOwner && !request.owner)) {
            return nullptr;
        }
        return request.delegate ? request.delegate : &defaults;
    }
};

// The loader's one delegate: passes each message on to the running request.
class MediaLoadQueue::Forwarder : public QVMediaLoaderDelegate {
public:
    explicit Forwarder(MediaLoadQueue& queue) : m_queue(queue) {}

    void mediaLoaderDidStartLoad(QVMediaLoader* loader, const QVLoadingInfo& info) override
    {
        if (auto* d = target()) {
            d->mediaLoaderDidStartLoad(loader, info);
        }
    }
    void mediaLoaderDidStartAnalysisDVD(QVMediaLoader* loader, const QVLoadingInfo& info) override
    {
        if (auto* d = target()) {
            d->mediaLoaderDidStartAnalysisDVD(loader, info);
        }
    }
    void mediaLoaderDidStartLoadFile(QVMediaLoader* loader, const QVLoadingInfo& info) override
    {
        if (auto* d = target()) {
            d->mediaLoaderDidStartLoadFile(loader, info);
        }
    }
    QString mediaLoaderLoadPathForFile(QVMediaLoader* loader, const QString& file, const QVLoadingInfo& info) override
    {
        auto* d = target();
        return d ? d->mediaLoaderLoadPathForFile(loader, file, info) : QString();
    }
    QString mediaLoaderMediaNameForFile(QVMediaLoader* loader, const QString& file, const QVLoadingInfo& info) override
    {
        auto* d = target();
        return d ? d->mediaLoaderMediaNameForFile(loader, file, info) : QString();
    }
    bool mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(QVMediaLoader* loader,
                                                               const QVLoadingInfo& info) override
    {
        auto* d = target();
        return d ? d->mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(loader, info) : false;
    }
    void mediaLoaderIsLoadingFailedForFile(QVMediaLoader* loader, const QString& file,
                                           const QList<std::shared_ptr<IM_MediaItem>>& items) override
    {
        if (auto* d = target()) {
            d->mediaLoaderIsLoadingFailedForFile(loader, file, items);
        }
    }
    QList<std::shared_ptr<IM_MediaItem>>
    mediaLoaderItemsShouldLoadFromItems(QVMediaLoader* loader, const QList<std::shared_ptr<IM_MediaItem>>& items,
                                        const QVLoadingInfo& info) override
    {
        auto* d = target();
        return d ? d->mediaLoaderItemsShouldLoadFromItems(loader, items, info) : QList<std::shared_ptr<IM_MediaItem>>();
    }
    bool mediaLoaderShouldAnalysisWhenLoadDVD(QVMediaLoader* loader) override
    {
        auto* d = target();
        return d ? d->mediaLoaderShouldAnalysisWhenLoadDVD(loader) : false;
    }
    void mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo& info) override { m_queue.runEnded(info); }

private:
    QVMediaLoaderDelegate* target() const { return m_queue.m_running ? m_queue.m_running->target() : nullptr; }

    MediaLoadQueue& m_queue;
};

MediaLoadQueue& MediaLoadQueue::share()
{
    static MediaLoadQueue* queue = new MediaLoadQueue(QVMediaLoader::defaultMediaLoader());
    return *queue;
}

MediaLoadQueue::MediaLoadQueue(QVMediaLoader& loader, QObject* parent)
    : QObject(parent), m_loader(loader), m_forwarder(std::make_unique<Forwarder>(*this))
{
    m_retry.setInterval(kRetryIntervalMs);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MediaLoadQueue::startNext);
}

MediaLoadQueue::~MediaLoadQueue()
{
    if (m_running) {
        m_loader.removeDelegate(m_forwarder.get());
    }
}

uint64_t MediaLoadQueue::enqueue(Request request)
{
    auto entry = std::make_shared<Entry>();
    entry->id = m_nextId++;
    if (request.owner) {
        request.hasOwner = true;
    }
    entry->request = std::move(request);
    m_waiting.push_back(entry);
    startNext();
    return entry->id;
}

bool MediaLoadQueue::isRunning(uint64_t id) const
{
    return m_running && m_running->id == id;
}

bool MediaLoadQueue::isWaiting(uint64_t id) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(), [id](const auto& entry) { return entry->id == id; });
}

void MediaLoadQueue::withdraw(uint64_t id)
{
    if (m_running && m_running->id == id) {
        if (!m_running->withdrawn) {
            m_running->withdrawn = true;
            // Nobody wants what is left of the run: end it soon.
            m_loader.cancelLoads();
        }
        return;
    }
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), [id](const auto& e) { return e->id == id; }),
                    m_waiting.end());
}

void MediaLoadQueue::withdrawOwner(const QObject* owner)
{
    if (!owner) {
        return;
    }
    if (m_running && m_running->request.owner == owner) {
        withdraw(m_running->id);
    }
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                   [owner](const auto& e) { return e->request.owner == owner; }),
                    m_waiting.end());
}

void MediaLoadQueue::startNext()
{
    while (!m_running && !m_waiting.empty()) {
        if (m_loader.mediaLoadState() == 1) {
            // Held by a caller outside the queue: ask again shortly.
            m_retry.start();
            return;
        }
        std::shared_ptr<Entry> entry = m_waiting.front();
        m_waiting.pop_front();
        if (entry->request.hasOwner && !entry->request.owner) {
            continue;
        }
        m_running = entry;
        const Request& r = entry->request;
        const bool started = r.isDVD ? m_loader.loadDVD(r.files.value(0), m_forwarder.get())
                                     : m_loader.loadFiles(r.files, r.fastLoadType, m_forwarder.get());
        if (!started) {
            IM_Logger::share().logError("MediaLoadQueue: the loader refused a run of %d path(s)",
                                        static_cast<int>(r.files.size()));
            m_running.reset();
            const bool ownerAlive = !entry->request.hasOwner || entry->request.owner;
            if (ownerAlive && entry->request.completion) {
                entry->request.completion(QVLoadingInfo(), true);
            }
        }
    }
}

void MediaLoadQueue::runEnded(const QVLoadingInfo& info)
{
    std::shared_ptr<Entry> entry = std::move(m_running);
    m_running.reset();
    if (entry) {
        if (QVMediaLoaderDelegate* target = entry->target()) {
            target->mediaLoaderDidEndLoad(&m_loader, info);
        }
        const bool ownerAlive = !entry->request.hasOwner || entry->request.owner;
        if (!entry->withdrawn && ownerAlive && entry->request.completion) {
            entry->request.completion(info, false);
        }
    }
    // The loader is still leaving its run: the next one starts from the event loop.
    QTimer::singleShot(0, this, &MediaLoadQueue::startNext);
}
