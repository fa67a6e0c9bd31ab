/*
 * Translates between the codec's file info and the editable records, in both directions.
 * recordFor() picks the record class by file type, copies the fields, fills in a default media
 * type and saves the cover as a picture file. tagsFor() goes the other way: it turns the default
 * back into 0 and loads the picture the record names. Trouble with a picture is logged and stops
 * neither conversion.
 */
#include "Tagravel/TagravelTagMap.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Tagravel/AudioMediaMetaData.h"
#include "Tagravel/VideoMediaMetaData.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace TagravelTagMap {

namespace {

constexpr int32_t kAudioDefault = 1;
constexpr int32_t kVideoDefault = 25;
constexpr qint64 kMaxArtworkBytes = 32 << 20;

// Returns the path of the saved picture, or an empty one when there is no data or folder, or when
// the write fails or falls short. The counter is atomic and shared by the process, so parallel
// calls get different names, such as cover-0.jpg and cover-1.png.
QString saveArtwork(const QByteArray& data, const QString& folder)
{
    if (data.isEmpty() || folder.isEmpty()) {
        return {};
    }
    static QAtomicInt counter;
    const char* extension = data.startsWith("\x89PNG") ? "png" : "jpg";
    const QString path = QDir(folder).filePath(QStringLiteral("cover-%1.%2").arg(counter.fetchAndAddRelaxed(1)).arg(QLatin1String(extension)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        IM_Logger::share().logError("Tagravel: the picture could not be saved to %s",
                                    qUtf8Printable(LoggedValue::capped(path)));
        return {};
    }
    return path;
}

} // namespace

std::shared_ptr<MediaMetaData> recordFor(const TagwellFileInfo& info, const QString& artworkFolder)
{
    std::shared_ptr<MediaMetaData> record;
    const bool video = info.fileType == 2;
    if (video) {
        record = std::make_shared<VideoMediaMetaData>();
    } else {
        record = std::make_shared<AudioMediaMetaData>();
    }
    // The codec's field names are the records' property names; the record keeps those it has.
    QVariantMap values = info.tags.fields;
    // The file type follows from info.fileType and the picture from saveArtwork(); fields of these
    // names must not override them.
    values.remove(QStringLiteral("fileType"));
    values.remove(QStringLiteral("artworkPath"));
    record->setProperties(values);
    record->setFileType(video ? 2 : 1);
    // A missing kind and a stored 0 both become the default: 25 for video, 1 for audio.
    if (!info.tags.has(TagwellField::mediaType) || info.tags.number(TagwellField::mediaType) == 0) {
        record->setMediaType(video ? kVideoDefault : kAudioDefault);
    }
    const QString picture = saveArtwork(info.tags.artwork, artworkFolder);
    if (auto* v = dynamic_cast<VideoMediaMetaData*>(record.get())) {
        if (!picture.isEmpty()) {
            v->setBanner(picture);
        }
    } else if (auto* a = dynamic_cast<AudioMediaMetaData*>(record.get())) {
        if (!picture.isEmpty()) {
            a->setArtworkUrl(picture);
        }
        if (info.bitrate > 0) {
            a->setBitrate(info.bitrate);
        }
    }
    return record;
}

TagwellTags tagsFor(const MediaMetaData& record)
{
    TagwellTags tags;
    const QVariantMap values = record.properties();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!TagwellField::canonical(it.key()).isEmpty()) {
            tags.fields.insert(it.key(), it.value());
        }
    }
    if (tags.has(TagwellField::mediaType)) {
        const int32_t fallback = record.fileType() == 2 ? kVideoDefault : kAudioDefault;
        // The reverse of recordFor(): a video of kind 25 is passed on as 0, which reads back as
        // 25, while kind 1 on a video stays 1.
        if (tags.number(TagwellField::mediaType) == fallback) {
            tags.fields.insert(TagwellField::mediaType, 0);
        }
    }
    const QString artwork = record.artworkPath();
    if (artwork.isEmpty()) {
        return tags; // no picture named: the file's cover stays
    }
    const QString local = artwork.startsWith(QLatin1String("file:")) ? QUrl(artwork).toLocalFile() : artwork;
    const QFileInfo file(local);
    if (!file.isFile()) {
        IM_Logger::share().logInfo("Tagravel: the picture %s is no local file; the cover is kept", qUtf8Printable(artwork));
        return tags;
    }
    QFile picture(local);
    // The size is tested before reading, so an oversized picture is not loaded; exactly 32 MiB
    // still passes. replaceArtwork is set after this point, so a failure here leaves it unset.
    if (file.size() > kMaxArtworkBytes || !picture.open(QIODevice::ReadOnly)) {
        IM_Logger::share().logError("Tagravel: the picture %s cannot be read; the cover is kept", qUtf8Printable(local));
        return tags;
    }
    tags.artwork = picture.readAll();
    tags.replaceArtwork = true;
    return tags;
}

} // namespace TagravelTagMap
