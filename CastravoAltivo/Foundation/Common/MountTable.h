#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The mount table of this process (/proc/self/mountinfo). Callable from any thread; nothing is
// cached.
namespace MountTable {

struct Entry {
    unsigned major = 0;
    unsigned minor = 0;
    // With the table's octal escapes (\040 for a blank) decoded.
    QString mountPoint;
    QString fsType;
    // The mounted source ("/dev/sdb1"), empty when the line has none.
    QString source;
};

// The lines with a device number, in table order.
QList<Entry> parse(const QByteArray& mountInfo);
// The whole table now; empty (with a log line) when it cannot be read.
QByteArray read();

} // namespace MountTable
