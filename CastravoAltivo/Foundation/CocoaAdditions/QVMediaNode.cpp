/*
 * Fills a node from a device media object and works out where its local copy and thumbnail belong
 * on disk. keyFolder derives a folder per item from the serial number and an identifier;
 * generateUniquePath and generateThumbnailPath create folders under it and add a file name made
 * from the title; generateMediaNodePath stores the results. The media object, title, date and
 * serial number must therefore be set before paths are generated. The mutex is taken per field
 * access, so reading several fields gives no joint snapshot.
 */
#include "Foundation/CocoaAdditions/QVMediaNode.h"

#include "Foundation/Common/GolobFun.h"
#include "Foundation/GlobalDefine/AppPathConfiger.h"

#include "Devorin/IIOSPhoto.h"
#include "Devorin/IPhoto.h"
#include "Devorin/IVideo.h"

#include "Basterra/IM_Logger.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Counted in UTF-8 bytes, not characters: a name of 100 three-byte characters (300 bytes) is cut
// to 85 (255 bytes).
constexpr int kMaxFileNameBytes = 255;
// Room kept for an extension when a long title is cut.
constexpr int kMaxExtensionBytes = 32;
// 1 January 2001, 00:00 UTC: the reference date the key's seconds count from.
constexpr qint64 kReferenceDateSecsSinceEpoch = 978307200;
// The playing time estimated for media without a duration: 800 kbit/s.
constexpr double kEstimatedBitsPerSecond = 800000;

// The longest prefix of `text` whose UTF-8 form fits in `maxBytes`, cut between characters.
QString cutAtUtf8Bytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured and kept as one character; a lone surrogate counts as a
        // unit of its own, three bytes long.
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1)) : text.at(end).unicode();
        const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // With `maxBytes` 5 and two three-byte characters, the second would make 6, so the first
        // alone is kept.
        if (bytes + length > maxBytes) {
            break;
        }
        bytes += length;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

// One path component made from outside input: the file-name rules of `validFileName`, and no
// control characters (each becomes "_"); never "", "." or "..", at most `maxBytes` of UTF-8.
QString safeFileNameComponent(const QString& text, int maxBytes = kMaxFileNameBytes)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        // Covers the ASCII control range, DEL and the C1 controls from 0x80 to 0x9F.
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0);
        name.append(control ? QLatin1Char('_') : c);
    }
    // The cut comes after validFileName so that the byte limit holds for the name as that function
    // leaves it.
    name = cutAtUtf8Bytes(GolobFun::validFileName(name), maxBytes);
    // Checked after the cut, which can itself leave one of these names. ".." becomes "_..", an
    // ordinary file name instead of the parent folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        name = QStringLiteral("_") + name;
    }
    return name;
}

// "<title>.<extension>" as one safe name: a long title is cut so that the extension survives.
QString safeFileName(const QString& title, const QString& extension)
{
    const QString ext = safeFileNameComponent(extension, kMaxExtensionBytes);
    // The extra byte is the dot. For "mp4" this makes 4, leaving the title 251 of the 255 bytes;
    // the longest extension, 32 bytes, still leaves it 222.
    const int extBytes = int(ext.toUtf8().size()) + 1;
    return safeFileNameComponent(title, kMaxFileNameBytes - extBytes) + QLatin1Char('.') + ext;
}

// FNV-1a over the UTF-8 form: stable across runs, so a thumbnail saved once is found again.
int32_t stablePathHash(const QString& path)
{
    uint32_t hash = 2166136261u;
    for (const char byte : path.toUtf8()) {
        // The cast to an unsigned byte matters: where char is signed, a byte above 0x7F would be
        // sign-extended and change the upper 24 bits of the hash too.
        hash ^= uint8_t(byte);
        hash *= 16777619u;
    }
    // Read as signed, so the number in the folder name may carry a minus sign.
    return int32_t(hash);
}

bool isInside(const QString& path, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    // The added slash makes the match end at a component border: "/a/bc" is not inside "/a/b", and
    // neither is "/a/b" itself. cleanPath has already resolved "..", so "/a/b/../c" is compared as
    // "/a/c".
    return QDir::cleanPath(path).startsWith(cleanFolder + QLatin1Char('/'));
}

} // namespace

