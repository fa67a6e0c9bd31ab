#pragma once

#include "ComSupport/CHandle.h"

#include <cstdio>

namespace dovetta {

// One deleter for every C release function, whether it takes the handle (fclose) or the address
// of the handle to clear (avcodec_free_context, avformat_close_input, av_packet_free).
template <typename T, auto Release> using CHandle = ::CHandle<T, Release>;

inline void closeFile(std::FILE* file)
{
    std::fclose(file);
}

using FileHandle = CHandle<std::FILE, closeFile>;

} // namespace dovetta
