// libFuzzer target: bytes as what the download tool prints: the first byte picks the form (0: the
// JSON of an analysis, with automatic captions or not by the next bit; 1: progress and "file done"
// lines), read as the download engine reads them.

#include "Drayfen/YtdlpOutput.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray rest = QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if ((data[0] & 1) == 0) {
        if (const auto analysis = YtdlpOutput::parseAnalysis(rest, (data[0] & 2) != 0)) {
            (void)analysis->entries.size();
        }
        return 0;
    }
    for (const QByteArray& line : rest.split('\n')) {
        const QString text = QString::fromUtf8(line);
        (void)YtdlpOutput::parseProgress(text);
        (void)YtdlpOutput::parseFinishedFile(text);
    }
    return 0;
}
