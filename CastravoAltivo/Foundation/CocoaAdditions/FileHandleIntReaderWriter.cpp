/*
 * Moves 32-bit integers to and from a device with the lowest byte first, whatever the host's own
 * order.
 */
#include "Foundation/CocoaAdditions/FileHandleIntReaderWriter.h"

#include <QtEndian>

#include <array>

namespace FileHandleIntReaderWriter {

bool writeInt(QIODevice& device, int32_t value)
{
    std::array<char, 4> bytes{};
    qToLittleEndian(value, bytes.data());
    return device.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

int32_t readInt32(QIODevice& device)
{
    std::array<char, 4> bytes{};
    qint64 got = 0;
    // One read may return less than asked for. Bytes that never come keep their initial zero: 01
    // 02 and then the end gives 513.
    while (got < qint64(bytes.size())) {
        const qint64 n = device.read(bytes.data() + got, qint64(bytes.size()) - got);
        if (n <= 0) {
            break;
        }
        got += n;
    }
    return qFromLittleEndian<int32_t>(bytes.data());
}

} // namespace FileHandleIntReaderWriter
