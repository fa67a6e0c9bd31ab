#pragma once

// The field tables of each container, private to the framework. Each reader adds what the tag
// holds to `tags`; each writer changes only the fields `tags` holds (TagwellTags' rules).

#include "Tagwell/TagwellTags.h"

#include <QList>
#include <QString>

#include <utility>

namespace TagLib {
class File;
class String;
class StringList;
class ByteVector;
namespace MP4 {
class Tag;
}
namespace ID3v2 {
class Tag;
}
namespace Ogg {
class XiphComment;
}
namespace FLAC {
class File;
}
} // namespace TagLib

namespace TagwellContainers {

QString toQString(const TagLib::String& text);
TagLib::String toTString(const QString& text);
QStringList toQStringList(const TagLib::StringList& list);
TagLib::StringList toTStringList(const QStringList& list);

// "image/jpeg", "image/png", ... from the picture's first bytes; empty when not a picture.
QString pictureMimeType(const QByteArray& data);
// Pictures are embedded as JPEG or PNG; any other readable picture is turned into PNG. Empty when
// the data is no picture.
QByteArray embeddablePicture(const QByteArray& data);

// MP4 atoms; people in the iTunMOVI property list, the content rating in iTunEXTC.
void readMp4(const TagLib::MP4::Tag& tag, TagwellTags& tags);
void writeMp4(TagLib::MP4::Tag& tag, const TagwellTags& tags);

// ID3v2.4 frames; APIC for the cover, POPM for the rating.
void readId3v2(TagLib::ID3v2::Tag& tag, TagwellTags& tags);
void writeId3v2(TagLib::ID3v2::Tag& tag, const TagwellTags& tags);

// Xiph comments. Pictures: FLAC keeps them in metadata blocks (`flac` given), Ogg in the comment.
void readXiph(TagLib::Ogg::XiphComment& comment, TagLib::FLAC::File* flac, TagwellTags& tags);
void writeXiph(TagLib::Ogg::XiphComment& comment, TagLib::FLAC::File* flac, const TagwellTags& tags);

// TagLib's own property names for the fields that have one; Xiph comments use the same names.
const QList<std::pair<QString, const char*>>& propertyNames();

// TagLib's generic property map, for the containers without a table of their own (APE, tracker
// modules). Covers are not handled there.
void readProperties(TagLib::File& file, TagwellTags& tags);
void writeProperties(TagLib::File& file, const TagwellTags& tags);

} // namespace TagwellContainers

namespace TagwellContainers {

// libavformat's view of a file: file type, duration and, when the tags gave none, bit rate.
// False when libavformat cannot open it.
bool probe(const QString& path, TagwellFileInfo& info, QString* error);

// Matroska and WebM, which TagLib does not read: the segment's tags and cover attachment.
bool readMatroska(const QString& path, TagwellFileInfo& info, QString* error);
// Writes `source` with the changed tags into `fd` by a stream copy of every stream,
// attachments and chapters included. WebM holds no attachments, so its cover is left out.
bool writeMatroska(const QString& source, int fd, bool webm, const TagwellTags& tags, QString* error);

} // namespace TagwellContainers
