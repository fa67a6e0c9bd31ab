#pragma once

// Colour conversion of 10-bit screen frames.

// One-time set-up of the conversion tables; safe to call from several threads, and again.
// The conversion sets them up itself when nobody did.
void table_init();

// Converts packed 10-bit RGB (4 bytes a pixel, little-endian 32-bit values with red in bits 0 to
// 9, green in 10 to 19, blue in 20 to 29; rows of width x 4 bytes) into planar 4:2:0 BT.601
// limited range in one buffer: Y (width x height bytes), then V, then U (each ((width + 1) / 2) x
// ((height + 1) / 2) bytes). A chroma sample averages the pixels of its 2 x 2 block that lie in
// the picture.
void fast_R10G10B10A2ToYUV420(unsigned char* source, unsigned char* destination, int width, int height);
