#include "Questrel/QVMediaLoader.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Questrel/QVMediaLoaderDelegate.h"
#include "Questrel/QuestrelDisc.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

constexpr int kMaxFolderDepth = 16;

struct Source {
    QString path;
    bool isDisc = false;
    bool nameUnreadable = false; // not valid UTF-8: the path is only what the name reads as
};

const QString kUnreadableName =
    QStringLiteral("The name of this file cannot be read (it is not UTF-8 text), so it cannot be opened. "
                   "Rename the file and add it again.");

// The entries of `folder` whose names are not valid UTF-8. Qt's folder listings leave such
// entries out without a word; each is listed here by what its name reads as. Hidden ones are left
// out, as the listing leaves them out.
QList<QByteArray> undecodableNames(const QString& folder)
{
    QList<QByteArray> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), &::closedir);
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.')) {
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(name);
        if (utf8.hasError()) {
            names << name;
        }
    }
    return names;
}

// One run. The delegate is called on the GUI thread only; it is atomic because without an
// application (at exit) queued messages run on the loader's thread.
struct Run {
    QVMediaLoader* loader = nullptr;
    std::atomic<QVMediaLoaderDelegate*> delegate{nullptr};
    std::atomic<bool> cancel{false};
    std::atomic<bool> abandoned{false}; // the loader is going away: stop waiting for answers
    QStringList files;
    int32_t fastLoadType = 0;
    bool isDVD = false;
};

void post(const std::shared_ptr<Run>& run, std::function<void(QVMediaLoaderDelegate*)> message)
{
    MainQueue::async([run, message = std::move(message)] {
        if (QVMediaLoaderDelegate* delegate = run->delegate.load()) {
            message(delegate);
        }
    });
}

// Asks the delegate on the GUI thread and waits for the answer; `fallback` without a delegate or
// when the loader is going away.
template <class R> R ask(const std::shared_ptr<Run>& run, R fallback, std::function<R(QVMediaLoaderDelegate*)> question)
{
    auto answer = std::make_shared<std::promise<R>>();
    std::future<R> future = answer->get_future();
    MainQueue::async([run, answer, fallback, question = std::move(question)] {
        QVMediaLoaderDelegate* delegate = run->delegate.load();
        answer->set_value(delegate ? question(delegate) : fallback);
    });
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (run->abandoned.load()) {
            return fallback;
        }
    }
    return future.get();
}

void collect(const QString& path, int depth, QList<Source>& sources)
{
    if (!DVDRootForPath(path).isEmpty()) {
        sources << Source{path, true};
        return;
    }
    const QFileInfo file(path);
    if (!file.isDir()) {
        sources << Source{path, false};
        return;
    }
    if (depth >= kMaxFolderDepth) {
        IM_Logger::share().logInfo("QVMediaLoader: %s is nested too deep and is skipped.",
                                   qUtf8Printable(LoggedValue::capped(path)));
        return;
    }
    const QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsLast);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() && entry.isDir()) {
            continue; // a link back up would never end
        }
        collect(entry.absoluteFilePath(), depth + 1, sources);
    }
    for (const QByteArray& name : undecodableNames(path)) {
        IM_Logger::share().logError("QVMediaLoader: a name in %s is not UTF-8 text: %s",
                                    qUtf8Printable(LoggedValue::capped(path)),
                                    qUtf8Printable(LoggedValue::escapedBytes(name)));
        sources << Source{dir.filePath(QString::fromUtf8(name)), false, true};
    }
}

QVariantMap failure(const QString& path, const QString& name, int32_t type, const QString& why)
{
    return {{kLoaderFailPathKey, path},
            {kLoaderFailNameKey, name.isEmpty() ? QFileInfo(path).fileName() : name},
            {kLoaderFailErrorTypeKey, type},
            {kLoaderFailErrorKey, why}};
}

