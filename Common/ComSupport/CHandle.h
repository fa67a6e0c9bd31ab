#pragma once

#include <memory>
#include <type_traits>

// A unique_ptr for a C handle, released by one stateless deleter whether the release function takes
// the handle (x264_encoder_close, plist_free) or its address (avcodec_free_context, av_frame_free).
// The handle itself is tried first: a void* handle's address would convert to void* as well.
template <auto Release> struct CHandleRelease {
    template <typename T> void operator()(T* handle) const
    {
        if constexpr (std::is_invocable_v<decltype(Release), T*>) {
            Release(handle);
        } else {
            Release(&handle);
        }
    }
};

template <typename T, auto Release> using CHandle = std::unique_ptr<T, CHandleRelease<Release>>;
