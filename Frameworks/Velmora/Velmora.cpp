/*
 * Builds conversion tasks from a media item or a source file, and holds the names and the reader
 * of a few settings for the whole process. The file-based calls probe the source first and return
 * null if that fails; the MP4 and MP3 ones then attach an encoder record, and all of them end in
 * createConvertTask. The settings live in one mutex-guarded object, and readSetting turns a key
 * into a value through the reader stored there. Keys and reader have to be set before they are
 * read, otherwise the caller gets an empty key or its fallback.
 */
#include "Velmora/Velmora.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/VelmoraConvertTask.h"

#include <QMutex>
#include <QMutexLocker>

#include <functional>

namespace {

// One mutex guards all the fields, so code that touches any of them must hold it.
struct Settings {
    QMutex mutex;
    QString addToiTunesKey;
    QString openChapterKey;
    QString keepMetadataKey;
    std::function<QVariant(const QString&)> reader;
};

Settings& settings()
{
    // Built on first use, which C++ makes thread-safe, so callers need no set-up call and do not
    // depend on the order of static initialisation.
    static Settings shared;
    return shared;
}

// The member pointer picks which of the three key fields is written, so the public setters share
// one locked path.
void setKey(QString Settings::*field, const QString& key)
{
    QMutexLocker lock(&settings().mutex);
    settings().*field = key;
}

// Returns a copy made while the lock is held, so a later setKey() on another thread does not
// affect the caller's string.
QString key(QString Settings::*field)
{
    QMutexLocker lock(&settings().mutex);
    return settings().*field;
}

std::shared_ptr<IM_MediaItem> probedItem(const QString& sourceFile)
{
    QString error;
    const auto info = QVMediaFileInfo::create(sourceFile, 0, &error);
    // A file can open and still list no program; `error` may then be empty, which is why the log
    // line has a text of its own.
    if (!info || info->programInfos().empty()) {
        IM_Logger::share().logError("No conversion task for %s: %s", qUtf8Printable(sourceFile),
                                    qUtf8Printable(error.isEmpty() ? QStringLiteral("it has no program.") : error));
        return nullptr;
    }
    // Only the first program becomes the item; `info` goes with it, so the item is given the full
    // record as well.
    return std::make_shared<IM_MediaItem>(info->programInfos().front(), info);
}

} // namespace

void Velmora::setUserDefaultsConvertedAddFilesToiTunesKey(const QString& key)
{
    setKey(&Settings::addToiTunesKey, key);
}

void Velmora::setUserDefaultsConvertedOpenChapterOfDvdKey(const QString& key)
{
    setKey(&Settings::openChapterKey, key);
}

void Velmora::setUserDefaultsConvertedKeepMediaMetadataKey(const QString& key)
{
    setKey(&Settings::keepMetadataKey, key);
}

QString Velmora::convertedAddFilesToiTunesKey()
{
    return key(&Settings::addToiTunesKey);
}

QString Velmora::convertedOpenChapterOfDvdKey()
{
    return key(&Settings::openChapterKey);
}

QString Velmora::convertedKeepMediaMetadataKey()
{
    return key(&Settings::keepMetadataKey);
}

void Velmora::setSettingReader(std::function<QVariant(const QString&)> reader)
{
    QMutexLocker lock(&settings().mutex);
    settings().reader = std::move(reader);
}

QVariant Velmora::readSetting(const QString& key, const QVariant& fallback)
{
    // The reader is copied out and called without the lock. It is foreign code: if it called back
    // into a function here, it would deadlock on the mutex, which is not recursive.
    std::function<QVariant(const QString&)> reader;
    {
        QMutexLocker lock(&settings().mutex);
        reader = settings().reader;
    }
    // A key that was never set is empty, so its setting takes the fallback without the reader
    // being asked.
    if (key.isEmpty() || !reader) {
        return fallback;
    }
    const QVariant value = reader(key);
    // Only an invalid QVariant means "no value": a stored false or 0 is valid and is returned
    // instead of the fallback.
    return value.isValid() ? value : fallback;
}

