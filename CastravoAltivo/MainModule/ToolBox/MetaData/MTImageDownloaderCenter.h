#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>

class QUrl;

// Fetches artwork pictures in the background and keeps them as files in a private folder of the
// process, so a picture fetched once is shown again from its file. Requests are admitted one
// after the other in the order they came; at most `slotCount` downloads run at once, each holding a
// slot from admission until its answer has been handled. Only http and https addresses are
// fetched (tags read from a file may carry any address). Callbacks reach the listener on the GUI
// thread, and only while it lives.
//
// Thread-safe: every method may be called from any thread.
class MTImageDownloaderCenter {
public:
    static constexpr long kTimeoutSeconds = 60;
    static constexpr qint64 kMaxPictureBytes = 32 << 20;

    // The application's centre: one slot per processor, its folder
    // "<private runtime folder>/VuzuvurivAviduza/Process<pid>". Lives for the whole process.
    static MTImageDownloaderCenter& shareInstance();

    // `folder` is made (mode 0700) when a picture is first saved.
    MTImageDownloaderCenter(int slotCount, QString folder);
    // Waits for the admitted downloads to end.
    ~MTImageDownloaderCenter();
    MTImageDownloaderCenter(const MTImageDownloaderCenter&) = delete;
    MTImageDownloaderCenter& operator=(const MTImageDownloaderCenter&) = delete;

    static bool isLocalFile(const QString& path);
    // Whether the address is one the centre fetches: an http or https address with a host.
    static bool isFetchableAddress(const QUrl& url);
    // The file-name suffix of the `count`th answer for `address`: "<count>.<extension>" when the
    // address's path ends in an extension of 1 to 5 letters or digits, else "<count>.jpg".
    static QString suffixForAddress(int32_t count, const QString& address);

    // Queues one download and returns at once. A blank address is dropped without a callback; one
    // that is no http or https address fails without a request. `listener` (a QObject that may
    // implement MTImageDownloaderDelegate) is not owned.
    void addToImageDownloadQueue(const QString& address, QObject* listener);
    // Forgets a queued address; a download already admitted still runs and reports.
    void cancelImageDownloadPath(const QString& address);
    // Admitted and not yet started.
    QStringList queuedAddresses() const;

    // The saved file of an earlier download of `address`, or empty.
    QString getImageSavePathByDownloadPath(const QString& address) const;
    // The folder, made when missing; empty when it cannot be made.
    QString getTempImagePath() const;
    // Writes `data` to a new file of the folder; empty for empty data or when the folder or the
    // write fails.
    QString saveThumbnailToFile(const QByteArray& data, const QString& suffix);
    // A new path with the "TIFF" suffix (raises both counts), or empty without a folder.
    QString generateImageSavePathWithTIFFType();

    int32_t sendCount() const { return m_sendCount.load(); }
    int32_t receiveCount() const { return m_receiveCount.load(); }
    int slotCount() const { return m_slots; }

private:
    void download(const QString& address, const QPointer<QObject>& listener);
    QString newFileName(const QString& suffix) const;

    const int m_slots;
    const QString m_folder;
    QSemaphore m_slotsFree;
    QThreadPool m_addQueue;      // one thread: admission in order
    QThreadPool m_downloadQueue; // at most m_slots threads
    mutable QMutex m_listLock;
    QStringList m_queued;
    mutable QMutex m_mapLock;
    QHash<QString, QString> m_imageLocalDictionnary;
    std::atomic<int32_t> m_sendCount{0};
    std::atomic<int32_t> m_receiveCount{0};
};
