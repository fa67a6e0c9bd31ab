/*
 * Converts between TagLib's strings and Qt's, recognises and prepares cover pictures, and maps tag
 * fields to TagLib's generic property names. The string helpers go through UTF-8 in both
 * directions and serve the container tables as well as the generic reader and writer. Those two
 * share one name table, so a field read under a name is written back under the same one. Date and
 * track number stand outside the table because one property there fills more than one field.
 */
#include "Tagwell/TagwellContainers.h"

#include <QBuffer>
#include <QImage>

#include <taglib/tbytevector.h>
#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

namespace TagwellContainers {

QString toQString(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

TagLib::String toTString(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QStringList toQStringList(const TagLib::StringList& list)
{
    QStringList result;
    for (const TagLib::String& s : list) {
        result.append(toQString(s));
    }
    return result;
}

TagLib::StringList toTStringList(const QStringList& list)
{
    TagLib::StringList result;
    for (const QString& s : list) {
        result.append(toTString(s));
    }
    return result;
}

QString pictureMimeType(const QByteArray& data)
{
    if (data.startsWith("\xFF\xD8")) {
        return QStringLiteral("image/jpeg");
    }
    if (data.startsWith("\x89PNG")) {
        return QStringLiteral("image/png");
    }
    if (data.startsWith("BM")) {
        return QStringLiteral("image/bmp");
    }
    if (data.startsWith("GIF8")) {
        return QStringLiteral("image/gif");
    }
    return {};
}

QByteArray embeddablePicture(const QByteArray& data)
{
    // JPEG and PNG go back unchanged, so they lose no quality to a second encoding.
    const QString mime = pictureMimeType(data);
    if (mime == QLatin1String("image/jpeg") || mime == QLatin1String("image/png")) {
        return data;
    }
    const QImage image = QImage::fromData(data);
    // Unreadable data ends as an empty array, which the ID3v2 and Matroska writers take as having
    // no cover to add.
    if (image.isNull()) {
        return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

const QList<std::pair<QString, const char*>>& propertyNames()
{
    static const QList<std::pair<QString, const char*>> names{
        {TagwellField::title, "TITLE"},       {TagwellField::artist, "ARTIST"},
        {TagwellField::album, "ALBUM"},       {TagwellField::albumArtist, "ALBUMARTIST"},
        {TagwellField::genre, "GENRE"},       {TagwellField::comment, "COMMENT"},
        {TagwellField::composer, "COMPOSER"}, {TagwellField::copyright, "COPYRIGHT"},
    };
    return names;
}

void readProperties(TagLib::File& file, TagwellTags& tags)
{
    const TagLib::PropertyMap map = file.properties();
    for (const auto& [field, key] : propertyNames()) {
        // A property can hold several values; the first is the one kept.
        if (map.contains(key) && !map[key].isEmpty()) {
            tags.fields.insert(field, toQString(map[key].front()));
        }
    }
    if (map.contains("DATE") && !map["DATE"].isEmpty()) {
        tags.putDate(toQString(map["DATE"].front()));
    }
    if (map.contains("TRACKNUMBER") && !map["TRACKNUMBER"].isEmpty()) {
        tags.putPair(TagwellField::trackNumber, TagwellField::trackCount, toQString(map["TRACKNUMBER"].front()));
    }
}

void writeProperties(TagLib::File& file, const TagwellTags& tags)
{
    // setProperties takes the whole set, so the map starts from what the file holds. Starting from
    // an empty one would drop the properties that have no field here.
    TagLib::PropertyMap map = file.properties();
    for (const auto& [field, key] : propertyNames()) {
        // A field missing from the tags stays as it is in the file, while one present but empty is
        // erased.
        if (!tags.has(field)) {
            continue;
        }
        const QString value = tags.text(field);
        if (value.isEmpty()) {
            map.erase(key);
        } else {
            map.replace(key, TagLib::StringList(toTString(value)));
        }
    }
    if (const auto date = tags.dateToWrite()) {
        if (date->isEmpty()) {
            map.erase("DATE");
        } else {
            map.replace("DATE", TagLib::StringList(toTString(*date)));
        }
    }
    if (const auto track = tags.pairToWrite(TagwellField::trackNumber, TagwellField::trackCount)) {
        // A track number of zero or less means no track, and the property goes together with its
        // count.
        if (track->first <= 0) {
            map.erase("TRACKNUMBER");
        } else {
            map.replace("TRACKNUMBER", TagLib::StringList(toTString(TagwellTags::pairText(*track))));
        }
    }
    file.setProperties(map);
}

} // namespace TagwellContainers
