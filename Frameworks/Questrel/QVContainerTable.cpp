#include "Questrel/QVContainerTable.h"

#include "Questrel/QVFourCC.h"

namespace QVContainerTable {

namespace {

const QVContainerEntry kContainers[] = {
    {QVFourCC("MMP4"), "mp4", "mp4", true, true, true, "mov_text"},
    {QVFourCC("MM4V"), "mp4", "m4v", true, true, true, "mov_text"},
    {QVFourCC("MMOV"), "mov", "mov", true, true, true, "mov_text"},
    {QVFourCC("MMKV"), "matroska", "mkv", true, true, true, "copy"},
    {QVFourCC("WEBM"), "webm", "webm", true, true, true, nullptr},
    {QVFourCC("MAVI"), "avi", "avi", false, true, false, nullptr},
    {QVFourCC("MFLV"), "flv", "flv", false, false, false, nullptr},
    {QVFourCC("MWMV"), "asf", "wmv", false, true, false, nullptr},
    {QVFourCC("MMPG"), "mpeg", "mpg", false, false, false, nullptr},
    {QVFourCC("MVOB"), "vob", "vob", false, false, false, nullptr},
    {QVFourCC("MMTS"), "mpegts", "ts", true, false, false, nullptr},
    {QVFourCC("M3GP"), "3gp", "3gp", false, true, false, nullptr},
    {QVFourCC("MM4A"), "ipod", "m4a", false, true, true, nullptr},
    {QVFourCC("MP3 "), "mp3", "mp3", false, true, false, nullptr},
    {QVFourCC("FLAC"), "flac", "flac", false, true, false, nullptr},
    {QVFourCC("WAV "), "wav", "wav", false, false, false, nullptr},
    {QVFourCC("OGG "), "ogg", "ogg", false, true, false, nullptr},
    {QVFourCC("MAC3"), "ac3", "ac3", false, false, false, nullptr},
    {QVFourCC("MWMA"), "asf", "wma", false, true, false, nullptr},
};

} // namespace

const QVContainerEntry* entryForFourCC(uint32_t containerFourCC)
{
    for (const QVContainerEntry& entry : kContainers) {
        if (entry.fourCC == containerFourCC) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace QVContainerTable
