/*
 * Answers questions about codecs by scanning one constant table from the top, each row tying a
 * FourCC to an FFmpeg codec name, a kind and a display text. Callers come in with an FFmpeg name
 * to get a code, then use that code for the display text, the subtitle question or the decoder
 * question. Several names may share a code, so the way back from a code gives the first row of
 * that code, which makes row order matter. Nothing is written after start-up, and the pointers
 * handed out refer to the table itself, so callers must not free them.
 */
#include "Questrel/QVCodecTable.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVFourCC.h"

#include "Basterra/BasterraHelpers.h"

#include <cstring>
#include <iterator>

namespace QVCodecTable {

namespace {

// Pairs the entry that callers may see with its display text, which leaves this file only through
// displayName().
struct Named {
    QVCodecEntry entry;
    const char* display;
};

// PCM variants all map to one code; the first row of a code is its canonical FFmpeg name.
const Named kCodecs[] = {
    {{QVFourCC("H264"), "h264", 'v', false}, "H.264"},
    {{QVFourCC("HEVC"), "hevc", 'v', false}, "HEVC"},
    {{QVFourCC("MPG2"), "mpeg2video", 'v', false}, "MPEG-2"},
    {{QVFourCC("MPG1"), "mpeg1video", 'v', false}, "MPEG-1"},
    {{QVFourCC("MP4V"), "mpeg4", 'v', false}, "MPEG-4"},
    {{QVFourCC("H263"), "h263", 'v', false}, "H.263"},
    {{QVFourCC("MJPG"), "mjpeg", 'v', false}, "MJPEG"},
    {{QVFourCC("VP80"), "vp8", 'v', false}, "VP8"},
    {{QVFourCC("VP90"), "vp9", 'v', false}, "VP9"},
    {{QVFourCC("AV01"), "av1", 'v', false}, "AV1"},
    {{QVFourCC("THEO"), "theora", 'v', false}, "Theora"},
    {{QVFourCC("WMV1"), "wmv1", 'v', false}, "WMV7"},
    {{QVFourCC("WMV2"), "wmv2", 'v', false}, "WMV8"},
    {{QVFourCC("WMV3"), "wmv3", 'v', false}, "WMV9"},
    {{QVFourCC("WVC1"), "vc1", 'v', false}, "VC-1"},
    {{QVFourCC("dv  "), "dvvideo", 'v', false}, "DV"},
    {{QVFourCC("RV30"), "rv30", 'v', false}, "RealVideo 3"},
    {{QVFourCC("RV40"), "rv40", 'v', false}, "RealVideo 4"},
    {{QVFourCC("FLV1"), "flv1", 'v', false}, "Sorenson Spark"},
    {{QVFourCC("SVQ3"), "svq3", 'v', false}, "Sorenson Video 3"},
    {{QVFourCC("APCN"), "prores", 'v', false}, "ProRes"},
    {{QVFourCC("AVdn"), "dnxhd", 'v', false}, "DNxHD"},
    {{QVFourCC("PNG "), "png", 'v', false}, "PNG"},
    {{QVFourCC("RAWV"), "rawvideo", 'v', false}, "Raw video"},
    {{QVFourCC("AAC "), "aac", 'a', false}, "AAC"},
    {{QVFourCC("MP3 "), "mp3", 'a', false}, "MP3"},
    {{QVFourCC("MP2 "), "mp2", 'a', false}, "MP2"},
    {{QVFourCC("AC3 "), "ac3", 'a', false}, "AC-3"},
    {{QVFourCC("EAC3"), "eac3", 'a', false}, "E-AC-3"},
    {{QVFourCC("DTS "), "dts", 'a', false}, "DTS"},
    {{QVFourCC("TRHD"), "truehd", 'a', false}, "TrueHD"},
    {{QVFourCC("FLAC"), "flac", 'a', false}, "FLAC"},
    {{QVFourCC("ALAC"), "alac", 'a', false}, "ALAC"},
    {{QVFourCC("VORB"), "vorbis", 'a', false}, "Vorbis"},
    {{QVFourCC("OPUS"), "opus", 'a', false}, "Opus"},
    {{QVFourCC("WMA2"), "wmav2", 'a', false}, "WMA"},
    {{QVFourCC("WMA1"), "wmav1", 'a', false}, "WMA"},
    {{QVFourCC("AMRN"), "amr_nb", 'a', false}, "AMR"},
    {{QVFourCC("AMRW"), "amr_wb", 'a', false}, "AMR-WB"},
    {{QVFourCC("COOK"), "cook", 'a', false}, "RealAudio"},
    {{QVFourCC("APE "), "ape", 'a', false}, "APE"},
    {{QVFourCC("PCM "), "pcm_s16le", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_s16be", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_s24le", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_s24be", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_s32le", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_f32le", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_u8", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_dvd", 'a', false}, "PCM"},
    {{QVFourCC("PCM "), "pcm_bluray", 'a', false}, "PCM"},
    {{QVFourCC("SRT "), "subrip", 's', true}, "SubRip"},
    {{QVFourCC("ASS "), "ass", 's', true}, "ASS"},
    {{QVFourCC("SSA "), "ssa", 's', true}, "SSA"},
    {{QVFourCC("TX3G"), "mov_text", 's', true}, "Timed Text"},
    {{QVFourCC("WVTT"), "webvtt", 's', true}, "WebVTT"},
    {{QVFourCC("SAMI"), "sami", 's', true}, "SAMI"},
    {{QVFourCC("MDVD"), "microdvd", 's', true}, "MicroDVD"},
    {{QVFourCC("TEXT"), "text", 's', true}, "Text"},
    {{QVFourCC("DVDS"), "dvd_subtitle", 's', false}, "DVD subtitle"},
    {{QVFourCC("PGS "), "hdmv_pgs_subtitle", 's', false}, "PGS"},
    {{QVFourCC("DVBS"), "dvb_subtitle", 's', false}, "DVB subtitle"},
};

} // namespace

// The match is exact and case-sensitive: "h264" is found, "H264" is not. For "pcm_bluray" the
// result is that name's own row, although its code is the shared "PCM " one.
const QVCodecEntry* entryForFFmpegName(const char* ffmpegName)
{
    if (!ffmpegName) {
        return nullptr;
    }
    for (const Named& named : kCodecs) {
        if (std::strcmp(named.entry.ffmpegName, ffmpegName) == 0) {
            return &named.entry;
        }
    }
    return nullptr;
}

// The first row with the code wins. "PCM " therefore gives the pcm_s16le entry even when the code
// came from "pcm_bluray", so a name turned into a code and back may change.
const QVCodecEntry* entryForFourCC(uint32_t fourCC)
{
    for (const Named& named : kCodecs) {
        if (named.entry.fourCC == fourCC) {
            return &named.entry;
        }
    }
    return nullptr;
}

// Folds a null name and an unknown name into 0, so callers need only one test.
uint32_t fourCCForFFmpegName(const char* ffmpegName)
{
    const QVCodecEntry* entry = entryForFFmpegName(ffmpegName);
    return entry ? entry->fourCC : 0;
}

// Two codes may show the same text: "WMA1" and "WMA2" both give "WMA".
QString displayName(uint32_t fourCC)
{
    for (const Named& named : kCodecs) {
        if (named.entry.fourCC == fourCC) {
            return QString::fromLatin1(named.display);
        }
    }
    // Codes shorter than four characters are padded with spaces, as in "dv  ", hence the trimming.
    return FourCCToString(fourCC).trimmed();
}

// An unknown code gives false here, whereas hasDecoder() gives true for it. The bitmap kinds
// "DVDS", "PGS " and "DVBS" are in the table but give false as well.
bool subtitleCanExport(uint32_t fourCC)
{
    const QVCodecEntry* entry = entryForFourCC(fourCC);
    return entry && entry->kind == 's' && entry->textSubtitle;
}

// For a code shared by several names only the first row is asked about: "PCM " is judged by
// pcm_s16le alone.
bool hasDecoder(uint32_t fourCC)
{
    const QVCodecEntry* entry = entryForFourCC(fourCC);
    if (!entry) {
        return true;
    }
    // The table holds codec names, which can differ from decoder names (the codec "dvd_subtitle"
    // has the decoder "dvdsub"), so the lookup goes through the descriptor's id. A descriptor can
    // exist in a libavcodec built without the decoder, which is why both are checked.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(entry->ffmpegName);
    return descriptor && avcodec_find_decoder(descriptor->id) != nullptr;
}

} // namespace QVCodecTable