void work(const std::shared_ptr<Run>& run, std::atomic<int32_t>* state)
{
    QVMediaLoader* loader = run->loader;
    QVLoadingInfo info;
    info.isDVD = run->isDVD;
    if (run->isDVD) {
        info.dvdPath = run->files.value(0);
    }
    QList<Source> sources;
    for (const QString& file : run->files) {
        if (run->isDVD) {
            sources << Source{file, true};
        } else {
            collect(file, 0, sources);
        }
    }
    info.allLoadFilesCount = int32_t(sources.size());
    // Per disc, the title sets loaded in this run (0: the whole disc), so that several files of
    // one title set, or a title set and its disc, give each title once.
    QHash<QString, QSet<int32_t>> discParts;
    post(run, [loader, info](QVMediaLoaderDelegate* d) { d->mediaLoaderDidStartLoad(loader, info); });

    // A file that gives no item: listed with its reason, and the delegate told.
    const auto fail = [&](const QString& path, int32_t errorType, const QString& why) {
        info.failedFiles << failure(path, info.currentName, errorType, why);
        post(run, [loader, path, loaded = info.loadedItems](QVMediaLoaderDelegate* d) {
            d->mediaLoaderIsLoadingFailedForFile(loader, path, loaded);
        });
        ++info.loadedFileCount;
    };
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        if (run->cancel.load()) {
            for (qsizetype j = i; j < sources.size(); ++j) {
                info.cancelItems << sources[j].path;
            }
            break;
        }
        info.currentFile = source.path;
        info.currentName.clear();
        const QString loadPath = ask<QString>(run, source.path, [=](QVMediaLoaderDelegate* d) {
            return d->mediaLoaderLoadPathForFile(loader, source.path, info);
        });
        if (loadPath.isEmpty()) {
            ++info.loadedFileCount;
            continue;
        }
        if (source.nameUnreadable) {
            // Never probed: the path is not the file's. Listed, so the user hears of it.
            fail(source.path, kLoaderErrorOther, kUnreadableName);
            continue;
        }
        info.currentName = ask<QString>(run, QString(), [=](QVMediaLoaderDelegate* d) {
            return d->mediaLoaderMediaNameForFile(loader, source.path, info);
        });
        post(run, [loader, info](QVMediaLoaderDelegate* d) { d->mediaLoaderDidStartLoadFile(loader, info); });

        QList<std::shared_ptr<IM_MediaItem>> items;
        QString why;
        int32_t errorType = kLoaderErrorOther;
        QString discRoot = DVDRootForPath(loadPath);
        if (discRoot.isEmpty() && source.isDisc) {
            discRoot = loadPath; // a device, or a disc run over a path that only libdvdread knows
        }
        // A title set's own file (VTS_nn_0.IFO, or a VOB mapped to it) stands for that title set
        // only; the disc's VIDEO_TS files and the disc itself for the whole disc.
        const int32_t titleSet = discRoot.isEmpty() || run->isDVD ? 0 : std::max(0, DVDTitleSetOfFile(loadPath));
        QSet<int32_t>* loadedParts = nullptr;
        if (!discRoot.isEmpty()) {
            loadedParts = &discParts[QDir::cleanPath(QFileInfo(discRoot).absoluteFilePath())];
            if (loadedParts->contains(0) || loadedParts->contains(titleSet)) {
                IM_Logger::share().logInfo("QVMediaLoader: the titles of %s are loaded already.",
                                           qUtf8Printable(source.path));
                ++info.loadedFileCount;
                continue;
            }
        }
        info.currentIsDisc = !discRoot.isEmpty() && titleSet == 0;
        if (!discRoot.isEmpty()) {
            post(run, [loader, info](QVMediaLoaderDelegate* d) { d->mediaLoaderDidStartAnalysisDVD(loader, info); });
            const auto disc = QVIFOFileInfo::create(discRoot, &why, &run->cancel);
            bool load = disc != nullptr;
            if (disc && disc->hasCSSProtect()) {
                load = ask<bool>(run, false, [=](QVMediaLoaderDelegate* d) {
                    return d->mediaLoaderShouldLoadFileHasCSSProtectWithLoadingInfo(loader, info);
                });
                if (!load) {
                    why = QStringLiteral("The disc is scrambled and was not loaded.");
                    errorType = kLoaderErrorSilent;
                }
            }
            if (load) {
                const bool all = ask<bool>(run, true, [=](QVMediaLoaderDelegate* d) {
                    return d->mediaLoaderShouldAnalysisWhenLoadDVD(loader);
                });
                // The titles this file stands for that are not loaded yet; without "all" only the
                // longest of them (the disc's main title for the whole disc).
                std::vector<std::shared_ptr<ProgramInfo>> titles;
                for (const auto& title : disc->programInfos()) {
                    const int32_t set = disc->titleSetOf(title->ID);
                    if (titleSet > 0 ? set == titleSet : !loadedParts->contains(set)) {
                        titles.push_back(title);
                    }
                }
                if (!all && !titles.empty()) {
                    const auto longest =
                        std::max_element(titles.begin(), titles.end(),
                                         [](const auto& a, const auto& b) { return a->mediaLength < b->mediaLength; });
                    titles = {*longest};
                }
                for (const auto& title : titles) {
                    items << IM_MediaItem::createDVDItemWithTitleInfo(title, disc);
                }
                const bool nothingNew = titles.empty() && !loadedParts->isEmpty();
                loadedParts->insert(titleSet);
                if (nothingNew) {
                    ++info.loadedFileCount; // its titles came with the files before it
                    continue;
                }
            }
        } else if (const auto file = QVMediaFileInfo::create(loadPath, run->fastLoadType, &why, &run->cancel)) {
            for (const auto& program : file->programInfos()) {
                auto item = std::make_shared<IM_MediaItem>(program, file);
                if (file->recordingTime().isValid()) {
                    item->setCreateAt(file->recordingTime());
                }
                items << item;
            }
        }
        if (run->cancel.load() && items.isEmpty()) {
            for (qsizetype j = i; j < sources.size(); ++j) {
                info.cancelItems << sources[j].path;
            }
            break;
        }
        if (items.isEmpty()) {
            fail(source.path, errorType, why);
            continue;
        }
        if (!info.currentName.isEmpty()) {
            for (const auto& item : items) {
                item->setDstTitle(items.size() == 1 ? info.currentName
                                                    : QStringLiteral("%1_Title%2")
                                                          .arg(info.currentName)
                                                          .arg(item->programInfo() ? item->programInfo()->ID : 0));
            }
        }
        const auto kept = ask<QList<std::shared_ptr<IM_MediaItem>>>(run, items, [=](QVMediaLoaderDelegate* d) {
            return d->mediaLoaderItemsShouldLoadFromItems(loader, items, info);
        });
        info.loadedItems << kept;
        ++info.loadedFileCount;
    }
    info.isCancel = run->cancel.load();
    info.currentName.clear();
    IM_Logger::share().logInfo("QVMediaLoader: run ended, %lld items, %lld failed, %lld left%s",
                               qlonglong(info.loadedItems.size()), qlonglong(info.failedFiles.size()),
                               qlonglong(info.cancelItems.size()), info.isCancel ? " (cancelled)" : "");
    MainQueue::async([run, state, loader, info] {
        // Idle before the end message, so its listener may start the next run.
        state->store(0);
        if (QVMediaLoaderDelegate* delegate = run->delegate.load()) {
            delegate->mediaLoaderDidEndLoad(loader, info);
        }
    });
}

} // namespace

