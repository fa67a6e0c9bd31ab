/*
 * Looks up what an output container can carry, from one constant table keyed by FourCC. The code
 * has to be the key because a muxer name is not unique: "MMKV" and "MMKA" both use matroska, yet
 * only the first takes several tracks and subtitles. Each capability stands on its own, so one
 * must not be inferred from another; the two mpegts rows allow several tracks but name no subtitle
 * codec.
 */
#include "Questrel/QVContainerTable.h"

#include "Questrel/QVFourCC.h"

namespace QVContainerTable {

namespace {

// The container codes of the output-format catalogue, with what each container can carry.
const QVContainerEntry kContainers[] = {
    {QVFourCC("MMP4"), "mp4", "mp4", true, true, true, "mov_text"},
    {QVFourCC("MM4V"), "mp4", "m4v", true, true, true, "mov_text"},
    {QVFourCC("MMOV"), "mov", "mov", true, true, true, "mov_text"},
    {QVFourCC("MMKV"), "matroska", "mkv", true, true, true, "copy"},
    {QVFourCC("MAVI"), "avi", "avi", false, true, false, nullptr},
    {QVFourCC("MWMV"), "asf", "wmv", false, true, false, nullptr},
    {QVFourCC("MFLV"), "flv", "flv", false, false, false, nullptr},
    {QVFourCC("MWBM"), "webm", "webm", false, true, true, nullptr},
    {QVFourCC("MMPG"), "mpeg", "mpg", false, false, false, nullptr},
    {QVFourCC("MVOB"), "dvd", "vob", false, false, false, nullptr},
    {QVFourCC("MMTS"), "mpegts", "ts", true, false, false, nullptr},
    {QVFourCC("M2TS"), "mpegts", "m2ts", true, false, false, nullptr},
    {QVFourCC("M3GP"), "3gp", "3gp", false, true, false, nullptr},
    {QVFourCC("M3G2"), "3g2", "3g2", false, true, false, nullptr},
    {QVFourCC("MDV "), "dv", "dv", false, false, false, nullptr},
    {QVFourCC("MMXF"), "mxf", "mxf", false, false, false, nullptr},
    {QVFourCC("MOGV"), "ogg", "ogv", false, true, false, nullptr},
    {QVFourCC("MMP3"), "mp3", "mp3", false, true, false, nullptr},
    {QVFourCC("MAAC"), "adts", "aac", false, false, false, nullptr},
    {QVFourCC("MM4A"), "ipod", "m4a", false, true, true, nullptr},
    {QVFourCC("MM4R"), "ipod", "m4r", false, true, true, nullptr},
    {QVFourCC("MWAV"), "wav", "wav", false, false, false, nullptr},
    {QVFourCC("MFLA"), "flac", "flac", false, true, false, nullptr},
    {QVFourCC("MAIF"), "aiff", "aiff", false, true, false, nullptr},
    {QVFourCC("MOGG"), "ogg", "ogg", false, true, false, nullptr},
    {QVFourCC("MOPU"), "opus", "opus", false, true, false, nullptr},
    {QVFourCC("MWMA"), "asf", "wma", false, true, false, nullptr},
    {QVFourCC("MAC3"), "ac3", "ac3", false, false, false, nullptr},
    {QVFourCC("MMKA"), "matroska", "mka", false, true, true, nullptr},
    {QVFourCC("MMP2"), "mp2", "mp2", false, false, false, nullptr},
    {QVFourCC("MAU "), "au", "au", false, false, false, nullptr},
    {QVFourCC("MAMR"), "amr", "amr", false, false, false, nullptr},
};

} // namespace

// Scans from the top and returns the first match; the codes in the table are all different, so row
// order does not affect the result. The pointer refers to the constant table, stays valid while
// the program runs and must not be freed. Callers have to test for null before reading a
// capability.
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
