#pragma once

#include <QString>

// File names as Linux file systems take them: at most 255 bytes (NAME_MAX) in UTF-8, the encoding
// the application gives names on disk. Names made from outside text (a tag title, a typed name)
// are cut here, so a conversion never fails with "File name too long". Thread-safe (no state).
namespace FileNameLimit {

inline constexpr qsizetype kMaxNameBytes = 255;

// The name `title` + "." + `extension` (no dot for an empty extension), cut to kMaxNameBytes: the
// title is shortened at a character boundary, and the extension and a "(n)" or " (n)" that ends
// the title (the numbering of free names) are kept whole.
QString fitted(const QString& title, const QString& extension);

// The title part of fitted(title, extension): what a name made of `title` keeps of it. With
// `reservedBytes`, that much more room is left for text the caller adds after the title.
QString fittedTitle(const QString& title, const QString& extension, qsizetype reservedBytes = 0);

} // namespace FileNameLimit
