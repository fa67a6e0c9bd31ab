/*
 * Converts rating tags to their stored texts and back by scanning one shared table, so a new row
 * serves both directions.
 */
#include "Tagravel/MovieRating.h"

#include <QStringList>

namespace MovieRating {

namespace {

struct Rating {
    int32_t tag;
    const char* system;
    const char* label;
    const char* score;
};

// No label occurs twice, even across the two systems, so a bare label is enough to find its row; a
// repeated label would resolve to the earlier row.
constexpr Rating kRatings[] = {
    {1, "mpaa", "G", "100"},        {2, "mpaa", "PG", "200"},      {3, "mpaa", "PG-13", "300"},
    {4, "mpaa", "R", "400"},        {5, "mpaa", "NC-17", "500"},   {6, "mpaa", "Unrated", "???"},
    {7, "us-tv", "TV-Y", "100"},    {8, "us-tv", "TV-Y7", "200"},  {9, "us-tv", "TV-G", "300"},
    {10, "us-tv", "TV-PG", "400"},  {11, "us-tv", "TV-14", "500"}, {12, "us-tv", "TV-MA", "600"},
};

} // namespace

QString stringWithMovieRating(int32_t tag)
{
    for (const Rating& rating : kRatings) {
        if (rating.tag == tag) {
            return QStringLiteral("%1|%2|%3|").arg(QLatin1String(rating.system), QLatin1String(rating.label),
                                                   QLatin1String(rating.score));
        }
    }
    return QString(QLatin1String(""));
}

int32_t movieRating(const QString& text)
{
    // The score is ignored: "mpaa|PG-13|300|" splits into "mpaa", "PG-13", "300" and "", and the
    // first two lead to tag 3. Plain "PG-13" gives one part and skips the system check.
    const QStringList parts = text.trimmed().split(QLatin1Char('|'));
    const bool extended = parts.size() >= 2;
    const QString label = extended ? parts.at(1).trimmed() : parts.value(0);
    for (const Rating& rating : kRatings) {
        if (label.compare(QLatin1String(rating.label), Qt::CaseInsensitive) != 0) {
            continue;
        }
        if (!extended || parts.at(0).trimmed().compare(QLatin1String(rating.system), Qt::CaseInsensitive) == 0) {
            return rating.tag;
        }
    }
    return 0;
}

} // namespace MovieRating
