#pragma once

#include "Questrel/QVLoadingInfo.h"

#include <QList>
#include <QString>

#include <memory>

class IM_MediaItem;
class QVMediaLoader;

// Listener of a loader run. Every method is optional and called on the GUI thread; the run waits
// for the answers to questions. `mediaLoaderDidEndLoad` comes exactly once per run, also after a
// cancel. The delegate is not owned: it must stay alive until the end of the run or take itself
// out with QVMediaLoader::removeDelegate.
class QVMediaLoaderDelegate {
public:
    virtual ~QVMediaLoaderDelegate() = default;

    virtual void mediaLoaderDidStartLoad(QVMediaLoader*, const QVLoadingInfo&) {}
    virtual void mediaLoaderDidStartAnalysisDVD(QVMediaLoader*, const QVLoadingInfo&) {}
    virtual void mediaLoaderDidStartLoadFile(QVMediaLoader*, const QVLoadingInfo&) {}
    // The path to read for `file`; empty skips the file.
    virtual QString mediaLoaderLoadPathForFile(QVMediaLoader*, const QString& file, const QVLoadingInfo&)
    {
        return file;
    }
    // The name to show for `file`; empty keeps its file name.
    virtual QString mediaLoaderMediaNameForFile(QVMediaLoader*, const QString&, const QVLoadingInfo&) { return {}; }
    // Asked before a scrambled disc is read; false skips it.
    virtual bool mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(QVMediaLoader*, const QVLoadingInfo&)
    {
        return true;
    }
    virtual void mediaLoaderIsLoadingFailedForFile(QVMediaLoader*, const QString&,
                                                   const QList<std::shared_ptr<IM_MediaItem>>&)
    {
    }
    // The items of one source to keep.
    virtual QList<std::shared_ptr<IM_MediaItem>>
    mediaLoaderItemsShouldLoadFromItems(QVMediaLoader*, const QList<std::shared_ptr<IM_MediaItem>>& items,
                                        const QVLoadingInfo&)
    {
        return items;
    }
    // False loads only a disc's main title.
    virtual bool mediaLoaderShouldAnalysisWhenLoadDVD(QVMediaLoader*) { return true; }
    virtual void mediaLoaderDidEndLoad(QVMediaLoader*, const QVLoadingInfo&) {}
};
