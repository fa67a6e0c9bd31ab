/*
 * Translates pixel FourCCs into FFmpeg pixel formats and frame forms by looking them up in one
 * table, and spells a FourCC out for log lines. Both mappings share the same search, so they agree
 * on which entry applies.
 */
#include "solvane/FourCCFormats.h"

#include "ComSupport/CaptureCodes.h"

namespace {

struct FourCCFormat {
    uint32_t fourcc;
    AVPixelFormat pixelFormat;
    int frameForm;
};

// Searched to its end: the last entry for a FourCC is the one that counts.
constexpr FourCCFormat kFormats[] = {
    {FourCC::UYVY, AV_PIX_FMT_UYVY422, 1}, {FourCC::YUY2, AV_PIX_FMT_YUYV422, 1}, {FourCC::yuv2, AV_PIX_FMT_UYVY422, 1},
    {FourCC::YV12, AV_PIX_FMT_YUV420P, 1}, {FourCC::RGBA, AV_PIX_FMT_ARGB, 0},    {FourCC::ARGB, AV_PIX_FMT_BGRA, 0},
    {FourCC::ABGR, AV_PIX_FMT_RGBA, 0},    {FourCC::RGB, AV_PIX_FMT_BGR24, 0},    {FourCC::NV12, AV_PIX_FMT_NV12, 0},
    {FourCC::RB10, AV_PIX_FMT_BGRA, 0},    {FourCC::YUV2, AV_PIX_FMT_UYVY422, 1},
};

const FourCCFormat* find(unsigned int fourcc)
{
    // No early return: a later duplicate replaces an earlier match, and null means the FourCC is
    // not listed.
    const FourCCFormat* match = nullptr;
    for (const FourCCFormat& entry : kFormats) {
        if (entry.fourcc == fourcc) {
            match = &entry;
        }
    }
    return match;
}

} // namespace

extern "C" AVPixelFormat mapFourCC2PixelFormat(unsigned int fourcc)
{
    const FourCCFormat* entry = find(fourcc);
    return entry ? entry->pixelFormat : AV_PIX_FMT_NONE;
}

extern "C" int mapFourCC2ImageFormat(unsigned int fourcc)
{
    const FourCCFormat* entry = find(fourcc);
    return entry ? entry->frameForm : 1;
}

std::wstring FourCCText(uint32_t fourcc)
{
    std::wstring text;
    for (int i = 0; i < 4; ++i) {
        // The lowest byte comes first: 0x3231564E gives 4E, 56, 31, 32, which reads "NV12".
        const auto c = wchar_t((fourcc >> (8 * i)) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : L'?');
    }
    return text;
}
