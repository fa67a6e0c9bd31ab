// libFuzzer target: bytes as the worker's job file, decoded as the worker decodes it, and encoded
// again when they make a job.

#include "Velmora/ConvertJobCodec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    if (const auto job = ConvertJobCodec::fromJson(bytes, &error)) {
        ConvertJobCodec::toJson(*job);
    }
    return 0;
}
