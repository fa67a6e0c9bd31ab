#pragma once

// The small helpers libkestrix exports with C linkage: its own atomic counters (it does not take
// libtessel's), text conversion from UTF-8 and a coarse clock. All may be called from any thread.
// libkestrix's own calls bind to these definitions (the library links with -Bsymbolic), whatever
// other library of the process exports the same names.

#include "ComSupport/ComTypes.h"

#include <cstdint>

// Results of ConvertUTF8toUTF32.
enum ConversionResult : int {
    conversionOK = 0,    // the whole source was converted
    sourceExhausted = 1, // the source ends inside a sequence
    targetExhausted = 2, // no room for the next character
    sourceIllegal = 3,   // an ill-formed sequence, or a code point that cannot be stored
};

// Flags of ConvertUTF8toUTF32.
enum ConversionFlags : int {
    strictConversion = 0,  // surrogate code points are refused
    lenientConversion = 1, // surrogate code points become U+FFFD
};

extern "C" {

// +1 / -1 of a count under one process-wide mutex; the new value. A null pointer answers -1 and
// changes nothing.
COM_EXPORT int32_t InterlockedIncrement(int32_t* count);
COM_EXPORT int32_t InterlockedDecrement(int32_t* count);
COM_EXPORT int64_t InterlockedIncrement64(int64_t* count);
COM_EXPORT int64_t InterlockedDecrement64(int64_t* count);

// Converts the UTF-8 bytes from *sourceStart up to sourceEnd into UTF-32 characters from
// *targetStart up to targetEnd, advancing both pointers past what was converted. Stops at the
// first sequence that is cut off (1), that has no room (2) or that is ill-formed (3), leaving
// *sourceStart at that sequence. A code point above 0x10FFFF is written as U+FFFD with result 3
// and the conversion goes on; surrogate code points stop it with 3 in strict mode and become
// U+FFFD in lenient mode.
COM_EXPORT int ConvertUTF8toUTF32(const uint8_t** sourceStart, const uint8_t* sourceEnd, uint32_t** targetStart,
                                  uint32_t* targetEnd, int flags);

// Converts the UTF-8 `text` with its terminator into at most `capacity` wide characters (lenient
// mode). The output is always terminated: a text too long for it is cut, and the conversion ends
// at an ill-formed sequence. Answers the characters written before the terminator; 0 for a null
// text, and nothing is written for a capacity below 1 or a null output.
COM_EXPORT int Char2WChar(const char* text, wchar_t* out, int capacity);

// The process's real-time clock-tick counter (times) in microseconds; a coarse monotonic clock.
COM_EXPORT int64_t VAVGetMicrosecond();
}
