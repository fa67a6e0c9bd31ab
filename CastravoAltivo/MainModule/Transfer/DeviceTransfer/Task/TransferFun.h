#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class IMedia;
struct ID3MetaData;

// What a device platform plays without conversion, tags copied into a device library record,
// and a file's kind by its extension. Class operations; no state; any thread.
class TransferFun {
public:
    TransferFun() = delete;

    // `platform` is a DevicePlatform code; `extension` any case, without the dot.
    static bool isVideoSupportByDevice(uint64_t platform, const QString& extension);
    static bool isAudioSupportByDevice(uint64_t platform, const QString& extension);

    // Reads the file's tags into `media` (or its playable record); a file without tags gets its
    // name as title and a kind from its extension. False when there is no file at `path`.
    static bool loadMediaInfo(IMedia& media, const QString& path);
    // Copies the tag record's fields into the target record; always true.
    static bool loadMediaInfo(IMedia& media, const std::shared_ptr<ID3MetaData>& metadata);
    // 1 audio, 2 video, 4 image, 0 none, by whole entries of the import extension lists (audio
    // first: m4p is an audio type here).
    static uint64_t tagFileType(const QString& path);
};
