// libFuzzer target: bytes as a media file whose tags are read: the first byte picks the file's
// extension among those the tag codec reads (MP3, MP4, FLAC, Ogg, Matroska, ...), the rest is the
// file, read by the codec and by the read-only handle the information window uses.

#include "FuzzFolder.h"

#include "Tagwell/ID3MediaHandle.h"
#include "Tagwell/TagwellCodec.h"

#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList g_extensions;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder::holdHome();
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    av_log_set_level(AV_LOG_QUIET);
    g_extensions = TagwellCodec::supportedExtensions();
    if (g_extensions.isEmpty()) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QString path =
        QString::fromStdString(FuzzFolder::file("input.")) + g_extensions.at(data[0] % g_extensions.size());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
    }
    TagwellFailure failure;
    (void)TagwellCodec::read(path, &failure);
    (void)ID3MediaHandle(path).fullMetaData();
    QFile::remove(path);
    return 0;
}
