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

// A 57-byte binary list whose dictionary key (object 1) sits at offset 3, inside the "bplist00"
// header: the "i" there reads as a UTF-16 string of 9 units running into the real objects, and one
// of those units is 0. libplist follows such offsets and asserts on the key, aborting the process.
inline QByteArray headerOffsetKey()
{
    QByteArray out("bplist00");
    out += QByteArray("\xd1\x01\x02", 3); // offset 8: the root dictionary, key 1, value 2
    out += QByteArray("\x4a"
                      "AA\0\0AAAAAA",
                      11);                // offset 11: 10 bytes of data, a 0 unit at 14
    out += QByteArray("\x08\x03\x0b", 3); // offset table at 22
    QByteArray trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 3; // objects
    trailer[31] = 22;
    return out + trailer;
}

} // namespace PlistTest
