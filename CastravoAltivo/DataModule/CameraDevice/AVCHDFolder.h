#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class AVCHDFolder;

// Receiver of a folder's clip search, called on the GUI thread. Not owned; it must outlive the
// search (the camera device manager lives as long as the application).
class AVCHDFolderDelegate {
public:
    virtual ~AVCHDFolderDelegate() = default;
    virtual void searchLoadDiveceVideo(const std::shared_ptr<AVCHDFolder>& folder) = 0;
};

// A folder the user chose (an AVCHD folder copied from a camcorder) and the clips found in it.
class AVCHDFolder : public std::enable_shared_from_this<AVCHDFolder> {
public:
    // Null for an empty path.
    static std::shared_ptr<AVCHDFolder> create(const QString& folder);

    QString folderName() const;
    QString serialNumber() const { return m_folder; }
    QString AVCHDFolderPath() const { return m_folder; }
    QStringList videoPathArr() const;

    // The roots searched for `folder`, in order, each once.
    static QStringList searchRoots(const QString& folder);

    // Searches on a worker; at least one clip sends searchLoadDiveceVideo on the GUI thread.
    void searchAVCHDVideoforDelegate(AVCHDFolderDelegate* delegate);
    // The same search on the calling thread, without a message.
    QStringList searchNow();

private:
    explicit AVCHDFolder(const QString& folder) : m_folder(folder) {}

    const QString m_folder;
    mutable QMutex m_mutex;
    QStringList m_videoPathArr;
};
