#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// Seconds as "HH:MM:SS" (hours grow past 99 when needed; negative or non-finite times give
// "00:00:00"). Fractions of a second are dropped.
QString GetTimeString(double seconds);

// A four-character code as the text of its four bytes in memory order (lowest byte first, as on
// little-endian machines): 0x34504D4D reads "MMP4". The text ends at the first zero byte, so 0
// gives "".
QString FourCCToString(uint32_t fourCC);
// The inverse: the first four bytes of the text's Latin-1 form, lowest byte first; a shorter
// text leaves the missing high bytes zero.
uint32_t StringToFourCC(const QString& text);
// True for the codes an H.264 stream goes by ("H264", "h264", "avc1", "AVC1", "x264", "X264"):
// encoders with a profile and a level to choose.
bool hasH264ProfileLevel(uint32_t fourCC);

// UTF-8 (through QString) to 4-byte wide characters and back.
std::wstring StringToWChar(const QString& text);
// Writes at most `capacity` wide characters including the terminating zero into `buffer`, never
// splitting a character; false when the text had to be cut or no room was given.
bool StringToWChar(const QString& text, wchar_t* buffer, size_t capacity);
QString WCharToString(const wchar_t* text);
QString WCharToString(const std::wstring& text);
