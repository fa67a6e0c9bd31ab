// The ID3v2.4 table: text frames players read, COMM, APIC for the cover, POPM for the rating,
// everything else in TXXX frames under the field's name.

#include "Tagwell/TagwellContainers.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>

namespace TagwellContainers {

namespace {

using namespace TagLib;

// Fields that have a text frame of their own. Reader and writer both use this table, so a new
// entry takes effect in both; a field neither listed here nor handled by name in writeId3v2 goes
// to a TXXX frame.
const QList<std::pair<QString, const char*>>& frames()
{
    static const QList<std::pair<QString, const char*>> table{
        {TagwellField::title, "TIT2"},          {TagwellField::artist, "TPE1"},
        {TagwellField::album, "TALB"},          {TagwellField::albumArtist, "TPE2"},
        {TagwellField::genre, "TCON"},          {TagwellField::composer, "TCOM"},
        {TagwellField::copyright, "TCOP"},      {TagwellField::grouping, "TIT1"},
        {TagwellField::titleSort, "TSOT"},      {TagwellField::artistSort, "TSOP"},
        {TagwellField::albumSort, "TSOA"},      {TagwellField::albumArtistSort, "TSO2"},
        {TagwellField::composerSort, "TSOC"},
    };
    return table;
}

// Stars 0 to 5 and the popularimeter byte of each, the scale players share.
constexpr int kPopularimeter[] = {0, 1, 64, 128, 196, 255};

// Rounds a popularimeter byte to the nearest step of the scale, with the limits halfway between
// neighbours. The limits come out at 226 for five stars, 162 for four, 96 for three, 33 for two
// and 1 for one, so 200 gives four stars. Zero stays unrated.
int starsOf(int popularimeter)
{
    if (popularimeter <= 0) {
        return 0;
    }
    for (int stars = 5; stars > 0; --stars) {
        if (popularimeter >= (kPopularimeter[stars] + kPopularimeter[stars - 1] + 1) / 2) {
            return stars;
        }
    }
    return 1;
}

void setTextFrame(ID3v2::Tag& tag, const char* id, const QString& value)
{
    // Frames under the same id are all removed first, so the new value does not end up beside an
    // old one; an empty value stops there and thereby deletes the field.
    tag.removeFrames(id);
    if (value.isEmpty()) {
        return;
    }
    auto* frame = new ID3v2::TextIdentificationFrame(ByteVector(id), String::UTF8);
    frame->setText(toTString(value));
    // The tag takes ownership of the frame and deletes it later, so it must not be deleted here.
    tag.addFrame(frame);
}

void setUserText(ID3v2::Tag& tag, const QString& description, const QStringList& values)
{
    if (auto* old = ID3v2::UserTextIdentificationFrame::find(&tag, toTString(description))) {
        tag.removeFrame(old);
    }
    QStringList kept = values;
    // Empty strings are dropped before the test, so a list of nothing but empty strings removes
    // the frame as an empty list does.
    kept.removeAll(QString());
    if (!kept.isEmpty()) {
        tag.addFrame(new ID3v2::UserTextIdentificationFrame(toTString(description), toTStringList(kept)));
    }
}

void writePair(ID3v2::Tag& tag, const char* id, const std::optional<std::pair<int, int>>& pair)
{
    // No pair means no change, so the existing frame stays. This differs from an empty text, which
    // setTextFrame takes as a removal.
    if (!pair) {
        return;
    }
    setTextFrame(tag, id, TagwellTags::pairText(*pair));
}

// Returns the first frame's text, or an empty string when the tag has no frame with this id.
QString firstText(const ID3v2::Tag& tag, const char* id)
{
    const ID3v2::FrameList& list = tag.frameList(id);
    return list.isEmpty() ? QString() : toQString(list.front()->toString());
}

} // namespace

// Dedicated frames are read before the TXXX frames, and that order decides which wins when both
// carry the same field.
void readId3v2(ID3v2::Tag& tag, TagwellTags& tags)
{
    for (const auto& [field, id] : frames()) {
        const QString value = firstText(tag, id);
        if (!value.isEmpty()) {
            tags.fields.insert(field, value);
        }
    }
    tags.putDate(firstText(tag, "TDRC"));
    const QString track = firstText(tag, "TRCK");
    if (!track.isEmpty()) {
        tags.putPair(TagwellField::trackNumber, TagwellField::trackCount, track);
    }
    const QString disc = firstText(tag, "TPOS");
    if (!disc.isEmpty()) {
        tags.putPair(TagwellField::discNumber, TagwellField::discCount, disc);
    }
    for (ID3v2::Frame* frame : tag.frameList("COMM")) {
        auto* comment = dynamic_cast<ID3v2::CommentsFrame*>(frame);
        // Only a comment without a description counts as the file's comment. The writer makes the
        // same test, so described comments are neither shown nor touched.
        if (comment && comment->description().isEmpty()) {
            tags.fields.insert(TagwellField::comment, toQString(comment->text()));
            break;
        }
    }
    for (ID3v2::Frame* frame : tag.frameList("POPM")) {
        if (auto* popm = dynamic_cast<ID3v2::PopularimeterFrame*>(frame)) {
            // The first rating found is used, whoever's it is; the writer later replaces all of
            // them with one.
            tags.fields.insert(TagwellField::rating, QString::number(starsOf(popm->rating())));
            break;
        }
    }
    for (ID3v2::Frame* frame : tag.frameList("APIC")) {
        auto* picture = dynamic_cast<ID3v2::AttachedPictureFrame*>(frame);
        // The first picture serves as a fallback until a front cover turns up, which replaces it
        // and ends the search.
        if (picture && tags.artwork.isEmpty()) {
            tags.artwork = QByteArray(picture->picture().data(), static_cast<int>(picture->picture().size()));
        }
        if (picture && picture->type() == ID3v2::AttachedPictureFrame::FrontCover) {
            tags.artwork = QByteArray(picture->picture().data(), static_cast<int>(picture->picture().size()));
            break;
        }
    }
    for (ID3v2::Frame* frame : tag.frameList("TXXX")) {
        auto* user = dynamic_cast<ID3v2::UserTextIdentificationFrame*>(frame);
        if (!user) {
            continue;
        }
        const QString field = TagwellField::canonical(toQString(user->description()));
        // Skips descriptions that match no known field, and fields already filled, be it from a
        // dedicated frame or from an earlier TXXX frame.
        if (field.isEmpty() || tags.has(field)) {
            continue;
        }
        QStringList values = toQStringList(user->fieldList());
        // TagLib lists the description as the first entry of the frame's fields; left in, it would
        // be read as a value.
        values.removeFirst(); // the description
        tags.fields.insert(field, TagwellField::typed(field, values));
    }
}

// Goes through the fields held in `tags` and leaves frames of other fields alone. Date, track and
// disc are written after the loop, because several fields share one frame there.
void writeId3v2(ID3v2::Tag& tag, const TagwellTags& tags)
{
    for (auto it = tags.fields.cbegin(); it != tags.fields.cend(); ++it) {
        const QString& field = it.key();
        const auto entry = std::find_if(frames().cbegin(), frames().cend(),
                                        [&](const auto& e) { return e.first == field; });
        if (entry != frames().cend()) {
            setTextFrame(tag, entry->second, it.value().toString());
        } else if (field == TagwellField::comment) {
            for (ID3v2::Frame* frame : tag.frameList("COMM")) {
                auto* comment = dynamic_cast<ID3v2::CommentsFrame*>(frame);
                if (comment && comment->description().isEmpty()) {
                    tag.removeFrame(comment);
                    // The loop has to end here: the removal deletes the frame and changes the list
                    // being walked.
                    break;
                }
            }
            if (!it.value().toString().isEmpty()) {
                auto* comment = new ID3v2::CommentsFrame(String::UTF8);
                // A COMM frame carries a three-letter language code beside its text.
                comment->setLanguage("eng");
                comment->setText(toTString(it.value().toString()));
                tag.addFrame(comment);
            }
        } else if (field == TagwellField::rating) {
            tag.removeFrames("POPM");
            bool ok = false;
            const int stars = it.value().toString().toInt(&ok);
            // Text that is no number, or zero stars, leaves the file without a rating, since the
            // old frames are already gone.
            if (ok && stars > 0) {
                auto* popm = new ID3v2::PopularimeterFrame();
                // Capping at 5 keeps the index inside the table. Four stars are stored as 196,
                // which starsOf reads back as four.
                popm->setRating(kPopularimeter[std::min(stars, 5)]);
                tag.addFrame(popm);
            }
        } else if (field != TagwellField::releaseDate && field != TagwellField::year &&
                   field != TagwellField::trackNumber && field != TagwellField::trackCount &&
                   field != TagwellField::discNumber && field != TagwellField::discCount) {
            const QStringList values = TagwellField::isList(field) ? it.value().toStringList()
                                                                   : QStringList{it.value().toString()};
            // A number field of 0 counts as unset, so its frame is removed instead of storing a
            // "0".
            const bool empty = TagwellField::isNumber(field) ? it.value().toInt() == 0 : false;
            setUserText(tag, field, empty ? QStringList() : values);
        }
    }
    if (const auto date = tags.dateToWrite()) {
        setTextFrame(tag, "TDRC", *date);
    }
    writePair(tag, "TRCK", tags.pairToWrite(TagwellField::trackNumber, TagwellField::trackCount));
    writePair(tag, "TPOS", tags.pairToWrite(TagwellField::discNumber, TagwellField::discCount));
    // Without this flag the pictures stay untouched. With it every APIC frame goes, back covers
    // and others included, and empty or unreadable artwork leaves the file without a picture.
    if (tags.replaceArtwork) {
        tag.removeFrames("APIC");
        const QByteArray picture = embeddablePicture(tags.artwork);
        if (!picture.isEmpty()) {
            auto* frame = new ID3v2::AttachedPictureFrame();
            frame->setType(ID3v2::AttachedPictureFrame::FrontCover);
            // The type is taken from the prepared bytes, not from the original artwork, because
            // embeddablePicture may have turned it into PNG.
            frame->setMimeType(toTString(pictureMimeType(picture)));
            frame->setPicture(ByteVector(picture.constData(), static_cast<unsigned int>(picture.size())));
            tag.addFrame(frame);
        }
    }
}

} // namespace TagwellContainers
