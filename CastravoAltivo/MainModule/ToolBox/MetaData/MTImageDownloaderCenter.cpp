/*
 * Downloads pictures through two thread pools and reports back on the main queue. A request goes
 * to the single admission thread, which checks the address, lists it as queued and waits for a
 * free slot; a pool thread then fetches it, saves the bytes, records the file under its address
 * and frees the slot. The queued list and the address-to-file map have a lock each, while the
 * counts are atomic.
 */
#include "MainModule/ToolBox/MetaData/MTImageDownloaderCenter.h"

#include "MainModule/ToolBox/MetaData/MTImageDownloaderDelegate.h"
#include "Platform/AppPaths.h"
#include "Platform/MainQueue.h"
#include "Tagravel/TagravelHttpGet.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

namespace {

// The listener hears only while it lives, and only the messages it implements.
void tell(const QPointer<QObject>& listener, std::function<void(MTImageDownloaderDelegate&)> message)
{
    // The listener is looked up when the message runs, not when it is posted. A listener destroyed
    // in between reads as null, the cast then gives null too, and the message is dropped.
    MainQueue::async([listener, message = std::move(message)] {
        if (auto* delegate = dynamic_cast<MTImageDownloaderDelegate*>(listener.data())) {
            message(*delegate);
        }
    });
}

} // namespace

MTImageDownloaderCenter& MTImageDownloaderCenter::shareInstance()
{
    // Never destroyed: downloads may still run while the process ends.
    static MTImageDownloaderCenter* const center = [] {
        // Without a base folder the folder stays empty: saving then fails, but downloads still
        // deliver their bytes to the listener.
        const QString base = AppPaths::privateRuntimeDir();
        const QString folder =
            base.isEmpty() ? QString()
                           : QStringLiteral("%1/VuzuvurivAviduza/Process%2").arg(base).arg(QCoreApplication::applicationPid());
        return new MTImageDownloaderCenter(std::max(1, QThread::idealThreadCount()), folder);
    }();
    return *center;
}

MTImageDownloaderCenter::MTImageDownloaderCenter(int slotCount, QString folder)
    : m_slots(std::max(1, slotCount)), m_folder(std::move(folder)), m_slotsFree(m_slots)
{
    m_addQueue.setMaxThreadCount(1);
    m_downloadQueue.setMaxThreadCount(m_slots);
}

MTImageDownloaderCenter::~MTImageDownloaderCenter()
{
    // The order matters: admission tasks start the downloads, so the download pool can only be
    // waited for once no admission is left. Running downloads free the slots that waiting
    // admissions need.
    m_addQueue.waitForDone();
    m_downloadQueue.waitForDone();
}

bool MTImageDownloaderCenter::isLocalFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool MTImageDownloaderCenter::isFetchableAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString MTImageDownloaderCenter::suffixForAddress(int32_t count, const QString& address)
{
    const QString extension = QFileInfo(QUrl(address).path()).suffix();
    // The extension becomes part of a file name, so only short ASCII letters and digits pass. For
    // count 3, a path ending in cover.png gives 3.png, while one ending in cover.jpeg2000 has 8
    // characters and gives 3.jpg.
    bool plain = !extension.isEmpty() && extension.size() <= 5;
    for (const QChar c : extension) {
        plain = plain && c.unicode() < 128 && c.isLetterOrNumber();
    }
    return QStringLiteral("%1.%2").arg(count).arg(plain ? extension : QStringLiteral("jpg"));
}

void MTImageDownloaderCenter::addToImageDownloadQueue(const QString& address, QObject* listener)
{
    if (address.trimmed().isEmpty()) {
        return;
    }
    const QPointer<QObject> guarded(listener);
    m_addQueue.start([this, address, guarded] {
        if (!isFetchableAddress(QUrl(address, QUrl::StrictMode))) {
            IM_Logger::share().logError("MTImageDownloaderCenter: not an http or https address, not fetched: %s",
                                        qUtf8Printable(address));
            tell(guarded, [address](MTImageDownloaderDelegate& d) { d.imageDownloaderDidFailedDownloadImage(address); });
            return;
        }
        {
            // Listed before the wait for a slot, so an address held up behind busy downloads
            // already shows as queued.
            QMutexLocker locked(&m_listLock);
            m_queued.append(address);
        }
        // Blocks the admission thread, not the caller; later requests wait behind this one, which
        // keeps their order.
        m_slotsFree.acquire();
        m_downloadQueue.start([this, address, guarded] { download(address, guarded); });
    });
}

