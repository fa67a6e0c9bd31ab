// ConvertDavToMP4 as a program of its own, so the bench can time it with the same process start-up
// that the ffmpeg tool pays: dav_remux_driver SOURCE DESTINATION.

#include "dovetta/dovetta.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dav_remux_driver SOURCE DESTINATION\n");
        return 2;
    }
    const std::wstring source = std::filesystem::path(argv[1]).wstring();
    const std::wstring destination = std::filesystem::path(argv[2]).wstring();
    return ConvertDavToMP4(source.c_str(), destination.c_str(), 25, 1, nullptr, nullptr) == 1 ? 0 : 1;
}
