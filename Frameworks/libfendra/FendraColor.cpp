/*
 * Turns packed 10-bit RGB frames into planar 4:2:0 bytes with integer sums of table entries, so no
 * pixel needs floating point. The conversion first makes sure the shared tables are filled, then
 * walks the source twice: once for a luma byte per pixel and once for chroma, where the channels
 * are averaged before the lookup. The tables are written once and only read afterwards, so
 * conversions on several threads share them without a lock.
 */
#include "libfendra/FendraColor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// BT.601 limited range from full-scale 10-bit channels (0 to 1023): each table holds a
// coefficient times the channel value, in 1/1024 steps. Y = 16 + 65.481 R + 128.553 G + 24.966 B,
// U = 128 - 37.797 R - 74.203 G + 112 B, V = 128 + 112 R - 93.786 G - 18.214 B (R, G, B from 0 to 1).
struct Tables {
    std::array<int32_t, 1024> yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

Tables g_tables;
std::once_flag g_tablesOnce;

void fill(std::array<int32_t, 1024>& table, double coefficient)
{
    // The index is the raw channel value, so entry 1023 is the full coefficient: 65.481 x 1024
    // rounds to 67053.
    for (int32_t c = 0; c < 1024; ++c) {
        table[std::size_t(c)] = int32_t(std::lround(coefficient * 1024.0 * c / 1023.0));
    }
}

void fillTables()
{
    fill(g_tables.yr, 65.481);
    fill(g_tables.yg, 128.553);
    fill(g_tables.yb, 24.966);
    fill(g_tables.ur, -37.797);
    fill(g_tables.ug, -74.203);
    fill(g_tables.ub, 112.0);
    fill(g_tables.vr, 112.0);
    fill(g_tables.vg, -93.786);
    fill(g_tables.vb, -18.214);
}

uint8_t clampByte(int32_t v)
{
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// sum / 1024 rounded to nearest (an arithmetic shift, so negative sums round the same way).
int32_t scaled(int32_t sum)
{
    return (sum + 512) >> 10;
}

struct Rgb10 {
    int32_t r, g, b;
};

Rgb10 pixelAt(const unsigned char* source, int width, int x, int y)
{
    uint32_t v;
    // Copied bytewise because the source need not be 4-byte aligned; the masks below drop bits 30
    // and 31.
    std::memcpy(&v, source + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4, 4);
    return {int32_t(v & 0x3FF), int32_t((v >> 10) & 0x3FF), int32_t((v >> 20) & 0x3FF)};
}

} // namespace

void table_init()
{
    // A caller that arrives during the fill waits here, so the tables are complete whenever this
    // returns.
    std::call_once(g_tablesOnce, fillTables);
}

void fast_R10G10B10A2ToYUV420(unsigned char* source, unsigned char* destination, int width, int height)
{
    if (!source || !destination || width <= 0 || height <= 0) {
        return;
    }
    table_init();
    const Tables& t = g_tables;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    unsigned char* planeY = destination;
    unsigned char* planeV = planeY + std::size_t(width) * std::size_t(height);
    unsigned char* planeU = planeV + std::size_t(chromaWidth) * std::size_t(chromaHeight);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb10 p = pixelAt(source, width, x, y);
            // White (1023 in each channel) sums to 67053 + 131638 + 25565 = 224256, which scales
            // to 219 and gives Y = 235.
            planeY[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                clampByte(16 + scaled(t.yr[p.r] + t.yg[p.g] + t.yb[p.b]));
        }
    }
    for (int cy = 0; cy < chromaHeight; ++cy) {
        for (int cx = 0; cx < chromaWidth; ++cx) {
            // n is at least 1 because the chroma size rounds up: in a picture 5 wide and 4 high
            // the last chroma column averages 2 pixels. The rounded mean never passes 1023, so it
            // stays a valid table index.
            int32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = 2 * cy; y < 2 * cy + 2 && y < height; ++y) {
                for (int x = 2 * cx; x < 2 * cx + 2 && x < width; ++x) {
                    const Rgb10 p = pixelAt(source, width, x, y);
                    r += p.r;
                    g += p.g;
                    b += p.b;
                    ++n;
                }
            }
            r = (r + n / 2) / n;
            g = (g + n / 2) / n;
            b = (b + n / 2) / n;
            const std::size_t at = std::size_t(cy) * std::size_t(chromaWidth) + std::size_t(cx);
            planeU[at] = clampByte(128 + scaled(t.ur[r] + t.ug[g] + t.ub[b]));
            planeV[at] = clampByte(128 + scaled(t.vr[r] + t.vg[g] + t.vb[b]));
        }
    }
}
