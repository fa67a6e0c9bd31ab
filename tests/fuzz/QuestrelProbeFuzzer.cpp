// libFuzzer target: the bytes become a media file that the prober reads, then an item is built
// from what it found, as the media loader does. Any crash, leak or sanitizer report is a finding.

#include "FuzzFolder.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaFileInfo.h"

#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString g_input;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Logs and the probe's file go to a private folder, never into the user's home.
    FuzzFolder::holdHome();
    g_input = QString::fromStdString(FuzzFolder::file("input.bin"));
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(g_input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString error;
    const auto info = QVMediaFileInfo::create(g_input, 1, &error);
    if (!info) {
        return 0;
    }
    for (const auto& program : info->programInfos()) {
        const auto item = std::make_shared<IM_MediaItem>(program, info);
        (void)item->audioTrackDescriptions();
        (void)item->copy();
    }
    return 0;
}