std::shared_ptr<QVMediaNode> QVMediaNode::createWithIMedia(const std::shared_ptr<IMedia>& media,
                                                           const QString& serialNumber)
{
    if (!media) {
        return nullptr;
    }
    auto node = std::make_shared<QVMediaNode>();
    node->setMediaID(media->Id());
    node->setMediaItem(media);
    node->setTitle(media->title());
    node->setDevicePath(media->path());
    if (const auto* video = dynamic_cast<const IVideo*>(media.get())) {
        node->setDuration(video->duration());
    }
    if (const auto* photo = dynamic_cast<const IIOSPhoto*>(media.get())) {
        node->setIsLivePhoto(photo->isLivePhoto());
    }
    node->setSize(media->filesize());
    node->setDateModify(media->modifiedTime());
    node->setSerialNumber(serialNumber);
    // Applies to any media still at 0, photos included. A size of 1,000,000 bytes gives 8,000,000
    // / 800,000 = 10 seconds; an empty file stays at 0.
    if (node->duration() == 0) {
        node->setDuration(double(node->size()) * 8 / kEstimatedBitsPerSecond);
    }
    // Comes last because the paths are built from the media object, title, device path, date and
    // serial number set above.
    node->generateMediaNodePath();
    return node;
}

QString QVMediaNode::defaultArtworkDirectory()
{
    return AppPathConfiger::defaultArtworkDirectory();
}

void QVMediaNode::generateMediaNodePath()
{
    // A path that is already set survives, so calling this again does not move an item. The
    // extension is what follows the last dot of the device path.
    if (localPath().isEmpty()) {
        setLocalPath(generateUniquePath(QFileInfo(devicePath()).suffix()));
    }
    if (artworkPath().isEmpty()) {
        const QString thumbnail = generateThumbnailPath();
        // Stored even when no thumbnail exists yet, so that the path tells where one is to go.
        setArtworkPath(thumbnail);
        if (!thumbnail.isEmpty() && QFileInfo(thumbnail).isFile()) {
            setArtworkImage(QImage(thumbnail));
        }
    }
}

QString QVMediaNode::keyFolder() const
{
    // This shared pointer keeps the media object alive while the raw pointers below are in use.
    const std::shared_ptr<IMedia> media = deviceMedia();
    if (!media) {
        return {};
    }
    QString key;
    if (const auto* photo = dynamic_cast<const IPhoto*>(media.get())) {
        key = photo->UID();
    } else {
        const QDateTime date = dateModify();
        // Midnight UTC on 2 January 2001 gives 86400, hence a key of the form "<hash>+86400"; an
        // invalid date counts as 0.
        const int32_t seconds = date.isValid() ? int32_t(date.toSecsSinceEpoch() - kReferenceDateSecsSinceEpoch) : 0;
        // Hashes the path reported by the media object, not the node's `devicePath`, so changing
        // the latter does not change the folder.
        key = QStringLiteral("%1+%2").arg(stablePathHash(media->path())).arg(seconds);
    }
    const QString root = defaultArtworkDirectory();
    if (root.isEmpty()) {
        return {};
    }
    // Serial number and key are cleaned separately, so a slash in either cannot add a folder
    // level.
    return root + QLatin1Char('/') + safeFileNameComponent(serialNumber()) + QStringLiteral("/Video/") +
           safeFileNameComponent(key);
}

QString QVMediaNode::generateUniquePath(const QString& extension) const
{
    const QString folder = keyFolder();
    if (folder.isEmpty()) {
        return {};
    }
    // Creating the folder is a side effect of this const method: asking for a path touches the
    // disk.
    if (!AppPaths::makePrivateFolder(folder)) {
        IM_Logger::share().logError("The media folder %s could not be made.", qUtf8Printable(folder));
        return {};
    }
    const QString path = folder + QLatin1Char('/') + safeFileName(title(), extension);
    // A last check on the assembled path; a null string tells the caller there is no usable path.
    return isInside(path, defaultArtworkDirectory()) ? path : QString();
}

