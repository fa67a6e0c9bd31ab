/*
 * Lets engine tests watch a dispatcher and run it against files, folders and scripted tools under
 * the test home. The dispatcher helper fills in missing preferences, creates the engine object and
 * makes the recorder its delegate. Callbacks then append to one event list in the order they
 * arrive, while tasks are also kept in separate lists for tests to poll. The recorder must outlive
 * the dispatcher, which is handed its plain address.
 */
#include "DrayfenTestSupport.h"

#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/DrayfenPaths.h"

#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

// A null task counts the name across all tasks: with didAdded recorded for A and B the result is
// 2, and for A alone it is 1.
int EngineRecorder::count(const QString& name, const QVMediaDownloadTask* task) const
{
    int n = 0;
    for (const Event& event : events) {
        if (event.name == name && (task == nullptr || event.task == task)) {
            ++n;
        }
    }
    return n;
}

// Here a null task picks the events recorded without one, such as askPlaylist. With didAdded,
// downloading, didFinished the result is didAdded, didFinished.
QStringList EngineRecorder::names(const QVMediaDownloadTask* task) const
{
    QStringList list;
    for (const Event& event : events) {
        if (event.task == task && event.name != QLatin1String("downloading") &&
            event.name != QLatin1String("sniffing")) {
            list.append(event.name);
        }
    }
    return list;
}

// Also true when nothing was recorded. The flag was taken when each event arrived, so this can be
// called from another thread's point of view later.
bool EngineRecorder::allOnGuiThread() const
{
    for (const Event& event : events) {
        if (!event.onGuiThread) {
            return false;
        }
    }
    return true;
}

void EngineRecorder::record(const char* name, QVMediaDownloadTask* task, const QString& text, int64_t number)
{
    // The status is read now because the task moves on; -1 marks an event without a task. The
    // thread test needs a living QCoreApplication.
    events.append({QString::fromLatin1(name), task, task != nullptr ? int(task->downloadStatus()) : -1, text, number,
                   QThread::currentThread() == QCoreApplication::instance()->thread()});
}

bool EngineRecorder::isPlaylistCouldAnalyst(const QString& url, const QVariantMap& params)
{
    (void)params;
    record("askPlaylist", nullptr, url);
    return allowPlaylists;
}

void EngineRecorder::mediaDownloadTaskDidAdded(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    // Recorded before observing starts, so didAdded stands ahead of whatever the observer reports.
    record("didAdded", task.get());
    added.append(task);
    if (observeAdded) {
        task->addObserver(this);
    }
}

void EngineRecorder::mediaDownloadTasksDidAdd(const QList<std::shared_ptr<QVMediaDownloadTask>>& tasks)
{
    // A batch leaves one event with its size as the number: three tasks give a single tasksDidAdd
    // with 3, but three entries in the added list.
    record("tasksDidAdd", nullptr, {}, tasks.size());
    for (const auto& task : tasks) {
        added.append(task);
        if (observeAdded) {
            task->addObserver(this);
        }
    }
}

void EngineRecorder::mediaDownloadTaskDidLoad(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    record("didLoad", task.get());
    loaded.append(task);
    // Loaded tasks are observed whatever observeAdded says.
    task->addObserver(this);
}

void EngineRecorder::mediaDownloadTaskWillbeRemoved(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    record("willBeRemoved", task.get());
    // The shared pointer keeps the task alive for checks after its removal.
    removed.append(task);
    task->removeObserver(this);
}

void EngineRecorder::mediaDownloadTaskDidFinished(const std::shared_ptr<QVMediaDownloadTask>& task)
{
    record("didFinished", task.get());
    finished.append(task);
}

namespace DrayfenTest {

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The same seed gives the same bytes, so a test can rebuild its expected data.
    QRandomGenerator generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        data[i] = char(generator.generate() & 0xff);
    }
    return data;
}

QString folder(const QString& name)
{
    const QString path = TestHome::path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    // Owner-only access is set on each call, also for a folder that already existed.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString fakeTool(const QString& body, const QString& recordFile)
{
    // Numbers the scripts tool1, tool2 and so on, so tools made in one process don't overwrite
    // each other.
    static int counter = 0;
    const QString path = folder(QStringLiteral("tools")) + QStringLiteral("/tool%1").arg(++counter);
    QByteArray script = "#!/bin/bash\n";
    if (!recordFile.isEmpty()) {
        // Runs ahead of the body, so arguments are recorded, one per line, even if the body exits
        // early. The path stands in single quotes and must not contain one.
        script += "printf '%s\\n' \"$@\" >> '" + recordFile.toUtf8() + "'\n";
    }
    // Gives the body the last argument as url. The space before -1 matters: without it bash reads
    // a default value instead of an offset.
    script += "url=\"${@: -1}\"\n";
    script += body.toUtf8() + '\n';
    TestHome::writeFile(path, script);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

std::shared_ptr<QVMediaDownloadTaskDispatcher> dispatcher(EngineRecorder& recorder, QVariantMap preferences)
{
    using namespace DrayfenConstants;
    // Only a missing key gets a default; an empty value set by the test stays.
    if (!preferences.contains(kPrefDirectory)) {
        preferences[kPrefDirectory] = folder(QStringLiteral("Downloads"));
    }
    if (!preferences.contains(kPrefNimbrel)) {
        preferences[kPrefNimbrel] = QStringLiteral("/usr/bin/yt-dlp");
    }
    if (!preferences.contains(kPrefFFmpeg)) {
        preferences[kPrefFFmpeg] = QStringLiteral("/usr/bin/ffmpeg");
    }
    auto result = Drayfen().createMediaDownloadTaskDispatcherWithPreference(preferences);
    result->setDelegate(&recorder);
    return result;
}

QString databasePath()
{
    // The path is the same on each call, which lets a second dispatcher open what the first one
    // stored.
    return folder(QStringLiteral("store")) + QStringLiteral("/Library.db");
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, just like one without content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString coreLogText(const QVMediaDownloadTask& task)
{
    return QString::fromUtf8(readFile(DrayfenPaths::coreLogPath(task.logFileID())));
}

bool hasPartialFolder(const QString& path)
{
    // Names that start with a dot are hidden on Unix, so the listing has to ask for hidden
    // entries.
    return !QDir(path).entryList({QStringLiteral(".drayfen-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

int probeStreams(const QString& path)
{
    return MediaFixtures::probeStreams(path);
}

} // namespace DrayfenTest
