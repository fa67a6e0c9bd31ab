// The Xiph comment table (FLAC, Ogg): the field names players read, pictures as FLAC picture
// blocks, everything else under the field's name (Xiph names ignore case).

#include "Tagwell/TagwellContainers.h"

#include <QImage>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

namespace TagwellContainers {

namespace {

using namespace TagLib;

// Both lookups below take the first matching row, so a row from propertyNames() wins over one
// added here for the same field or key. The list is built on the first call and shared afterwards.
const QList<std::pair<QString, const char*>>& names()
{
    static const QList<std::pair<QString, const char*>> table =
        propertyNames() + QList<std::pair<QString, const char*>>{
                              {TagwellField::grouping, "GROUPING"},
                              {TagwellField::titleSort, "TITLESORT"},
                              {TagwellField::artistSort, "ARTISTSORT"},
                              {TagwellField::albumSort, "ALBUMSORT"},
                              {TagwellField::albumArtistSort, "ALBUMARTISTSORT"},
                              {TagwellField::composerSort, "COMPOSERSORT"},
                              {TagwellField::trackNumber, "TRACKNUMBER"},
                              {TagwellField::trackCount, "TRACKTOTAL"},
                              {TagwellField::discNumber, "DISCNUMBER"},
                              {TagwellField::discCount, "DISCTOTAL"},
                              {TagwellField::rating, "RATING"},
                              {TagwellField::overview, "DESCRIPTION"},
                              {TagwellField::tvname, "SHOW"},
                          };
    return table;
}

// A field without a row is written under its own name in upper case, so it still gets a key.
String keyOf(const QString& field)
{
    for (const auto& [name, key] : names()) {
        if (name == field) {
            return key;
        }
    }
    return toTString(field.toUpper());
}

// Searches the same table by key and ignores case, so "tracktotal" and "TRACKTOTAL" give the same
// field. A key without a row is left to canonical(); readXiph drops a key other than DATE whose
// field comes back empty.
QString fieldOf(const QString& key)
{
    for (const auto& [name, xiph] : names()) {
        if (key.compare(QLatin1String(xiph), Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return TagwellField::canonical(key);
}

// The caller must hand the new picture on: writeXiph gives it to addPicture, which takes
// ownership. If QImage cannot decode the data, width, height and depth are written as 0 and the
// bytes are stored all the same.
FLAC::Picture* makePicture(const QByteArray& data)
{
    auto* picture = new FLAC::Picture();
    picture->setType(FLAC::Picture::FrontCover);
    picture->setMimeType(toTString(pictureMimeType(data)));
    const QImage image = QImage::fromData(data);
    picture->setWidth(image.width());
    picture->setHeight(image.height());
    picture->setColorDepth(image.depth());
    picture->setData(ByteVector(data.constData(), static_cast<unsigned int>(data.size())));
    return picture;
}

} // namespace

void readXiph(Ogg::XiphComment& comment, FLAC::File* flac, TagwellTags& tags)
{
    const Ogg::FieldListMap& map = comment.fieldListMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = toQString(it->first);
        const QString field = fieldOf(key);
        if (key.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0 && !it->second.isEmpty()) {
            tags.putDate(toQString(it->second.front()));
        } else if (field == TagwellField::trackNumber || field == TagwellField::discNumber) {
            // "n/m" is common in the number field itself.
            const QString count =
                field == TagwellField::trackNumber ? TagwellField::trackCount : TagwellField::discCount;
            // The total may have been read already from a key of its own. It is noted before
            // putPair and put back if no count is there afterwards, so a plain "3" does not cost a
            // known total of 12.
            const int known = tags.number(count);
            tags.putPair(field, count, toQString(it->second.front()));
            if (known > 0 && !tags.has(count)) {
                tags.fields.insert(count, known);
            }
        } else if (!field.isEmpty() && !it->second.isEmpty() && !tags.has(field)) {
            // The first key that supplies a field wins. A number that is zero or unreadable is not
            // stored, so the field stays absent.
            const QVariant value = TagwellField::typed(field, toQStringList(it->second));
            if (!TagwellField::isNumber(field) || value.toInt() > 0) {
                tags.fields.insert(field, value);
            }
        }
    }
    // A FLAC file keeps its pictures in blocks of the file; without one (flac is null) they come
    // from the comment.
    List<FLAC::Picture*> pictures = flac ? flac->pictureList() : comment.pictureList();
    for (FLAC::Picture* picture : pictures) {
        // The first picture serves as a stand-by until a front cover replaces it and ends the
        // loop: back cover, then front cover, gives the front cover.
        if (tags.artwork.isEmpty() || picture->type() == FLAC::Picture::FrontCover) {
            tags.artwork = QByteArray(picture->data().data(), static_cast<int>(picture->data().size()));
        }
        if (picture->type() == FLAC::Picture::FrontCover) {
            break;
        }
    }
}

void writeXiph(Ogg::XiphComment& comment, FLAC::File* flac, const TagwellTags& tags)
{
    for (auto it = tags.fields.cbegin(); it != tags.fields.cend(); ++it) {
        const QString& field = it.key();
        if (field == TagwellField::releaseDate || field == TagwellField::year) {
            continue;
        }
        const String key = keyOf(field);
        // Removing comes before the value is looked at, so an empty text, an empty list or a zero
        // number deletes the field from the file.
        comment.removeFields(key);
        if (TagwellField::isList(field)) {
            for (const QString& value : it.value().toStringList()) {
                if (!value.isEmpty()) {
                    // The false makes addField append. With its default of replacing, a list of
                    // three genres would end up as the last one.
                    comment.addField(key, toTString(value), false);
                }
            }
        } else if (TagwellField::isNumber(field)) {
            if (it.value().toInt() > 0) {
                comment.addField(key, toTString(QString::number(it.value().toInt())));
            }
        } else if (!it.value().toString().isEmpty()) {
            comment.addField(key, toTString(it.value().toString()));
        }
    }
    // No value leaves DATE as it is, an empty one removes it, and a text replaces it.
    if (const auto date = tags.dateToWrite()) {
        comment.removeFields("DATE");
        if (!date->isEmpty()) {
            comment.addField("DATE", toTString(*date));
        }
    }
    if (tags.replaceArtwork) {
        flac ? flac->removePictures() : comment.removeAllPictures();
        // An empty result leaves the file without pictures, as the old ones are already gone.
        const QByteArray picture = embeddablePicture(tags.artwork);
        if (!picture.isEmpty()) {
            flac ? flac->addPicture(makePicture(picture)) : comment.addPicture(makePicture(picture));
        }
    }
}

} // namespace TagwellContainers
