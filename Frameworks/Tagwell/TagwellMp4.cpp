// The MP4 table: the atoms players read, people in the iTunMOVI property list, the content
// rating in iTunEXTC, everything else in free-form atoms under the field's name.

#include "Tagwell/TagwellContainers.h"

#include <plist/plist.h>

#include <taglib/mp4coverart.h>
#include <taglib/mp4item.h>
#include <taglib/mp4tag.h>

#include <memory>

namespace TagwellContainers {

namespace {

using namespace TagLib;

// Each kind pairs one TagLib item accessor in readMp4 with one item constructor in writeMp4, so a
// new kind needs a case in both switches. An atom written with one item type must be read back
// with the same one.
enum class AtomKind { Text, UInt, Byte, Bool };

// `atom` is a plain pointer that is neither copied nor freed, so it has to point at a string
// literal or other storage that lasts as long as the table.
struct AtomEntry {
    QString field;
    const char* atom;
    AtomKind kind;
};

const QList<AtomEntry>& atoms()
{
    static const QList<AtomEntry> table{
        {TagwellField::title, "\251nam", AtomKind::Text},
        {TagwellField::artist, "\251ART", AtomKind::Text},
        {TagwellField::album, "\251alb", AtomKind::Text},
        {TagwellField::albumArtist, "aART", AtomKind::Text},
        {TagwellField::genre, "\251gen", AtomKind::Text},
        {TagwellField::comment, "\251cmt", AtomKind::Text},
        {TagwellField::composer, "\251wrt", AtomKind::Text},
        {TagwellField::copyright, "cprt", AtomKind::Text},
        {TagwellField::grouping, "\251grp", AtomKind::Text},
        {TagwellField::titleSort, "sonm", AtomKind::Text},
        {TagwellField::artistSort, "soar", AtomKind::Text},
        {TagwellField::albumSort, "soal", AtomKind::Text},
        {TagwellField::albumArtistSort, "soaa", AtomKind::Text},
        {TagwellField::composerSort, "soco", AtomKind::Text},
        {TagwellField::tvname, "tvsh", AtomKind::Text},
        {TagwellField::episodeID, "tven", AtomKind::Text},
        {TagwellField::overview, "desc", AtomKind::Text},
        {TagwellField::podcastIdentifier, "egid", AtomKind::Text},
        {TagwellField::feedURL, "purl", AtomKind::Text},
        {TagwellField::iTunesAccount, "apID", AtomKind::Text},
        {TagwellField::purchasedDate, "purd", AtomKind::Text},
        {TagwellField::season, "tvsn", AtomKind::UInt},
        {TagwellField::episode, "tves", AtomKind::UInt},
        {TagwellField::mediaType, "stik", AtomKind::Byte},
        {TagwellField::hdVideo, "hdvd", AtomKind::Bool},
    };
    return table;
}

// The people and rating atoms below begin with this same prefix, so a loop over prefixed keys
// meets them too and has to tell them apart.
const char* const kFreeForm = "----:com.apple.iTunes:";
const char* const kPeopleAtom = "----:com.apple.iTunes:iTunMOVI";
const char* const kRatingAtom = "----:com.apple.iTunes:iTunEXTC";

// People fields and their keys in the iTunMOVI property list (arrays of {"name": ...}).
const QList<std::pair<QString, const char*>>& peopleKeys()
{
    // Property list keys are case-sensitive: the key is "screenwriters" although the field is
    // "screenWriters".
    static const QList<std::pair<QString, const char*>> keys{{TagwellField::actors, "cast"},
                                                             {TagwellField::directors, "directors"},
                                                             {TagwellField::screenWriters, "screenwriters"},
                                                             {TagwellField::producers, "producers"}};
    return keys;
}

// Freeing a root node frees its whole tree. Only roots go into a Plist; nodes fetched from inside
// one are borrowed and must not be freed.
struct PlistDeleter {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// The result is a dictionary whatever comes in: empty text, XML that does not parse and a root of
// another type each give a new empty one. Callers can therefore look up and set keys without
// checking.
Plist parsePeople(const QString& xml)
{
    const QByteArray bytes = xml.toUtf8();
    plist_t root = nullptr;
    if (!bytes.isEmpty()) {
        plist_from_xml(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    }
    if (root && plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        root = nullptr;
    }
    return Plist(root ? root : plist_new_dict());
}

// Takes a borrowed node and keeps the order of the entries. Null or a node that is not an array
// gives an empty list, and an entry without a string under "name" is skipped, not returned as an
// empty name.
QStringList namesIn(plist_t array)
{
    QStringList names;
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) {
        return names;
    }
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
        plist_t name = plist_dict_get_item(plist_array_get_item(array, i), "name");
        if (name && plist_get_node_type(name) == PLIST_STRING) {
            char* value = nullptr;
            // The library hands back its own allocated copy of the string, which has to be freed
            // once the QString is made.
            plist_get_string_val(name, &value);
            names.append(QString::fromUtf8(value));
            free(value);
        }
    }
    return names;
}

// Accepts what fits an unsigned 32-bit decimal: "12" passes, while "", "1-2", "-1" and
// "4294967296" do not. "05" passes as well, so it is stored as 5 and reads back as "5".
bool isNumberText(const QString& text)
{
    bool ok = false;
    text.toUInt(&ok);
    return ok;
}

String freeFormKey(const QString& field)
{
    return String(kFreeForm) + toTString(field);
}

// Empty text means removal, so callers can pass a cleared field straight through. Other text
// becomes a list of one string, replacing all the strings the atom held.
void setText(MP4::Tag& tag, const String& atom, const QString& value)
{
    value.isEmpty() ? tag.removeItem(atom) : tag.setItem(atom, MP4::Item(StringList(toTString(value))));
}

// No pair leaves the atom alone, and a number of 0 removes it even with a count, so (0, 12) is not
// stored. The atom is written whole: with only trackNumber 3 present the pair is (3, 0), which
// replaces the count the file had. To keep a count, supply both fields.
void writePair(MP4::Tag& tag, const char* atom, const std::optional<std::pair<int, int>>& pair)
{
    if (!pair) {
        return;
    }
    pair->first > 0 ? tag.setItem(atom, MP4::Item(pair->first, pair->second)) : tag.removeItem(atom);
}

// Merges into the property list already in the file instead of building a new one, so keys outside
// peopleKeys and people fields absent from `tags` survive. With none of the four fields present
// the atom is not even parsed.
void writePeople(MP4::Tag& tag, const TagwellTags& tags)
{
    bool any = false;
    for (const auto& [field, key] : peopleKeys()) {
        any = any || tags.has(field);
    }
    if (!any) {
        return;
    }
    const QString existing = tag.contains(kPeopleAtom) && !tag.item(kPeopleAtom).toStringList().isEmpty()
                                 ? toQString(tag.item(kPeopleAtom).toStringList().front())
                                 : QString();
    Plist root = parsePeople(existing);
    for (const auto& [field, key] : peopleKeys()) {
        if (!tags.has(field)) {
            continue;
        }
        // Removing the key before looking at the names is what makes a present but empty list
        // delete it. With `actors` empty and `directors` absent, "cast" goes and "directors"
        // stays.
        plist_dict_remove_item(root.get(), key);
        const QStringList names = tags.list(field);
        if (names.isEmpty()) {
            continue;
        }
        plist_t array = plist_new_array();
        for (const QString& name : names) {
            plist_t entry = plist_new_dict();
            // Setting or appending a node passes its ownership to the parent, so `entry` and
            // `array` are freed with `root` and need no cleanup here.
            plist_dict_set_item(entry, "name", plist_new_string(name.toUtf8().constData()));
            plist_array_append_item(array, entry);
        }
        plist_dict_set_item(root.get(), key, array);
    }
    // When the last key is gone the atom goes too, so no empty property list is left in the file.
    if (plist_dict_get_size(root.get()) == 0) {
        tag.removeItem(kPeopleAtom);
        return;
    }
    char* xml = nullptr;
    uint32_t length = 0;
    // The XML buffer belongs to the library. Its text is copied into a QString before the matching
    // free call releases it.
    plist_to_xml(root.get(), &xml, &length);
    setText(tag, kPeopleAtom, QString::fromUtf8(xml, static_cast<int>(length)));
    plist_to_xml_free(xml);
}

} // namespace

// Order matters: the dedicated atoms are read first and the free-form ones last, because a general
// free-form value is taken only for a field still unset. A season of "1-2" has no "tvsn" atom, so
// its text comes from the free-form pass.
void readMp4(const MP4::Tag& tag, TagwellTags& tags)
{
    for (const AtomEntry& entry : atoms()) {
        if (!tag.contains(entry.atom)) {
            continue;
        }
        const MP4::Item item = tag.item(entry.atom);
        switch (entry.kind) {
        case AtomKind::Text:
            if (!item.toStringList().isEmpty()) {
                tags.fields.insert(entry.field, toQString(item.toStringList().front()));
            }
            break;
        case AtomKind::UInt:
            // typed() treats season and episode as text, so a stored 3 becomes the string "3", the
            // same type the free-form fallback gives.
            tags.fields.insert(entry.field, TagwellField::typed(entry.field, {QString::number(item.toUInt())}));
            break;
        case AtomKind::Byte:
            tags.fields.insert(entry.field, static_cast<int>(item.toByte()));
            break;
        case AtomKind::Bool:
            tags.fields.insert(entry.field, item.toBool() ? 1 : 0);
            break;
        }
    }
    if (tag.contains("\251day") && !tag.item("\251day").toStringList().isEmpty()) {
        tags.putDate(toQString(tag.item("\251day").toStringList().front()));
    }
    if (tag.contains("trkn")) {
        const MP4::Item::IntPair pair = tag.item("trkn").toIntPair();
        tags.putPair(TagwellField::trackNumber, TagwellField::trackCount, pair.first, pair.second);
    }
    if (tag.contains("disk")) {
        const MP4::Item::IntPair pair = tag.item("disk").toIntPair();
        tags.putPair(TagwellField::discNumber, TagwellField::discCount, pair.first, pair.second);
    }
    if (tag.contains("covr") && !tag.item("covr").toCoverArtList().isEmpty()) {
        // Only the first cover is kept. The QByteArray constructor copies the bytes, which it
        // must, since `data` ends with this block.
        const ByteVector data = tag.item("covr").toCoverArtList().front().data();
        tags.artwork = QByteArray(data.data(), static_cast<int>(data.size()));
    }
    const MP4::ItemMap& items = tag.itemMap();
    for (auto it = items.begin(); it != items.end(); ++it) {
        const QString key = toQString(it->first);
        if (!key.startsWith(QLatin1String(kFreeForm)) || it->second.toStringList().isEmpty()) {
            continue;
        }
        const QString value = toQString(it->second.toStringList().front());
        // These two atoms carry the free-form prefix but hold a property list and a rating string
        // under names that are not field names, so they are handled before the general mapping.
        if (key == QLatin1String(kPeopleAtom)) {
            Plist root = parsePeople(value);
            for (const auto& [field, plistKey] : peopleKeys()) {
                if (plist_t array = plist_dict_get_item(root.get(), plistKey)) {
                    tags.fields.insert(field, namesIn(array));
                }
            }
        } else if (key == QLatin1String(kRatingAtom)) {
            tags.fields.insert(TagwellField::contentRating, value);
        } else {
            // Strips the prefix and matches the rest without case: "----:com.apple.iTunes:TAGLINE"
            // gives tagLine. Unknown names give an empty field and are dropped. The has() test
            // lets a dedicated atom win over a free-form duplicate.
            const QString field = TagwellField::canonical(key.mid(static_cast<int>(strlen(kFreeForm))));
            if (!field.isEmpty() && !tags.has(field)) {
                tags.fields.insert(field, TagwellField::typed(field, toQStringList(it->second.toStringList())));
            }
        }
    }
}

// Changes only the items in `tag`; nothing here saves the file. Fields that map to one atom are
// written in the loop, while those that share an atom with others wait until after it.
void writeMp4(MP4::Tag& tag, const TagwellTags& tags)
{
    for (auto it = tags.fields.cbegin(); it != tags.fields.cend(); ++it) {
        const QString& field = it.key();
        const auto entry = std::find_if(atoms().cbegin(), atoms().cend(),
                                        [&](const AtomEntry& e) { return e.field == field; });
        if (entry != atoms().cend()) {
            const QString text = it.value().toString();
            switch (entry->kind) {
            case AtomKind::Text:
                setText(tag, entry->atom, text);
                break;
            case AtomKind::UInt:
                // A season or episode that is no number keeps its text in a free-form atom.
                tag.removeItem(freeFormKey(field));
                // Only one of the two atoms is left afterwards. "5" sets the numeric atom with the
                // free-form one already removed; "1-2" removes the numeric atom and stores the
                // text. Otherwise readMp4 would prefer a stale number over the newer text.
                if (text.isEmpty() || !isNumberText(text)) {
                    tag.removeItem(entry->atom);
                    setText(tag, freeFormKey(field), text);
                } else {
                    tag.setItem(entry->atom, MP4::Item(text.toUInt()));
                }
                break;
            case AtomKind::Byte:
                // The cast selects TagLib's byte constructor; a plain int would make an item of a
                // different type.
                text.isEmpty() ? tag.removeItem(entry->atom)
                               : tag.setItem(entry->atom, MP4::Item(static_cast<unsigned char>(it.value().toInt())));
                break;
            case AtomKind::Bool:
                // The atom is a flag: any definition above standard is stored as set.
                text.isEmpty() ? tag.removeItem(entry->atom) : tag.setItem(entry->atom, MP4::Item(it.value().toInt() != 0));
                break;
            }
            continue;
        }
        // Without this skip these fields would fall through to the last line and also be stored as
        // free-form atoms.
        if (field == TagwellField::releaseDate || field == TagwellField::year || field == TagwellField::trackNumber ||
            field == TagwellField::trackCount || field == TagwellField::discNumber ||
            field == TagwellField::discCount || TagwellField::isList(field)) {
            continue; // below
        }
        if (field == TagwellField::contentRating) {
            setText(tag, kRatingAtom, it.value().toString());
            continue;
        }
        // Reached by fields with no atom of their own, such as tagLine. A name outside
        // TagwellField is written too, but readMp4 will not return it, because canonical() does
        // not know it.
        setText(tag, freeFormKey(field), it.value().toString());
    }
    // A missing value leaves the stored date alone, while an empty string reaches setText and
    // removes it.
    if (const auto date = tags.dateToWrite()) {
        setText(tag, "\251day", *date);
    }
    writePair(tag, "trkn", tags.pairToWrite(TagwellField::trackNumber, TagwellField::trackCount));
    writePair(tag, "disk", tags.pairToWrite(TagwellField::discNumber, TagwellField::discCount));
    writePeople(tag, tags);
    if (tags.replaceArtwork) {
        const QByteArray picture = embeddablePicture(tags.artwork);
        if (picture.isEmpty()) {
            tag.removeItem("covr");
        } else {
            // Whatever is not reported as PNG is labelled JPEG. The new list holds this one
            // picture, so it replaces every cover the file had.
            const auto format = pictureMimeType(picture) == QLatin1String("image/png") ? MP4::CoverArt::PNG
                                                                                      : MP4::CoverArt::JPEG;
            MP4::CoverArtList covers;
            covers.append(MP4::CoverArt(format, ByteVector(picture.constData(), static_cast<unsigned int>(picture.size()))));
            tag.setItem("covr", MP4::Item(covers));
        }
    }
}

} // namespace TagwellContainers
