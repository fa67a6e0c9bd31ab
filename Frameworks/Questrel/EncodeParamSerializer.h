#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QByteArray>

#include <optional>

// The stored form of an encoder record: magic "QEPX", format version, payload size, payload and a
// checksum. A stored record that does not read back exactly (other magic or version, wrong size,
// bad checksum, trailing bytes) is refused, never reinterpreted: the caller rebuilds the record
// from its format's defaults. Thread-safe (no state).
namespace EncodeParamSerializer {

inline constexpr quint32 kVersion = 1;

QByteArray toBytes(const tagEncodeParamEx& param);
std::optional<tagEncodeParamEx> fromBytes(const QByteArray& bytes);

} // namespace EncodeParamSerializer
