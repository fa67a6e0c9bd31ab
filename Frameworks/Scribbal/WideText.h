#pragma once

// UTF-8 and 4-byte wide text, for the capture libraries' paths and log lines.

#include <string>

namespace Scribbal {

// Code points above U+10FFFF and surrogates become U+FFFD; null stands for "".
std::string WideToUtf8(const wchar_t* text);

// Malformed sequences become U+FFFD, one per byte that starts none.
std::wstring Utf8ToWide(const std::string& text);

} // namespace Scribbal