QString QVMediaNode::generateThumbnailPath() const
{
    const QString key = keyFolder();
    if (key.isEmpty()) {
        return {};
    }
    // A folder of its own: a local copy is always "<title>.<extension>" and never named like it.
    const QString folder = key + QLatin1Char('/') + kThumbnailFolderName;
    if (!AppPaths::makePrivateFolder(folder)) {
        IM_Logger::share().logError("The thumbnail folder %s could not be made.", qUtf8Printable(folder));
        return {};
    }
    // The title is part of the name, so a node with a changed title looks for a different
    // thumbnail file.
    const QString path = folder + QLatin1Char('/') + safeFileName(title(), QStringLiteral("jpg"));
    return isInside(path, defaultArtworkDirectory()) ? path : QString();
}

void QVMediaNode::asyncTaskProgressChanged(IAsyncTask* task, int32_t progress)
{
    Q_UNUSED(task);
    setExportProgress(progress);
}

void QVMediaNode::asyncTaskFinished(IAsyncTask* task)
{
    Q_UNUSED(task);
    // Sets the end value itself, whatever progress was last reported.
    setExportProgress(100);
}

QString QVMediaNode::imageRepresentation() const
{
    // One copy serves both the check and the return, so a change from another thread in between
    // cannot return an unchecked path.
    const QString artwork = artworkPath();
    if (!artwork.isEmpty() && QFileInfo::exists(artwork)) {
        return artwork;
    }
    return AppPaths::resourcesDir() + QStringLiteral("/VideoIcon.jpg");
}

// Defines a getter and a setter that hold the lock for one whole copy. The getter returns by value
// because a reference would be used after the lock is released. QMutex is not recursive, so none
// of these may be called while `m_mutex` is held.
#define QVMEDIANODE_LOCKED_FIELD(Type, getter, setter, field)                                                          \
    Type QVMediaNode::getter() const                                                                                   \
    {                                                                                                                  \
        QMutexLocker lock(&m_mutex);                                                                                   \
        return field;                                                                                                  \
    }                                                                                                                  \
    void QVMediaNode::setter(const Type& value)                                                                        \
    {                                                                                                                  \
        QMutexLocker lock(&m_mutex);                                                                                   \
        field = value;                                                                                                 \
    }

QVMEDIANODE_LOCKED_FIELD(QString, title, setTitle, m_title)
QVMEDIANODE_LOCKED_FIELD(QDateTime, dateModify, setDateModify, m_dateModify)
QVMEDIANODE_LOCKED_FIELD(QString, devicePath, setDevicePath, m_devicePath)
QVMEDIANODE_LOCKED_FIELD(QString, localPath, setLocalPath, m_localPath)
QVMEDIANODE_LOCKED_FIELD(QString, artworkPath, setArtworkPath, m_artworkPath)
QVMEDIANODE_LOCKED_FIELD(std::any, mediaItem, setMediaItem, m_mediaItem)
QVMEDIANODE_LOCKED_FIELD(QImage, artworkImage, setArtworkImage, m_artworkImage)
QVMEDIANODE_LOCKED_FIELD(QString, serialNumber, setSerialNumber, m_serialNumber)

#undef QVMEDIANODE_LOCKED_FIELD

int64_t QVMediaNode::mediaID() const
{
    QMutexLocker lock(&m_mutex);
    return m_mediaID;
}

void QVMediaNode::setMediaID(int64_t id)
{
    QMutexLocker lock(&m_mutex);
    m_mediaID = id;
}

std::shared_ptr<IMedia> QVMediaNode::deviceMedia() const
{
    QMutexLocker lock(&m_mutex);
    // any_cast matches the stored type exactly: a shared_ptr to a class derived from IMedia would
    // not be found. The pointer form yields null for another type instead of throwing, which is
    // how other sources come out as null.
    if (const auto* media = std::any_cast<std::shared_ptr<IMedia>>(&m_mediaItem)) {
        return *media;
    }
    return nullptr;
}
