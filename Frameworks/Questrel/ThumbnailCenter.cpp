/*
 * Turns requests for a picture into JPEG files whose names are derived from the source and the
 * request, so the file name serves both as cache key and as key of the requests in flight. A
 * request either joins the waiters of a running job or queues a new one on the pool; the job finds
 * or makes the file and posts the answer to the main queue, which hands it to the waiters. The
 * jobs share the state block with the center and keep it alive. Shutdown raises the stop flag
 * first and then waits for the pool.
 */
#include "Questrel/ThumbnailCenter.h"

#include "Questrel/QVFrameGrabber.h"
#include "Questrel/ThumbnailTarget.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicFile.h"
#include "Platform/MainQueue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QThreadPool>
#include <QUuid>

#include <atomic>

namespace {

constexpr int kMaxDecodes = 4;
constexpr int kJpegQuality = 85;

struct Waiting {
    ThumbnailTarget* target;
    int64_t answerTime;
    int64_t program;
};

// The source's size and modification time are part of the hash, so an edited file gets a new name
// and its old thumbnail is not reused. Seconds are cut to whole ones and a negative time becomes
// "d": 90 s of program 2 gives "<20 hex digits>_90_2.jpg".
QString cacheKey(const QString& path, double seconds, int64_t program, QSize size)
{
    const QFileInfo file(path);
    // The arg calls apply to the last literal alone, so a "%1" inside a path stays as it is.
    const QByteArray identity = (file.absoluteFilePath() + QLatin1Char('\n') + QString::number(file.size()) +
                                 QLatin1Char('\n') + QString::number(file.lastModified().toMSecsSinceEpoch()) +
                                 QStringLiteral("\n%1x%2").arg(size.width()).arg(size.height()))
                                    .toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(20));
    const QString time = seconds < 0 ? QStringLiteral("d") : QString::number(qint64(seconds));
    return QStringLiteral("%1_%2_%3.jpg").arg(hash, time).arg(program);
}

// Writes the picture to `file` through a temporary name; false when anything fails.
bool writeJpeg(const QImage& image, const QString& file)
{
    // Encoding goes to memory first, so a picture that cannot be encoded never touches the cache
    // folder.
    QByteArray bytes;
    QBuffer out(&bytes);
    return out.open(QIODevice::WriteOnly) && image.save(&out, "JPEG", kJpegQuality) && AtomicFile::write(file, bytes);
}

// Runs on a pool thread for requests and on the caller's thread for picks, so it uses only its
// arguments and leaves the table of waiters alone. A failure answers an empty string and stores
// nothing; the next request for the picture tries again.
QString makeThumbnail(const QString& path, double seconds, int64_t program, QSize size, const QString& file,
                      const std::atomic<bool>* cancel)
{
    // The size is 0 for a missing file as well as an empty one, and both are made anew.
    if (QFileInfo(file).size() > 0) {
        return file;
    }
    QString why;
    const QImage picture = QVFrameGrabber::grab(path, seconds, int32_t(program > 0 ? program : -1), &why, cancel);
    if (picture.isNull()) {
        IM_Logger::share().logInfo("ThumbnailCenter: no thumbnail for %s: %s",
                                   qUtf8Printable(LoggedValue::capped(path)), qUtf8Printable(why));
        return {};
    }
    if (!writeJpeg(QVFrameGrabber::fitted(picture, size), file)) {
        IM_Logger::share().logError("ThumbnailCenter: %s cannot be written.",
                                    qUtf8Printable(LoggedValue::capped(file)));
        return {};
    }
    return file;
}

} // namespace

struct ThumbnailCenter::Impl {
    QThreadPool pool;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> decodes{0};
    // Requests in flight by file name, with whoever waits for them. GUI thread only.
    QHash<QString, QList<Waiting>> inFlight;
};

ThumbnailCenter::ThumbnailCenter() : d(std::make_shared<Impl>())
{
    d->pool.setMaxThreadCount(kMaxDecodes);
}

// The center holds its reference to the state until the pool is idle, so no worker drops the last
// one and destroys the pool from inside itself. Answers still queued keep the state alive and can
// read the flag.
ThumbnailCenter::~ThumbnailCenter()
{
    d->stopping = true;
    d->pool.waitForDone();
}

