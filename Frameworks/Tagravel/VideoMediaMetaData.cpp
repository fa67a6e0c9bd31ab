/*
 * Marks a record as video (file type 2) and lists its properties: the shared ones followed by the
 * video ones.
 */
#include "Tagravel/VideoMediaMetaData.h"

using Type = MediaMetaData::PropertyType;

VideoMediaMetaData::VideoMediaMetaData()
{
    setFileType(2);
}

std::shared_ptr<MediaMetaData> VideoMediaMetaData::clone() const
{
    return std::make_shared<VideoMediaMetaData>(*this);
}

const QList<MediaMetaData::Property>& VideoMediaMetaData::propertyList() const
{
    // Built once, on the first call, and returned by reference. The names must match the keys the
    // accessors in the header use.
    static const QList<Property> list = sharedPropertyList() + QList<Property>{
        {QStringLiteral("tvname"), Type::Text},        {QStringLiteral("actors"), Type::List},
        {QStringLiteral("directors"), Type::List},     {QStringLiteral("screenWriters"), Type::List},
        {QStringLiteral("tagLine"), Type::Text},       {QStringLiteral("overview"), Type::Text},
        {QStringLiteral("banner"), Type::Text},        {QStringLiteral("season"), Type::Text},
        {QStringLiteral("episode"), Type::Text},       {QStringLiteral("contentRating"), Type::Text},
        {QStringLiteral("hdVideo"), Type::Number},
    };
    return list;
}

