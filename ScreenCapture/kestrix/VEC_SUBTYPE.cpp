/*
 * Holds the constant tables of camera subtypes and frame times, and answers lookups between a
 * FourCC, its format code and its bits per pixel. The public functions share two linear searches,
 * one by value and one by code, and replace a missing row with a fallback number.
 */
#include "kestrix/VEC_SUBTYPE.h"

#include "ComSupport/CaptureCodes.h"

// Row order matters for lookups by code: six rows share code 2, and the first of them makes 'UYVY'
// the answer for it. A new alias belongs after the row that should represent its code.
const subtype VEC_SUBTYPE[22] = {
    {MakeFourCC("YV12"), 0, 12}, {MakeFourCC("j420"), 0, 12}, {MakeFourCC("myuv"), 0, 12}, {MakeFourCC("y420"), 0, 12},
    {MakeFourCC("YUY2"), 1, 16}, {MakeFourCC("UYVY"), 2, 16}, {MakeFourCC("yuv2"), 2, 16}, {MakeFourCC("2vuy"), 2, 16},
    {MakeFourCC("yuvs"), 2, 16}, {MakeFourCC("svuy"), 2, 16}, {MakeFourCC("1bmd"), 2, 16}, {MakeFourCC("RGBA"), 4, 32},
    {MakeFourCC("ARGB"), 3, 32}, {MakeFourCC("RGB "), 5, 24}, {MakeFourCC("H264"), 6, 0},  {MakeFourCC("DAVC"), 6, 0},
    {MakeFourCC("X264"), 6, 0},  {MakeFourCC("MJPG"), 7, 0},  {MakeFourCC("dmb1"), 7, 0},  {MakeFourCC("mjp2"), 7, 0},
    {MakeFourCC("mjpa"), 7, 0},  {MakeFourCC("mjpb"), 7, 0},
};

const int64_t VEC_AVGTimePerFrame[13] = {41666,   83333,   166666,  333333,  400000,   500000,  666667,
                                         1000000, 1333333, 2000000, 5000000, 10000000, 20000000};

namespace CameraSubtype {

namespace {

const subtype* byValue(uint32_t value)
{
    for (const subtype& row : VEC_SUBTYPE) {
        if (row.value == value) {
            return &row;
        }
    }
    return nullptr;
}

const subtype* byCode(int32_t code)
{
    for (const subtype& row : VEC_SUBTYPE) {
        if (row.code == code) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

int32_t CodeOf(uint32_t value)
{
    const subtype* row = byValue(value);
    // The fallback cannot be 0 here, because 0 is the code of the planar rows.
    return row ? row->code : -1;
}

int32_t BitsOf(uint32_t value)
{
    const subtype* row = byValue(value);
    return row ? row->bits : 0;
}

int32_t BitsOfCode(int32_t code)
{
    const subtype* row = byCode(code);
    return row ? row->bits : 0;
}

uint32_t ValueOfCode(int32_t code)
{
    const subtype* row = byCode(code);
    return row ? row->value : 0;
}

} // namespace CameraSubtype
