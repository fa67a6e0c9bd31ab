#pragma once

// UTF-8 and 4-byte wide text, for the capture libraries' paths and log lines.

#include <cstddef>
#include <string>

namespace Scribbal {

// Code points above U+10FFFF and surrogates become U+FFFD; null stands for "".
std::string WideToUtf8(const wchar_t* text);

// Malformed sequences become U+FFFD, one per byte that starts none.
std::wstring Utf8ToWide(const std::string& text);

} // namespace Scribbal

namespace Scribbal {

// The capture libraries' paths: a wide path of at most `maxCharacters` characters whose UTF-8 form
// takes at most 2047 bytes. False, with `utf8` cleared, for a null or longer path: such a path is
// refused, never cut into another one.
inline constexpr std::size_t kMaxPathBytes = 2047;
bool CapturePathToUtf8(const wchar_t* path, std::size_t maxCharacters, std::string& utf8);

} // namespace Scribbal
