#pragma once

#include <sys/ioctl.h>

#include <cerrno>

namespace kestrix {

// ioctl on a V4L2 node, resumed when a signal cuts it short.
inline int V4L2Ioctl(int fd, unsigned long request, void* argument)
{
    int result = 0;
    do {
        result = ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

} // namespace kestrix
