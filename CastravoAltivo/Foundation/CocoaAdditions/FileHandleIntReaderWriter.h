#pragma once

#include <QIODevice>

#include <cstdint>

// 32-bit integers on an open device, as 4 little-endian bytes (the byte order of the machines the
// files are shared with). Same thread rules as the device.
namespace FileHandleIntReaderWriter {

// False when the device did not take all 4 bytes.
bool writeInt(QIODevice& device, int32_t value);

// The next 4 bytes as an integer; bytes the device does not have count as 0 (a short read of two
// bytes gives their value in the low half).
int32_t readInt32(QIODevice& device);

} // namespace FileHandleIntReaderWriter
