/*
 * Converts between the text or numbers a container stores and the typed values kept by field name.
 * Readers go through canonical, typed, putDate and putPair; writers ask dateToWrite and
 * pairToWrite, where no value means leave the file alone and an empty or zero one means remove.
 */
#include "Tagwell/TagwellTags.h"

#include <QRegularExpression>

namespace TagwellField {

const QStringList& all()
{
    // canonical() searches only this list, so a new field must be added here or its free-form
    // value is not read back.
    static const QStringList names{title, artist, album, albumArtist, genre, comment, composer, copyright, grouping,
                                   titleSort, artistSort, albumSort, albumArtistSort, composerSort, releaseDate, year,
                                   trackNumber, trackCount, discNumber, discCount, tvname, season, episode, episodeID,
                                   overview, tagLine, contentRating, hdVideo, mediaType, rating, actors, directors,
                                   screenWriters, producers, feedURL, podcastIdentifier, iTunesAccount, purchasedDate};
    return names;
}

bool isNumber(const QString& field)
{
    return field == year || field == trackNumber || field == trackCount || field == discNumber ||
           field == discCount || field == hdVideo || field == mediaType;
}

bool isList(const QString& field)
{
    return field == actors || field == directors || field == screenWriters || field == producers;
}

// List fields keep all the values, the others only the first. With no value, or text that is no
// number, a number field becomes 0 and a text field empty.
QVariant typed(const QString& field, const QStringList& values)
{
    if (isList(field)) {
        return values;
    }
    if (isNumber(field)) {
        return values.value(0).toInt();
    }
    return values.value(0);
}

QString canonical(const QString& key)
{
    for (const QString& name : all()) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return {};
}

} // namespace TagwellField

// "2021-03-04" with year 2020 gives "2021-03-04"; an empty release date with year 2021 gives
// "2021"; year 0 alone gives an empty string.
std::optional<QString> TagwellTags::dateToWrite() const
{
    const QString date = text(TagwellField::releaseDate);
    if (!date.isEmpty()) {
        return date;
    }
    if (number(TagwellField::year) > 0) {
        return QString::number(number(TagwellField::year));
    }
    if (has(TagwellField::releaseDate) || has(TagwellField::year)) {
        return QString();
    }
    return std::nullopt;
}

void TagwellTags::putDate(const QString& date)
{
    if (date.isEmpty()) {
        return;
    }
    fields.insert(TagwellField::releaseDate, date);
    // "2021-03-04" gives 2021, while "March 2021" sets only releaseDate.
    static const QRegularExpression leadingYear(QStringLiteral("^(\\d{4})"));
    const QRegularExpressionMatch match = leadingYear.match(date);
    if (match.hasMatch()) {
        fields.insert(TagwellField::year, match.captured(1).toInt());
    }
}

std::optional<std::pair<int, int>> TagwellTags::pairToWrite(const QString& numberField, const QString& countField) const
{
    if (!has(numberField) && !has(countField)) {
        return std::nullopt;
    }
    // Negative values are raised to 0, so -3 acts like a cleared field.
    return std::pair{std::max(0, number(numberField)), std::max(0, number(countField))};
}

QString TagwellTags::pairText(const std::pair<int, int>& pair)
{
    // (3, 12) gives "3/12", (3, 0) gives "3" and (0, 12) gives empty text.
    if (pair.first <= 0) {
        return QString();
    }
    return pair.second > 0 ? QStringLiteral("%1/%2").arg(pair.first).arg(pair.second) : QString::number(pair.first);
}

void TagwellTags::putPair(const QString& numberField, const QString& countField, const QString& text)
{
    // "3 / 12" gives 3 and 12. A plain "3" has no second part, which converts to 0 and is
    // therefore not stored.
    const QStringList parts = text.split(QLatin1Char('/'));
    putPair(numberField, countField, parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt());
}

void TagwellTags::putPair(const QString& numberField, const QString& countField, int number, int count)
{
    // Leaving a zero out keeps the field absent, because a field present as 0 would ask a later
    // write to remove it.
    if (number > 0) {
        fields.insert(numberField, number);
    }
    if (count > 0) {
        fields.insert(countField, count);
    }
}
