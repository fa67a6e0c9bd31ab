#pragma once

#include <QDateTime>
#include <QString>

// File dates. Stateless; any thread. The dates are those of the item itself: a symbolic link's own
// dates, not its target's. An invalid QDateTime stands for "no date" both ways.
namespace FileManagerDate {

// The birth time where the file system records it (statx); an invalid date when the item cannot be
// examined or its file system keeps no birth time.
QDateTime fileCreationDateAtPath(const QString& path);
// The modification time; an invalid date when the item cannot be examined.
QDateTime fileModificationDateAtPath(const QString& path);

// Always NO: Linux offers no call that sets a birth time. A missing date is NO as well.
bool setFileCreationDate(const QDateTime& date, const QString& path);
// Sets the modification time (to the millisecond), leaving the access time as it is; NO for a
// missing date or when the system refuses (the reason is logged).
bool setFileModificationDate(const QDateTime& date, const QString& path);

} // namespace FileManagerDate
