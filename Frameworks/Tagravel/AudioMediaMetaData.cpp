/*
 * Supplies the audio-specific parts of the metadata class: its file type, copying and property
 * list.
 */
#include "Tagravel/AudioMediaMetaData.h"

using Type = MediaMetaData::PropertyType;

AudioMediaMetaData::AudioMediaMetaData()
{
    setFileType(1);
}

std::shared_ptr<MediaMetaData> AudioMediaMetaData::clone() const
{
    // Copies as AudioMediaMetaData, so a caller holding only a MediaMetaData pointer still gets
    // the full type.
    return std::make_shared<AudioMediaMetaData>(*this);
}

const QList<MediaMetaData::Property>& AudioMediaMetaData::propertyList() const
{
    // Built on the first call and then shared by all instances. The names must match the keys that
    // the accessors in the class use.
    static const QList<Property> list = sharedPropertyList() + QList<Property>{
        {QStringLiteral("artist"), Type::Text},      {QStringLiteral("album"), Type::Text},
        {QStringLiteral("albumArtist"), Type::Text}, {QStringLiteral("year"), Type::Number},
        {QStringLiteral("trackNumber"), Type::Number}, {QStringLiteral("trackCount"), Type::Number},
        {QStringLiteral("discNumber"), Type::Number},  {QStringLiteral("discCount"), Type::Number},
        {QStringLiteral("artworkUrl"), Type::Text},  {QStringLiteral("rating"), Type::Text},
        {QStringLiteral("bitrate"), Type::Number},
    };
    return list;
}
