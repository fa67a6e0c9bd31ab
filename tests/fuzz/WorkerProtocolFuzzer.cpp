// libFuzzer target: bytes split into lines as the parent reads the worker's output and the worker
// its commands.

#include "Velmora/WorkerProtocol.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QByteArray& line : bytes.split('\n')) {
        WorkerProtocol::parse(line);
        WorkerProtocol::parseCommand(line);
    }
    return 0;
}
