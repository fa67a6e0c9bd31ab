#pragma once

// What the dispatcher's stage files share: the per-task run record and its guard. Private to the
// engine; included only by the QVMediaDownloadTaskDispatcher*.cpp files.

#include "Drayfen/AccountSource.h"
#include "Drayfen/DirectTransfers.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Drayfen/ToolRun.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace DispatcherWork {

enum StopReason { StopNone = 0, StopPause, StopCancel, StopRemove, StopShutdown };

// A stopped download tool gets this long to leave its partial files in order before it is killed.
constexpr int kKillAfterMs = 5000;

// The hidden partial folders start with this, so only the engine's own folders are ever removed.
inline const QString kPartialPrefix = QStringLiteral(".drayfen-");

QString hostOf(const QString& url);
// Contents that ask for neither video nor audio ask for video.
int32_t normalisedContents(int32_t contents);

// Where a direct transfer's ranges stood at its last report, written on the transfer thread and
// read at synchronize after that thread has been joined.
struct DirectShared {
    std::mutex mutex;
    std::vector<DirectSegment> segments;
    bool valid = false;
};

} // namespace DispatcherWork

struct QVMediaDownloadTaskDispatcher::Prepared {
    std::optional<DirectTransfers::Headers> headers;
    std::optional<AccountSource::Account> account;
    QString browser;
    QString cookies;
};

struct QVMediaDownloadTaskDispatcher::Work {
    enum class Kind { None, Preparing, Analysis, ToolDownload, DirectDownload, Finishing };
    Kind kind = Kind::None;
    // Raised whenever work is stopped or replaced, so late results of older work are dropped.
    uint64_t session = 0;
    int stopping = DispatcherWork::StopNone;
    std::unique_ptr<ToolRun> tool;
    QByteArray output;
    int transferId = 0;
    std::shared_ptr<DispatcherWork::DirectShared> direct;
    // What may not reach a log for this run.
    QStringList secrets;
    int64_t partsDone = 0;
    QString finishedFile;
    std::chrono::steady_clock::time_point lastProgress;
    // When the byte count last moved, which says a download has stalled.
    int64_t lastBytes = -1;
    std::chrono::steady_clock::time_point lastBytesAt;
};

// Wraps a handler of a process signal so that it runs only while the dispatcher, the task and
// the run that started the process still exist.
struct QVMediaDownloadTaskDispatcher::Guard {
    std::weak_ptr<QVMediaDownloadTaskDispatcher> self;
    std::weak_ptr<QVMediaDownloadTask> task;
    uint64_t session = 0;

    template <class Body, class... Args> void run(const Body& body, Args... args) const
    {
        const auto dispatcher = self.lock();
        const auto owner = task.lock();
        if (!dispatcher || !owner || dispatcher->m_work.count(owner.get()) == 0 ||
            dispatcher->m_work.at(owner.get())->session != session) {
            return;
        }
        body(*dispatcher, owner, args...);
    }
    // For signals without arguments.
    template <class Body> auto call(Body body) const
    {
        return [guard = *this, body] { guard.run(body); };
    }
    template <class Body> auto with(Body body) const
    {
        return [guard = *this, body](auto... args) { guard.run(body, args...); };
    }
};
