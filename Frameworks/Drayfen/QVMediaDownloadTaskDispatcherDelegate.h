#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QVMediaDownloadTask;

// What the dispatcher tells its owner. Every message comes on the GUI thread; the defaults do
// nothing (and allow playlists). Not owned by the dispatcher.
class QVMediaDownloadTaskDispatcherDelegate {
public:
    virtual ~QVMediaDownloadTaskDispatcherDelegate() = default;

    // Asked before a playlist link is split into one task per entry.
    virtual bool isPlaylistCouldAnalyst(const QString& url, const QVariantMap& params)
    {
        (void)url;
        (void)params;
        return true;
    }
    virtual void mediaDownloadTaskDidAdded(const std::shared_ptr<QVMediaDownloadTask>& task) { (void)task; }
    virtual void mediaDownloadTasksDidAdd(const QList<std::shared_ptr<QVMediaDownloadTask>>& tasks) { (void)tasks; }
    // Once per stored task while the table is loaded, before loading returns.
    virtual void mediaDownloadTaskDidLoad(const std::shared_ptr<QVMediaDownloadTask>& task) { (void)task; }
    virtual void mediaDownloadTaskWillbeRemoved(const std::shared_ptr<QVMediaDownloadTask>& task) { (void)task; }
    virtual void mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task) { (void)task; }
    // Declared for the interface's sake: this engine never updates itself, so it is never sent.
    virtual void drayfenUpdateDidComplete2(const QString& info) { (void)info; }
};
