/*
 * Holds the description of one media file, with thirteen fields that are archived in a single
 * struct under one mutex and a display text kept beside them. The plain accessors go through read
 * and write, which lock for a single field; archiving and copying take the whole struct under one
 * lock, so their values belong together. The keyed constructor and encodeWithCoder mirror each
 * other key by key and must change together. The subtitle path is the one getter that looks at the
 * disk, and a copy stores its answer while an archive keeps the raw value.
 */
#include "DataModule/Download/Model/FileInfoItem.h"

#include "DataModule/Download/Model/ModelPaths.h"

#include "Basterra/BasterraHelpers.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedUnarchiver.h"

#include <QFileInfo>

namespace {

// These strings are the stored format: renaming one makes existing archives read as if that value
// were missing. They do not always match the field names; fileID is kept under "Identity" and time
// under "videoTime".
const QString kIdentityKey = QStringLiteral("Identity");
const QString kResolutionKey = QStringLiteral("resolution");
const QString kVideoWidthKey = QStringLiteral("videoWidth");
const QString kVideoHeightKey = QStringLiteral("videoHeight");
const QString kVideoBitrateKey = QStringLiteral("videoBitrate");
const QString kVideoTimeKey = QStringLiteral("videoTime");
const QString kVideoSizeKey = QStringLiteral("videoSize");
const QString kVideoFrameKey = QStringLiteral("videoFrame");
const QString kPageURLKey = QStringLiteral("strPageURL");
const QString kFilePathKey = QStringLiteral("strFilePath");
const QString kSubtitlePathKey = QStringLiteral("subtitlePath");
const QString kThumbnailPathKey = QStringLiteral("thumbnailPath");
const QString kIconFilePathKey = QStringLiteral("iconFilePath");

// The numbers are stored as number objects referenced from the record; numbers stored inline, as
// other archivers may write them, read as well.
QVariant numberObject(KeyedUnarchiver& coder, const QString& key)
{
    // An invalid result means no usable number object under this key, which sends decodeInteger
    // and decodeReal to the inline form. The type check matters because a string or other object
    // could otherwise be converted to a number without notice.
    const QVariant value = coder.decodeValueForKey(key);
    const int type = value.typeId();
    return (type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Bool) ? value : QVariant();
}

int64_t decodeInteger(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = numberObject(coder, key);
    if (!value.isValid()) {
        return coder.decodeInt64ForKey(key);
    }
    // A real number stored for an integer field is cut toward zero, so 719.9 gives 719. A Bool
    // takes the other branch and gives 0 or 1.
    return value.typeId() == QMetaType::Double ? int64_t(value.toDouble()) : int64_t(value.toLongLong());
}

double decodeReal(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = numberObject(coder, key);
    return value.isValid() ? value.toDouble() : coder.decodeDoubleForKey(key);
}

void encodeStringIfAny(KeyedArchiver& coder, const QString& value, const QString& key)
{
    // An empty string leaves no key at all, so in the archive a null and an empty path cannot be
    // told apart.
    if (!value.isEmpty()) {
        coder.encodeString(value, key);
    }
}

bool fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

FileInfoItem::FileInfoItem() = default;

FileInfoItem::FileInfoItem(KeyedUnarchiver& coder)
{
    // No lock is taken here, because no other thread can know the record while it is being
    // constructed. The 32-bit fields are narrowed from the 64-bit value that decodeInteger
    // returns.
    m_fields.fileID = int32_t(decodeInteger(coder, kIdentityKey));
    m_fields.resolution = int32_t(decodeInteger(coder, kResolutionKey));
    m_fields.videoWidth = int32_t(decodeInteger(coder, kVideoWidthKey));
    m_fields.videoHeight = int32_t(decodeInteger(coder, kVideoHeightKey));
    m_fields.videoBitrate = int32_t(decodeInteger(coder, kVideoBitrateKey));
    m_fields.time = decodeReal(coder, kVideoTimeKey);
    m_fields.videoSize = decodeInteger(coder, kVideoSizeKey);
    m_fields.videoFrame = decodeReal(coder, kVideoFrameKey);
    m_fields.pageURL = coder.decodeStringForKey(kPageURLKey);
    m_fields.filePath = coder.decodeStringForKey(kFilePathKey);
    m_fields.subtitlePath = coder.decodeStringForKey(kSubtitlePathKey);
    m_fields.thumbnailPath = coder.decodeStringForKey(kThumbnailPathKey);
    m_fields.iconFilePath = coder.decodeStringForKey(kIconFilePathKey);
}

FileInfoItem::~FileInfoItem() = default;

QString FileInfoItem::className() const
{
    return kClassName;
}

QStringList FileInfoItem::classHierarchy() const
{
    // Own class first, then the root, as keyed archives list a class chain.
    return {kClassName, QStringLiteral("NSObject")};
}

void FileInfoItem::encodeWithCoder(KeyedArchiver& coder) const
{
    ArchivedFields fields;
    {
        // The snapshot is taken under the lock and encoded after its release, so the archive never
        // mixes old and new fields and the archiver is not called with the mutex held.
        QMutexLocker lock(&m_mutex);
        fields = m_fields;
    }
    // The casts pass whole numbers as LongLong, the integer type that numberObject accepts on
    // reading.
    coder.encodeValue(qlonglong(fields.fileID), kIdentityKey);
    coder.encodeValue(qlonglong(fields.resolution), kResolutionKey);
    coder.encodeValue(qlonglong(fields.videoWidth), kVideoWidthKey);
    coder.encodeValue(qlonglong(fields.videoHeight), kVideoHeightKey);
    coder.encodeValue(qlonglong(fields.videoBitrate), kVideoBitrateKey);
    coder.encodeValue(fields.time, kVideoTimeKey);
    coder.encodeValue(qlonglong(fields.videoSize), kVideoSizeKey);
    coder.encodeValue(fields.videoFrame, kVideoFrameKey);
    // The subtitle path is written as stored, without the search on disk that subtitlePath()
    // makes.
    encodeStringIfAny(coder, fields.pageURL, kPageURLKey);
    encodeStringIfAny(coder, fields.filePath, kFilePathKey);
    encodeStringIfAny(coder, fields.subtitlePath, kSubtitlePathKey);
    encodeStringIfAny(coder, fields.thumbnailPath, kThumbnailPathKey);
    encodeStringIfAny(coder, fields.iconFilePath, kIconFilePathKey);
}

std::shared_ptr<FileInfoItem> FileInfoItem::copy() const
{
    auto item = std::make_shared<FileInfoItem>();
    // Only the archived fields travel, so strResolution is null in the new item.
    item->setArchivedFields(copiedFields(*this));
    return item;
}

FileInfoItem::ArchivedFields FileInfoItem::copiedFields(const FileInfoItem& other)
{
    ArchivedFields fields;
    {
        // The inner scope must end before subtitlePath() is called below: that getter locks the
        // same mutex, and a QMutex is not recursive, so holding it here would deadlock.
        QMutexLocker lock(&other.m_mutex);
        fields = other.m_fields;
    }
    // If the stored subtitle is gone but one lies beside the media file, the copy stores the path
    // that was found; if neither exists it stores null.
    fields.subtitlePath = other.subtitlePath();
    return fields;
}

void FileInfoItem::setArchivedFields(const ArchivedFields& fields)
{
    // Replaces the thirteen fields in one step, so a reader never sees half of them changed.
    // strResolution stays as it was.
    QMutexLocker lock(&m_mutex);
    m_fields = fields;
}

int32_t FileInfoItem::fileID() const
{
    return read(&ArchivedFields::fileID);
}

void FileInfoItem::setFileID(int32_t fileID)
{
    write(&ArchivedFields::fileID, fileID);
}

QString FileInfoItem::pageURL() const
{
    return read(&ArchivedFields::pageURL);
}

void FileInfoItem::setPageURL(const QString& pageURL)
{
    write(&ArchivedFields::pageURL, pageURL);
}

QString FileInfoItem::filePath() const
{
    return read(&ArchivedFields::filePath);
}

void FileInfoItem::setFilePath(const QString& filePath)
{
    write(&ArchivedFields::filePath, filePath);
}

QString FileInfoItem::subtitlePath() const
{
    // The lock is held only for each field read, not during the file checks, so a slow disk does
    // not block other threads. The answer is worked out anew on each call and not written back, so
    // it follows files that appear or vanish.
    const QString stored = read(&ArchivedFields::subtitlePath);
    if (fileExists(stored)) {
        return stored;
    }
    const QString media = filePath();
    if (media.isEmpty()) {
        return {};
    }
    // For "/v/clip.mp4" this gives "/v/clip.srt". A bare "clip.mp4" has an empty folder and gives
    // the relative "clip.srt".
    const QString besideMedia =
        ModelPaths::appendingPathComponent(ModelPaths::deletingLastPathComponent(media),
                                           ModelPaths::fileNameWithoutExtension(media) + QStringLiteral(".srt"));
    return fileExists(besideMedia) ? besideMedia : QString();
}

void FileInfoItem::setSubtitlePath(const QString& subtitlePath)
{
    write(&ArchivedFields::subtitlePath, subtitlePath);
}

QString FileInfoItem::thumbnailPath() const
{
    return read(&ArchivedFields::thumbnailPath);
}

void FileInfoItem::setThumbnailPath(const QString& thumbnailPath)
{
    write(&ArchivedFields::thumbnailPath, thumbnailPath);
}

QString FileInfoItem::iconFilePath() const
{
    return read(&ArchivedFields::iconFilePath);
}

void FileInfoItem::setIconFilePath(const QString& iconFilePath)
{
    write(&ArchivedFields::iconFilePath, iconFilePath);
}

QString FileInfoItem::strResolution() const
{
    // Locked by hand because this text lies outside ArchivedFields, which read and write are bound
    // to.
    QMutexLocker lock(&m_mutex);
    return m_strResolution;
}

void FileInfoItem::setStrResolution(const QString& strResolution)
{
    QMutexLocker lock(&m_mutex);
    m_strResolution = strResolution;
}

double FileInfoItem::time() const
{
    return read(&ArchivedFields::time);
}

void FileInfoItem::setTime(double seconds)
{
    write(&ArchivedFields::time, seconds);
}

int64_t FileInfoItem::videoSize() const
{
    return read(&ArchivedFields::videoSize);
}

void FileInfoItem::setVideoSize(int64_t bytes)
{
    write(&ArchivedFields::videoSize, bytes);
}

int32_t FileInfoItem::resolution() const
{
    return read(&ArchivedFields::resolution);
}

void FileInfoItem::setResolution(int32_t lines)
{
    write(&ArchivedFields::resolution, lines);
}

int32_t FileInfoItem::videoWidth() const
{
    return read(&ArchivedFields::videoWidth);
}

void FileInfoItem::setVideoWidth(int32_t pixels)
{
    write(&ArchivedFields::videoWidth, pixels);
}

int32_t FileInfoItem::videoHeight() const
{
    return read(&ArchivedFields::videoHeight);
}

void FileInfoItem::setVideoHeight(int32_t pixels)
{
    write(&ArchivedFields::videoHeight, pixels);
}

double FileInfoItem::videoFrame() const
{
    return read(&ArchivedFields::videoFrame);
}

void FileInfoItem::setVideoFrame(double framesPerSecond)
{
    write(&ArchivedFields::videoFrame, framesPerSecond);
}

int32_t FileInfoItem::videoBitrate() const
{
    return read(&ArchivedFields::videoBitrate);
}

void FileInfoItem::setVideoBitrate(int32_t bitrate)
{
    write(&ArchivedFields::videoBitrate, bitrate);
}

QString FileInfoItem::fileName() const
{
    // Worked out from the current path on each call: "/v/clip.part.mp4" gives "clip.part", since
    // only the last extension goes.
    return ModelPaths::fileNameWithoutExtension(filePath());
}

QString FileInfoItem::timeString() const
{
    // time() has released the lock before the formatter runs.
    return GetTimeString(time());
}
