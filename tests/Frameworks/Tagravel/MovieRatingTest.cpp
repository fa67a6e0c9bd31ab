/*
 * Checks the mapping between tags 0 to 12 and rating texts in both directions, then how looser
 * texts parse.
 */
#include "Tagravel/MovieRating.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

TEST(MovieRating, EveryMenuTagRoundTripsAndTextsParse)
{
    // The position is the tag: entry 4 is mpaa|R|400|, and entry 0 means no rating.
    const QStringList texts{QString(),          "mpaa|G|100|",      "mpaa|PG|200|",    "mpaa|PG-13|300|",
                            "mpaa|R|400|",      "mpaa|NC-17|500|",  "mpaa|Unrated|???|", "us-tv|TV-Y|100|",
                            "us-tv|TV-Y7|200|", "us-tv|TV-G|300|",  "us-tv|TV-PG|400|", "us-tv|TV-14|500|",
                            "us-tv|TV-MA|600|"};
    for (int tag = 0; tag <= 12; ++tag) {
        EXPECT_EQ(MovieRating::stringWithMovieRating(tag), texts.at(tag).isNull() ? QString("") : texts.at(tag)) << tag;
        EXPECT_EQ(MovieRating::movieRating(MovieRating::stringWithMovieRating(tag)), tag) << tag;
    }
    EXPECT_EQ(MovieRating::stringWithMovieRating(13), QString(""));
    // A bare label is enough, and case and outer spaces are ignored, but PG-13 under us-tv gives 0
    // because the label belongs to the other system.
    const QList<std::pair<QString, int>> parsed{{"PG-13", 3},          {"us-tv|tv-ma", 12}, {" MPAA|R|400| ", 4},
                                                {"us-tv|PG-13|300|", 0}, {"XYZ", 0},        {QString(), 0}};
    for (const auto& [text, tag] : parsed) {
        EXPECT_EQ(MovieRating::movieRating(text), tag) << qPrintable(text);
    }
}
