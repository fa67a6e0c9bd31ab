#pragma once

#include "Platform/KeyedCodable.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class KeyedArchiver;
class KeyedUnarchiver;

// The plain description of one media file on disk: where it is, where it came from, its
// duration, size and picture properties. Every accessor may be called from any thread; the
// record guards its fields with one lock of its own.
//
// Keyed form (also of DownloadedItem, which adds no keys): the numbers "Identity", "resolution",
// "videoWidth", "videoHeight", "videoBitrate", "videoTime", "videoSize", "videoFrame" always, as
// number objects; the strings "strPageURL", "strFilePath", "subtitlePath", "thumbnailPath",
// "iconFilePath" only when not empty. `strResolution` is not archived.
class FileInfoItem : public KeyedCodable {
public:
    inline static const QString kClassName = QStringLiteral("FileInfoItem");

    // All numbers 0, all strings null.
    FileInfoItem();
    explicit FileInfoItem(KeyedUnarchiver& coder);
    ~FileInfoItem() override;
    FileInfoItem(const FileInfoItem&) = delete;
    FileInfoItem& operator=(const FileInfoItem&) = delete;

    QString className() const override;
    QStringList classHierarchy() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // A new FileInfoItem (of this base class also for a subclass) with the thirteen archived
    // fields; its subtitle path is what subtitlePath() answers here.
    std::shared_ptr<FileInfoItem> copy() const;

    int32_t fileID() const;
    void setFileID(int32_t fileID);
    QString pageURL() const;
    void setPageURL(const QString& pageURL);
    QString filePath() const;
    void setFilePath(const QString& filePath);
    // The stored path when a file exists there; else "<folder of filePath>/<fileName>.srt" when
    // that exists; else null.
    QString subtitlePath() const;
    void setSubtitlePath(const QString& subtitlePath);
    QString thumbnailPath() const;
    void setThumbnailPath(const QString& thumbnailPath);
    QString iconFilePath() const;
    void setIconFilePath(const QString& iconFilePath);
    // Display text of the resolution, set by the converted list.
    QString strResolution() const;
    void setStrResolution(const QString& strResolution);
    double time() const; // seconds
    void setTime(double seconds);
    int64_t videoSize() const; // bytes
    void setVideoSize(int64_t bytes);
    // Vertical resolution in lines; 0 when unknown.
    int32_t resolution() const;
    void setResolution(int32_t lines);
    int32_t videoWidth() const;
    void setVideoWidth(int32_t pixels);
    int32_t videoHeight() const;
    void setVideoHeight(int32_t pixels);
    double videoFrame() const; // frames per second
    void setVideoFrame(double framesPerSecond);
    int32_t videoBitrate() const;
    void setVideoBitrate(int32_t bitrate);

    // The last component of filePath without its extension.
    QString fileName() const;
    // The duration as the outside time formatter writes it.
    QString timeString() const;

protected:
    // The thirteen archived fields; the subtitle path as stored, without the fallback.
    struct ArchivedFields {
        int32_t fileID = 0;
        QString pageURL;
        QString filePath;
        QString subtitlePath;
        QString thumbnailPath;
        QString iconFilePath;
        double time = 0;
        int64_t videoSize = 0;
        int32_t resolution = 0;
        int32_t videoWidth = 0;
        int32_t videoHeight = 0;
        double videoFrame = 0;
        int32_t videoBitrate = 0;
    };

    // The fields of `other` with its subtitle path through the fallback.
    static ArchivedFields copiedFields(const FileInfoItem& other);
    void setArchivedFields(const ArchivedFields& fields);

    // Guards every field of the record, the subclasses' included. Held briefly; never held while
    // calling out.
    mutable QMutex m_mutex;

private:
    template <class T> T read(T ArchivedFields::*field) const
    {
        QMutexLocker lock(&m_mutex);
        return m_fields.*field;
    }
    template <class T> void write(T ArchivedFields::*field, const T& value)
    {
        QMutexLocker lock(&m_mutex);
        m_fields.*field = value;
    }

    ArchivedFields m_fields;
    QString m_strResolution;
};
