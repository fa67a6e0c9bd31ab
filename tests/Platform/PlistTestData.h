#pragma once

#include <QByteArray>

#include <cstdint>

namespace PlistTest {

// A binary property list of one dictionary entry, from the two objects as they are stored
// (marker byte and contents), for lists no writer makes: strings holding NUL.
inline QByteArray binaryDict(const QByteArray& key, const QByteArray& value)
{
    QByteArray out("bplist00");
    const int dict = int(out.size());
    out += QByteArray("\xd1\x01\x02", 3);
    const int keyAt = int(out.size());
    out += key;
    const int valueAt = int(out.size());
    out += value;
    const int table = int(out.size());
    out += char(dict);
    out += char(keyAt);
    out += char(valueAt);
    QByteArray trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 3; // objects
    trailer[23] = 0; // top object
    trailer[31] = char(table);
    return out + trailer;
}

} // namespace PlistTest
