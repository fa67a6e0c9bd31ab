#pragma once

#include "DataModule/Download/Model/FileInfoItem.h"

#include "Velmora/IM_ConvertTaskDelegate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class DownloadedItemListener;
class IM_ConvertTask;

// The state of the one conversion or transfer of a record.
enum DownloadedItemTaskStatus : uint64_t {
    DownloadedItemTaskStatusNone = 0,     // no task, or it was cancelled or stopped
    DownloadedItemTaskStatusWaiting = 1,  // attached or started, no progress yet
    DownloadedItemTaskStatusRunning = 2,  // reporting progress
    DownloadedItemTaskStatusFinished = 4, // finished successfully
    DownloadedItemTaskStatusFailed = 5,
};

// One element of the media lists (finished downloads, converted files, transfers): a file with
// when it was added, its playlist, a stored status and the state, progress and texts of the one
// conversion that may run on it. It is the delegate of that conversion task and tells its
// listeners of every change.
//
// Threads: every accessor may be called from any thread; the engine calls the task messages on
// its own threads, and the listeners are called on that same thread, outside the record's lock.
// Each listener is held for the length of its call; off the GUI thread those references are then
// handed to the GUI thread to be let go there, so a listener the list dropped meanwhile (a node
// and its row) always ends on the GUI thread.
// Records are shared through std::shared_ptr (the task only knows a record that is); the task is
// not owned (the queue that runs it owns it), nor are the listeners.
class DownloadedItem : public FileInfoItem,
                       public IM_ConvertTaskDelegate,
                       public std::enable_shared_from_this<DownloadedItem> {
public:
    inline static const QString kClassName = QStringLiteral("DownloadedItem");

    DownloadedItem();
    // From a keyed archive: no add date, no playlist, status 0, task status 0, no listener.
    explicit DownloadedItem(KeyedUnarchiver& coder);
    // The thirteen archived fields of `item`, its subtitle path through the fallback.
    explicit DownloadedItem(const FileInfoItem& item);
    ~DownloadedItem() override;

    // Makes archives of FileInfoItem and DownloadedItem records readable. Call once before
    // reading such an archive; calling again does nothing.
    static void registerKeyedClasses();

    QString className() const override;
    QStringList classHierarchy() const override;

    // Aliases.
    int32_t downloadID() const { return fileID(); }
    void setDownloadID(int32_t downloadID) { setFileID(downloadID); }
    QString webIconPath() const { return iconFilePath(); }
    void setWebIconPath(const QString& path) { setIconFilePath(path); }
    // The extension of filePath.
    QString fileSuffix() const;

    // When the item was added to its list; invalid when not known.
    QDateTime addDate() const;
    void setAddDate(const QDateTime& date);
    QString playlistName() const;
    void setPlaylistName(const QString& name);
    QString playlistUId() const;
    void setPlaylistUId(const QString& uid);
    // Position in the playlist: the sort key of a playlist group.
    int64_t playlistIndex() const;
    void setPlaylistIndex(int64_t index);
    QStringList videoPaths() const;
    void setVideoPaths(const QStringList& paths);
    // Progress of the running task, 0 to 100.
    int32_t percent() const;
    void setPercent(int32_t percent);
    // Status text of the running task (time remaining).
    QString taskStateStr() const;
    void setTaskStateStr(const QString& text);
    // Second status text; the row shows it when it has at least 2 characters.
    QString task2StateStr() const;
    void setTask2StateStr(const QString& text);
    uint64_t taskStatus() const; // DownloadedItemTaskStatus
    void setTaskStatus(uint64_t status);
    // Stored status: 0 plain, 1 a conversion was requested, 5 converted.
    int32_t status() const;
    void setStatus(int32_t status);
    bool isAddToItunes() const;
    void setIsAddToItunes(bool value);
    // The settings the running task was started with; cleared when it ends.
    QVariantMap convertParam() const;
    void setConvertParam(const QVariantMap& param);
    // Where the converted output is.
    QString covertedFilePath() const;
    void setCovertedFilePath(const QString& path);
    // Downloaded in download-then-convert mode: the conversion replaces the downloaded file.
    bool isDownAndConvertOneMode() const;
    void setIsDownAndConvertOneMode(bool value);

    // The task converting this record while it runs; null otherwise or once the queue dropped it.
    std::shared_ptr<IM_ConvertTask> converterItem() const;
    // Keeps the task without owning it, becomes its delegate (as a weak reference) and sets the
    // task status to 1.
    void setConverterItem(const std::shared_ptr<IM_ConvertTask>& task);

    // "40%".
    QString percentString() const;
    // The extension of filePath is one of the audio extensions of the "MediaType" resource.
    bool isAudioFile() const;

    // Moves the file to the Trash; deletes it when that fails. Nothing for an empty path or a
    // missing file.
    static void deleteFileToTrash(const QString& path);
    // `path` when nothing is there; else the first free "<base>(n).<ext>" in its folder, n from 1,
    // where a base already ending in "(digits)" loses that suffix first (clip(3) gives clip(1)).
    static QString getUnUsedLocalFileName(const QString& path);

    // Listeners are not owned: an expired one is skipped. Each is registered at most once and
    // called in registration order.
    void addDelegate(const std::shared_ptr<DownloadedItemListener>& listener);
    void removeDelegate(const DownloadedItemListener* listener);

    // After a successful conversion: in download-then-convert mode the output takes the
    // downloaded file's name and place (the download goes to the Trash only once the output is
    // there); the resolution and size follow the output; the store is updated; status 5.
    void finishConvertAfterDoSomething(IM_ConvertTask& task);
    // Writes the record to "Library.db": inserted when it has no identifier yet (an earlier insert
    // failed), else its row updated. False (logged by the store) when that fails.
    bool writeToStore();

    // IM_ConvertTaskDelegate
    void mediaConvertStartTask(IM_ConvertTask& task) override;
    void mediaConvertProgressTask(IM_ConvertTask& task) override;
    void mediaConvertWillPauseTask(IM_ConvertTask& task) override;
    void mediaConvertWillExportToiTunes(IM_ConvertTask& task) override;
    void mediaConvertEndTask(IM_ConvertTask& task) override;

protected:
    // Tell every live listener, over a copy of the list taken under the lock, on this thread.
    void notifyStateChanged();
    void notifyProgressChanged(int32_t percent);

private:
    struct State {
        QDateTime addDate;
        QString playlistName;
        QString playlistUId;
        int64_t playlistIndex = 0;
        QStringList videoPaths;
        int32_t percent = 0;
        int32_t previousPercent = 0;
        QString taskStateStr;
        QString task2StateStr;
        uint64_t taskStatus = DownloadedItemTaskStatusNone;
        int32_t status = 0;
        bool isAddToItunes = false;
        QVariantMap convertParam;
        QString covertedFilePath;
        std::weak_ptr<IM_ConvertTask> converterItem;
        bool isDownAndConvertOneMode = false;
        std::vector<std::weak_ptr<DownloadedItemListener>> listeners;
    };

    template <class T> T read(T State::*field) const
    {
        QMutexLocker lock(&m_mutex);
        return m_state.*field;
    }
    template <class T> void write(T State::*field, const T& value)
    {
        QMutexLocker lock(&m_mutex);
        m_state.*field = value;
    }

    using Listeners = std::vector<std::shared_ptr<DownloadedItemListener>>;
    Listeners liveListeners() const;
    // Lets go of the references made for a notification, on the GUI thread.
    static void releaseOnGuiThread(Listeners&& listeners);
    // Forgets the converted output of a failed or cancelled run; the file there is left alone.
    void forgetConvertedFile();
    // A requested conversion (status 1) that ended without success is no longer requested.
    void clearRequestedStatus();
    void detachFromTask(IM_ConvertTask* task);

    State m_state;
};