ThumbnailCenter& ThumbnailCenter::defaultThumbnailCenter()
{
    static ThumbnailCenter center;
    // The static initializer registers the routine once, however often the center is asked for.
    static const bool stopsWithTheApplication = [] {
        // A decode still running once the application is gone would load image plugins from a torn-down
        // library list; the static's own destructor comes too late for that.
        qAddPostRoutine([] {
            ThumbnailCenter& c = defaultThumbnailCenter();
            c.d->stopping = true;
            c.d->pool.waitForDone();
            // Their answers died with the event loop; a later application starts clean.
            c.d->inFlight.clear();
            // Lowered only after the pool is idle, so no running decode sees its cancel request
            // withdrawn.
            c.d->stopping = false;
        });
        return true;
    }();
    (void)stopsWithTheApplication;
    return center;
}

QString ThumbnailCenter::thumbnailFolder()
{
    const QString folder = AppPaths::cacheDir() + QStringLiteral("/thumbnails");
    AppPaths::makePrivateFolder(folder);
    return folder;
}

void ThumbnailCenter::thumbnailWithMediaPath(const QString& path, ThumbnailTarget* target, QSize picSize)
{
    request(path, target, -1.0, 0, -1, picSize);
}

void ThumbnailCenter::thumbnailWithMediaPathTargetLevel(const QString& path, ThumbnailTarget* target, int32_t,
                                                        int64_t time)
{
    // The position to decode and the time to answer travel separately: 90 gives 90.0 and 90, while
    // -5 gives -1.0 (the default picture) and is answered with 0.
    request(path, target, time < 0 ? -1.0 : double(time), time < 0 ? 0 : time, -1, kDefaultSize);
}

void ThumbnailCenter::thumbnailWithDVDPath(const QString& path, ThumbnailTarget* target, int64_t time,
                                           int64_t programID, int64_t)
{
    request(path, target, time < 0 ? -1.0 : double(time), time < 0 ? 0 : time, programID, kDefaultSize);
}

void ThumbnailCenter::request(const QString& path, ThumbnailTarget* target, double seconds, int64_t answerTime,
                              int64_t program, QSize size)
{
    if (!target) {
        return;
    }
    // Replaced before the key is built, so an empty size and the default size share one file and
    // one decode.
    if (size.isEmpty()) {
        size = kDefaultSize;
    }
    const QString file = thumbnailFolder() + QLatin1Char('/') + cacheKey(path, seconds, program, size);
    // A target that asks twice for the same picture is listed twice and gets two answers.
    auto found = d->inFlight.find(file);
    if (found != d->inFlight.end()) {
        found->append({target, answerTime, program}); // the decode in flight answers this one too
        return;
    }
    d->inFlight.insert(file, {{target, answerTime, program}});
    std::shared_ptr<Impl> impl = d;
    // Counts queued jobs, including those that then find the file in the cache; requests that join
    // a job and picks do not count.
    ++impl->decodes;
    impl->pool.start([impl, path, seconds, program, size, file] {
        const QString made = makeThumbnail(path, seconds, program, size, file, &impl->stopping);
        MainQueue::async([impl, path, file, made] {
            if (impl->stopping.load()) {
                return; // going away: the targets may be gone too
            }
            // Taken out of the table before any target is called: a target that asks for the same
            // picture from its callback starts a new job and does not change the list being
            // walked.
            const QList<Waiting> waiting = impl->inFlight.take(file);
            for (const Waiting& w : waiting) {
                w.target->onThumbnailEndForMedia(path, made, w.answerTime, w.program);
            }
        });
    });
}

// Bypasses the pool and the waiters but reads and fills the same cache file, so a later request
// for this picture at the default size finds it ready.
QString ThumbnailCenter::pickThumbnailWithMediaPath(const QString& path, int64_t time, int64_t programID)
{
    const double seconds = time < 0 ? -1.0 : double(time);
    const QString file = thumbnailFolder() + QLatin1Char('/') + cacheKey(path, seconds, programID, kDefaultSize);
    const QString made = makeThumbnail(path, seconds, programID, kDefaultSize, file, &d->stopping);
    if (made.isEmpty()) {
        return {};
    }
    // The caller may move the answer away: hand out a copy, never the cached file.
    const QString pick = thumbnailFolder() + QStringLiteral("/pick_") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    // QFile::copy does not overwrite an existing file, hence the fresh UUID in each name.
    return QFile::copy(made, pick) ? pick : QString();
}

int64_t ThumbnailCenter::decodesStarted() const
{
    return d->decodes.load();
}

// Entries stay even when their last waiter goes: the job still fills the cache, and a new request
// for the picture can join it.
void ThumbnailCenter::removeTarget(ThumbnailTarget* target)
{
    for (auto it = d->inFlight.begin(); it != d->inFlight.end(); ++it) {
        it->removeIf([target](const Waiting& w) { return w.target == target; });
    }
}
