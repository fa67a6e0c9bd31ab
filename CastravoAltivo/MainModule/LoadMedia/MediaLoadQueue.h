#pragma once

#include "Questrel/QVLoadingInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QVMediaLoader;
class QVMediaLoaderDelegate;

// The one gate to the shared loader. Requests wait in order and start when the loader is idle;
// nobody waits in a loop of their own. While a request runs, the queue is the loader's delegate
// and forwards every message to the request's delegate as long as its owner lives. A request
// whose owner is gone before it starts is dropped; one whose owner goes while it runs is
// withdrawn (its messages stop, the loader's run goes on and its end lets the next request in).
// GUI thread only.
class MediaLoadQueue : public QObject {
    Q_OBJECT
public:
    struct Request {
        QStringList files; // for a disc run, the disc path alone
        bool isDVD = false;
        int32_t fastLoadType = 0;
        // The request lives as long as its owner; null for a request nobody owns.
        QPointer<QObject> owner;
        bool hasOwner = false;
        // Not owned; told every loader message while the owner lives. May be null.
        QVMediaLoaderDelegate* delegate = nullptr;
        // Once per request, after the delegate heard the end: the end's info, or `refused`
        // true (and an empty info) when the loader would not take the run. Not called for a
        // request whose owner is gone.
        std::function<void(const QVLoadingInfo& info, bool refused)> completion;
    };

    static MediaLoadQueue& share();

    // A queue over `loader`, for tests; the application uses share().
    explicit MediaLoadQueue(QVMediaLoader& loader, QObject* parent = nullptr);
    ~MediaLoadQueue() override;

    // Queues the request; it may start at once. Answers its id.
    uint64_t enqueue(Request request);
    // Drops a waiting request, or withdraws the running one.
    void withdraw(uint64_t id);
    // Every request of `owner`.
    void withdrawOwner(const QObject* owner);

    bool isRunning(uint64_t id) const;
    bool isWaiting(uint64_t id) const;
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }
    QVMediaLoader& loader() const { return m_loader; }

private:
    struct Entry;
    class Forwarder;
    void startNext();
    void runEnded(const QVLoadingInfo& info);

    QVMediaLoader& m_loader;
    uint64_t m_nextId = 1;
    std::deque<std::shared_ptr<Entry>> m_waiting;
    std::shared_ptr<Entry> m_running;
    std::unique_ptr<Forwarder> m_forwarder;
    // Asks again while someone outside the queue holds the loader.
    QTimer m_retry;
};
