#pragma once

#include <QImage>
#include <QString>

// A picture file's pixels stored as they decode, in "<picture>.pixels" beside it, so that a slice
// sheet is read at start instead of decoded. The stored form carries the digest of the picture
// file it was made from: a form that does not match its picture, or is damaged, is not used and
// the picture is decoded as usual. Native byte order: the form is made on the machine that reads
// it. Only 32-bit pixel formats are stored. Safe from any thread.
namespace DecodedPicture {

QString pathFor(const QString& picturePath);
// Stores `image`, the decoded pixels of the file `picturePath`; false when it cannot.
bool write(const QString& picturePath, const QImage& image);
// The pixels stored for `picturePath`; null when there is no form that matches the file.
QImage read(const QString& picturePath);

} // namespace DecodedPicture
