#pragma once

#include <QString>

#include <cstdint>

// Content ratings: the tags of the editor's rating menu (0 not rated, 1 G, 2 PG, 3 PG-13, 4 R,
// 5 NC-17, 6 Unrated, 7 TV-Y, 8 TV-Y7, 9 TV-G, 10 TV-PG, 11 TV-14, 12 TV-MA) and the extended
// rating texts players read ("mpaa|PG-13|300|", "us-tv|TV-MA|600|").
namespace MovieRating {

// The text stored for a tag; empty for 0 and for tags outside the menu.
QString stringWithMovieRating(int32_t tag);

// The tag of a stored text: the extended form, or the label alone ("PG-13"), in any case; 0 for
// an empty or unknown text.
int32_t movieRating(const QString& text);

} // namespace MovieRating
