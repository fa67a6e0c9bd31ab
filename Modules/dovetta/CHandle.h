#pragma once

#include <cstdio>
#include <memory>
#include <type_traits>

namespace dovetta {

// One deleter for every C release function, whether it takes the handle (fclose) or the address
// of the handle to clear (avcodec_free_context, avformat_close_input, av_packet_free).
template <auto Release> struct CHandleDeleter {
    template <typename T> void operator()(T* handle) const
    {
        if constexpr (std::is_invocable_v<decltype(Release), T**>) {
            Release(&handle);
        } else {
            Release(handle);
        }
    }
};

template <typename T, auto Release> using CHandle = std::unique_ptr<T, CHandleDeleter<Release>>;

inline void closeFile(std::FILE* file)
{
    std::fclose(file);
}

using FileHandle = CHandle<std::FILE, closeFile>;

} // namespace dovetta