struct QVMediaLoader::Impl {
    std::atomic<int32_t> state{0};
    std::shared_ptr<Run> run;
    std::thread thread;
};

QVMediaLoader::QVMediaLoader() : d(std::make_unique<Impl>()) {}

QVMediaLoader::~QVMediaLoader()
{
    if (d->run) {
        d->run->delegate = nullptr; // nobody listens any more
        d->run->abandoned = true;
        d->run->cancel = true;
    }
    if (d->thread.joinable()) {
        d->thread.join();
    }
}

QVMediaLoader& QVMediaLoader::defaultMediaLoader()
{
    static QVMediaLoader loader;
    return loader;
}

int32_t QVMediaLoader::mediaLoadState() const
{
    return d->state.load();
}

bool QVMediaLoader::loadFiles(const QStringList& files, int32_t fastLoadType, QVMediaLoaderDelegate* delegate)
{
    return startRun(files, fastLoadType, false, delegate);
}

bool QVMediaLoader::loadDVD(const QString& path, QVMediaLoaderDelegate* delegate)
{
    return startRun({path}, 0, true, delegate);
}

bool QVMediaLoader::startRun(const QStringList& files, int32_t fastLoadType, bool isDVD,
                             QVMediaLoaderDelegate* delegate)
{
    int32_t idle = 0;
    if (!d->state.compare_exchange_strong(idle, 1)) {
        IM_Logger::share().logError("QVMediaLoader: a load is still running; %lld files refused.",
                                    qlonglong(files.size()));
        return false;
    }
    if (d->thread.joinable()) {
        d->thread.join(); // the last run has posted its end and is leaving
    }
    auto run = std::make_shared<Run>();
    run->loader = this;
    run->delegate = delegate;
    run->files = files;
    run->fastLoadType = fastLoadType;
    run->isDVD = isDVD;
    d->run = run;
    d->thread = std::thread([run, state = &d->state] { work(run, state); });
    return true;
}

void QVMediaLoader::cancelLoads()
{
    if (d->run && d->state.load() == 1) {
        d->run->cancel = true;
    }
}

void QVMediaLoader::removeDelegate(QVMediaLoaderDelegate* delegate)
{
    if (d->run) {
        d->run->delegate.compare_exchange_strong(delegate, nullptr);
    }
}
