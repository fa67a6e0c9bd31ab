/*
 * Resolves /proc/self/exe, cuts off the file name and copies the folder to the caller as wide
 * text.
 */
#include "Scribbal/GetAppPath.h"

#include "Scribbal/WideText.h"

#include <unistd.h>

#include <string>
#include <vector>

int GetAppPath(wchar_t* buffer, int capacity)
{
    if (!buffer || capacity <= 0) {
        return -1;
    }
    buffer[0] = L'\0';
    std::vector<char> link(4096);
    const ssize_t length = readlink("/proc/self/exe", link.data(), link.size());
    // readlink cuts a long target without an error, so a completely filled buffer counts as a
    // failure.
    if (length <= 0 || std::size_t(length) >= link.size()) {
        return -1;
    }
    std::string path(link.data(), std::size_t(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return -1;
    }
    // "/opt/x/app" becomes "/opt/x", but "/app" keeps its slash and becomes "/".
    path.resize(slash == 0 ? 1 : slash);
    const std::wstring wide = Scribbal::Utf8ToWide(path);
    // The terminator needs a place too: a capacity of 10 takes at most 9 characters.
    if (wide.size() >= std::size_t(capacity)) {
        return -1;
    }
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = L'\0';
    return int(wide.size());
}
