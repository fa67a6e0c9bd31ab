#pragma once

// The capture libraries' log: one UTF-8 line per call, appended to
// "<XDG state home>/Ostrelle/CastravoAltivo/logs/capture.log" (the state home falls back to
// ~/.local/state). Any thread may log; lines never interleave.

#include <string>

// printf-style with a wide format (%d, %ls, %lf, 0x%08x...). Line ends of the text are dropped;
// each line starts with the local time. Failures to write are ignored.
void QVLogEx(const wchar_t* format, ...);

namespace Scribbal {

// The log file's path as the next QVLogEx call would use it.
std::string LogFilePath();

} // namespace Scribbal
