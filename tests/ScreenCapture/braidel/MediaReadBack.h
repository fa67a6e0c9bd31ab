#pragma once

// Reading a written recording back with libavformat, packet by packet.

#include <cstdint>
#include <string>
#include <vector>

struct ReadPacket {
    int stream = 0;
    std::vector<uint8_t> data;
    double ptsSeconds = 0;
};

struct ReadStream {
    int codecId = 0;
    int mediaType = 0;
    int width = 0;
    int height = 0;
};

// The packets of `path` in file order; `opened` false when libavformat cannot open it.
std::vector<ReadPacket> readMediaPackets(const std::string& path, bool* opened,
                                         std::vector<ReadStream>* streams = nullptr);