std::shared_ptr<IM_ConvertTaskManager>
Velmora::createConvertTaskManager(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate)
{
    return IM_ConvertTaskManager::create(std::move(delegate));
}

std::shared_ptr<IM_ConvertTask> Velmora::createConvertTask(std::shared_ptr<IM_MediaItem> item,
                                                           const QString& outputFile,
                                                           std::weak_ptr<IM_ConvertTaskDelegate> delegate,
                                                           bool useProcess)
{
    // Refused before a task is built, so callers must check for null; the factories below pass
    // this result on unchanged.
    if (!item || outputFile.isEmpty()) {
        return nullptr;
    }
    auto task = std::make_shared<VelmoraConvertTask>(std::move(item), outputFile, useProcess);
    // Attached before the task is returned, so the delegate is in place by the time a caller can
    // start it.
    task->addDelegate(delegate);
    return task;
}

std::shared_ptr<IM_ConvertTask> Velmora::createConvertTaskWithFile(const QString& sourceFile, const QString& outputFile,
                                                                   std::weak_ptr<IM_ConvertTaskDelegate> delegate)
{
    auto item = probedItem(sourceFile);
    // `useProcess` is left at its default of true, so these tasks run in a worker process.
    return item ? createConvertTask(std::move(item), outputFile, std::move(delegate)) : nullptr;
}

namespace {

// A task for the probed file with an encoder record made by `fill`; null when the probe fails.
std::shared_ptr<IM_ConvertTask>
createWithRecord(const QString& sourceFile, const QString& outputFile, std::weak_ptr<IM_ConvertTaskDelegate> delegate,
                 const std::function<void(tagEncodeParamEx&, const IM_MediaItem&)>& fill)
{
    auto item = probedItem(sourceFile);
    if (!item) {
        return nullptr;
    }
    tagEncodeParamEx param;
    // Runs after the probe because `fill` may look at the item, and before setEncodeParam so that
    // the record is complete when handed over. Fields that `fill` leaves alone keep what
    // tagEncodeParamEx starts with.
    fill(param, *item);
    item->setEncodeParam(&param);
    return Velmora::createConvertTask(std::move(item), outputFile, std::move(delegate));
}

} // namespace

std::shared_ptr<IM_ConvertTask> Velmora::createConvertTaskToMP4(const QString& sourceFile, const QString& outputFile,
                                                                std::weak_ptr<IM_ConvertTaskDelegate> delegate)
{
    return createWithRecord(sourceFile, outputFile, std::move(delegate),
                            [](tagEncodeParamEx& param, const IM_MediaItem& item) {
                                param.containerFourCC = QVFourCC("MMP4");
                                param.video.fourCC = QVFourCC("H264");
                                // A FourCC takes four characters, so the three-letter name is
                                // padded with a space, which is part of the code.
                                param.audio.fourCC = QVFourCC("AAC ");
                                param.audio.bitRate = 160000;
                                // A source without video gets 1 here, so an audio-only file
                                // becomes an MP4 with video turned off.
                                param.VideoDisable = item.hasVideo() ? 0 : 1;
                            });
}

std::shared_ptr<IM_ConvertTask> Velmora::createConvertTaskToMP3(const QString& sourceFile, const QString& outputFile,
                                                                std::weak_ptr<IM_ConvertTaskDelegate> delegate)
{
    return createWithRecord(sourceFile, outputFile, std::move(delegate),
                            [](tagEncodeParamEx& param, const IM_MediaItem&) {
                                // The item is not consulted: video is turned off below even when
                                // the source has some, since the output is audio only.
                                param.containerFourCC = QVFourCC("MMP3");
                                param.audio.fourCC = QVFourCC("MP3 ");
                                param.audio.bitRate = 192000;
                                param.VideoDisable = 1;
                            });
}
