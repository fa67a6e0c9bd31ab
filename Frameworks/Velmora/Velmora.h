#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class IM_ConvertTaskManager;
class IM_ConvertTaskManagerDelegate;
class IM_MediaItem;

// The engine's entry points. Creation is thread-safe; the tasks and managers handed out are
// controlled on the GUI thread.
class Velmora {
public:
    // Names of the settings the engine reads itself at task start.
    static void setUserDefaultsConvertedAddFilesToiTunesKey(const QString& key);
    static void setUserDefaultsConvertedOpenChapterOfDvdKey(const QString& key);
    static void setUserDefaultsConvertedKeepMediaMetadataKey(const QString& key);
    static QString convertedAddFilesToiTunesKey();
    static QString convertedOpenChapterOfDvdKey();
    static QString convertedKeepMediaMetadataKey();
    // How those settings are read (the application passes its user defaults, so registered
    // defaults count). Without a reader every setting has its default.
    static void setSettingReader(std::function<QVariant(const QString&)> reader);
    static QVariant readSetting(const QString& key, const QVariant& fallback);

    static std::shared_ptr<IM_ConvertTaskManager>
    createConvertTaskManager(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate);
    // A task that is not started yet, keeping the item; null without an item or an output path.
    // With `useProcess` the task converts in a worker process of its own, so a crash while
    // reading hostile media fails that task only; without it, on a worker thread of this process.
    // The file-based factories below always use a worker process.
    static std::shared_ptr<IM_ConvertTask> createConvertTask(std::shared_ptr<IM_MediaItem> item,
                                                             const QString& outputFile,
                                                             std::weak_ptr<IM_ConvertTaskDelegate> delegate,
                                                             bool useProcess = true);
    // Probes `sourceFile` now; the task's item carries the full record. Null (with a logged
    // reason) when the file cannot be read as media.
    static std::shared_ptr<IM_ConvertTask> createConvertTaskWithFile(const QString& sourceFile,
                                                                     const QString& outputFile,
                                                                     std::weak_ptr<IM_ConvertTaskDelegate> delegate);
    // Video to MP4 (H.264, AAC) and audio to MP3, at the source's size and rates.
    static std::shared_ptr<IM_ConvertTask> createConvertTaskToMP4(const QString& sourceFile, const QString& outputFile,
                                                                  std::weak_ptr<IM_ConvertTaskDelegate> delegate);
    static std::shared_ptr<IM_ConvertTask> createConvertTaskToMP3(const QString& sourceFile, const QString& outputFile,
                                                                  std::weak_ptr<IM_ConvertTaskDelegate> delegate);
};
