#pragma once

#include "Drayfen/MediaDownloadTaskObserver.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Drayfen/QVMediaDownloadTaskDispatcherDelegate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <memory>

// What the engine told a test: every observer and delegate message in order, with the task's
// status at delivery and whether it came on the GUI thread.
class EngineRecorder : public MediaDownloadTaskObserver, public QVMediaDownloadTaskDispatcherDelegate {
public:
    struct Event {
        QString name;
        QVMediaDownloadTask* task = nullptr;
        int status = -1;
        QString text;
        int64_t number = 0;
        bool onGuiThread = false;
    };
    QList<Event> events;
    QList<std::shared_ptr<QVMediaDownloadTask>> added;
    QList<std::shared_ptr<QVMediaDownloadTask>> loaded;
    QList<std::shared_ptr<QVMediaDownloadTask>> finished;
    QList<std::shared_ptr<QVMediaDownloadTask>> removed;
    bool allowPlaylists = true;
    // Observe every task the engine announces.
    bool observeAdded = true;

    int count(const QString& name, const QVMediaDownloadTask* task = nullptr) const;
    QStringList names(const QVMediaDownloadTask* task) const;
    bool allOnGuiThread() const;

    void mediaDownloadDownloadDidReset(QVMediaDownloadTask* t) override { record("reset", t); }
    void mediaDownloadSniffingDidStarted(QVMediaDownloadTask* t) override { record("sniffingStarted", t); }
    void mediaDownloadSniffingInProgress(QVMediaDownloadTask* t, int32_t p) override { record("sniffing", t, {}, p); }
    void mediaDownloadSniffingDidCanceled(QVMediaDownloadTask* t) override { record("sniffingCanceled", t); }
    void mediaDownloadSniffingDidCompleted(QVMediaDownloadTask* t) override { record("sniffingCompleted", t); }
    void mediaDownloadSniffingDidFailed(QVMediaDownloadTask* t, const QString& e) override
    {
        record("sniffingFailed", t, e);
    }
    void mediaDownloadDownloadDidStarted(QVMediaDownloadTask* t) override { record("started", t); }
    void mediaDownloadDownloadingWithSpeed(QVMediaDownloadTask* t, int64_t s) override
    {
        record("downloading", t, {}, t->downloadedSize());
        (void)s;
    }
    void mediaDownloadDownloadWillPause(QVMediaDownloadTask* t) override { record("willPause", t); }
    void mediaDownloadDownloadDidPaused(QVMediaDownloadTask* t) override { record("paused", t); }
    void mediaDownloadDownloadDidCanceled(QVMediaDownloadTask* t) override { record("canceled", t); }
    void mediaDownloadDownloadDidCompleted(QVMediaDownloadTask* t) override { record("completed", t); }
    void mediaDownloadDownloadDidFinished(QVMediaDownloadTask* t) override { record("finished", t); }
    void mediaDownloadDownloadDidFailed(QVMediaDownloadTask* t, const QString& e) override { record("failed", t, e); }

    bool isPlaylistCouldAnalyst(const QString& url, const QVariantMap& params) override;
    void mediaDownloadTaskDidAdded(const std::shared_ptr<QVMediaDownloadTask>& task) override;
    void mediaDownloadTasksDidAdd(const QList<std::shared_ptr<QVMediaDownloadTask>>& tasks) override;
    void mediaDownloadTaskDidLoad(const std::shared_ptr<QVMediaDownloadTask>& task) override;
    void mediaDownloadTaskWillbeRemoved(const std::shared_ptr<QVMediaDownloadTask>& task) override;
    void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task) override;

private:
    void record(const char* name, QVMediaDownloadTask* task, const QString& text = {}, int64_t number = 0);
};

namespace DrayfenTest {

// Bytes that compress badly and differ everywhere, so a misplaced range shows.
QByteArray randomBytes(qsizetype size, quint32 seed = 7);

// A private folder of the test home for the download directory and tools.
QString folder(const QString& name);

// A stand-in for the download tool: a shell script that records its arguments (one per line)
// into `recordFile` and then runs `body`.
QString fakeTool(const QString& body, const QString& recordFile = QString());

// The dispatcher with `preferences` (download directory and tools included) plus the recorder as
// its delegate.
std::shared_ptr<QVMediaDownloadTaskDispatcher> dispatcher(EngineRecorder& recorder, QVariantMap preferences);

QString databasePath();
QByteArray readFile(const QString& path);
QString coreLogText(const QVMediaDownloadTask& task);
// Whether any file under `folder` starts with the engine's hidden prefix.
bool hasPartialFolder(const QString& folder);
// Runs ffprobe: the number of streams of the file (0 when it cannot be opened).
int probeStreams(const QString& path);

} // namespace DrayfenTest
