#pragma once

#include <string>

namespace dovetta {

// The most bytes a converted path may take, its terminating 0 included.
inline constexpr std::size_t kDavPathLimit = 2047;

// Turns a 4-byte wide path into UTF-8 (null stands for ""). Code points above U+10FFFF become
// U+FFFD. False, with utf8 cleared, when the UTF-8 form and its terminating 0 need more than
// kDavPathLimit bytes: such a path is refused, never cut into a different one.
bool DavPathToUtf8(const wchar_t* path, std::string& utf8);

} // namespace dovetta
