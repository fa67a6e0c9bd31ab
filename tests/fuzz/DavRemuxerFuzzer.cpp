// libFuzzer target: junk bytes in front of a small H.264 stream, remuxed to MP4 as a DAV recording
// is. The stream comes from DOVETTA_FUZZ_H264 (an Annex B file), so the junk decides where and
// whether a stream is found.

#include "FuzzFolder.h"

#include "dovetta/dovetta.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> g_stream;
std::wstring g_source;
std::wstring g_destination;

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* path = std::getenv("DOVETTA_FUZZ_H264");
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        std::fprintf(stderr, "DOVETTA_FUZZ_H264 must name an H.264 Annex B file\n");
        std::abort();
    }
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        g_stream.insert(g_stream.end(), buffer, buffer + n);
    }
    std::fclose(file);
    g_source = wide(FuzzFolder::file("input.dav"));
    g_destination = wide(FuzzFolder::file("output.mp4"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(g_source.begin(), g_source.end());
    FILE* file = std::fopen(source.c_str(), "wb");
    if (!file) {
        std::abort();
    }
    std::fwrite(data, 1, size, file);
    std::fwrite(g_stream.data(), 1, g_stream.size(), file);
    std::fclose(file);
    ConvertDavToMP4(g_source.c_str(), g_destination.c_str(), 25, 1, nullptr, nullptr);
    return 0;
}