void MTImageDownloaderCenter::download(const QString& address, const QPointer<QObject>& listener)
{
    IM_Logger& log = IM_Logger::share();
    const int32_t sent = ++m_sendCount;
    tell(listener, [address](MTImageDownloaderDelegate& d) { d.imageDownloaderDidStartDownloadImage(address); });
    {
        QMutexLocker locked(&m_listLock);
        // Removes a single entry, so a second request for the same address stays listed until its
        // own download starts.
        m_queued.removeOne(address);
    }
    log.logInfo("send imageDownloadCount:%d--%s", sent, qUtf8Printable(address));

    // No cached copy: the picture behind an address may have changed.
    const TagravelHttpGet::Result answer = TagravelHttpGet::get(
        address, {QByteArrayLiteral("Cache-Control: no-cache"), QByteArrayLiteral("Pragma: no-cache")},
        kTimeoutSeconds, kMaxPictureBytes);
    const int32_t received = ++m_receiveCount;
    // Only status 200 counts as a picture; any other status fails even though the transfer itself
    // worked.
    if (!answer.transferred || answer.status != 200) {
        log.logError("recv Failed imageDownloadCount:%d--%s (%s)", received, qUtf8Printable(address),
                     answer.transferred ? qUtf8Printable(QStringLiteral("status %1").arg(answer.status))
                                        : qUtf8Printable(answer.error));
        // Each way out of this method must release the slot taken at admission, or the centre
        // would run fewer downloads from then on.
        m_slotsFree.release();
        tell(listener, [address](MTImageDownloaderDelegate& d) { d.imageDownloaderDidFailedDownloadImage(address); });
        return;
    }
    const QString path = saveThumbnailToFile(answer.body, suffixForAddress(received, address));
    // The file is recorded before the success message is posted, so a listener can already look it
    // up. When saving fails the message still goes out, as it carries the bytes themselves.
    if (!path.isEmpty()) {
        QMutexLocker locked(&m_mapLock);
        m_imageLocalDictionnary.insert(address, path);
        log.logInfo("_imageLocalDictionnary setObject:%s for key %s", qUtf8Printable(path), qUtf8Printable(address));
    }
    m_slotsFree.release();
    const QByteArray body = answer.body;
    tell(listener, [body, address](MTImageDownloaderDelegate& d) {
        d.imageDownloaderDidSuccessDownloadImageData(body, address);
    });
    log.logInfo("recv success imageDownloadCount:%d--%s--ImageView:%p", received, qUtf8Printable(address),
                static_cast<const void*>(listener.data()));
}

void MTImageDownloaderCenter::cancelImageDownloadPath(const QString& address)
{
    QMutexLocker locked(&m_listLock);
    m_queued.removeAll(address);
}

QStringList MTImageDownloaderCenter::queuedAddresses() const
{
    QMutexLocker locked(&m_listLock);
    return m_queued;
}

QString MTImageDownloaderCenter::getImageSavePathByDownloadPath(const QString& address) const
{
    QMutexLocker locked(&m_mapLock);
    return m_imageLocalDictionnary.value(address);
}

QString MTImageDownloaderCenter::getTempImagePath() const
{
    if (m_folder.isEmpty() || !AppPaths::makePrivateFolder(m_folder)) {
        return {};
    }
    return m_folder;
}

QString MTImageDownloaderCenter::newFileName(const QString& suffix) const
{
    // Seconds, a random number from 0 to 9998, then the suffix, such as 1700000000-42-3.png. The
    // suffix is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("%1-%2-%3")
        .arg(QDateTime::currentSecsSinceEpoch())
        .arg(QRandomGenerator::global()->bounded(9999))
        .arg(suffix);
}

QString MTImageDownloaderCenter::saveThumbnailToFile(const QByteArray& data, const QString& suffix)
{
    if (data.isEmpty()) {
        return {};
    }
    const QString folder = getTempImagePath();
    if (folder.isEmpty()) {
        IM_Logger::share().logError("MTImageDownloaderCenter: the picture folder cannot be made; nothing saved");
        return {};
    }
    const QString path = QDir(folder).filePath(newFileName(suffix));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial picture under this path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        IM_Logger::share().logError("MTImageDownloaderCenter: the picture could not be written to %s: %s",
                                    qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return {};
    }
    return path;
}

QString MTImageDownloaderCenter::generateImageSavePathWithTIFFType()
{
    // Both counts rise together, so their difference still tells how many downloads await an
    // answer. Only the path is made here; the caller writes the file.
    ++m_sendCount;
    const int32_t count = ++m_receiveCount;
    const QString folder = getTempImagePath();
    if (folder.isEmpty()) {
        return {};
    }
    return QDir(folder).filePath(newFileName(QStringLiteral("%1.TIFF").arg(count)));
}
