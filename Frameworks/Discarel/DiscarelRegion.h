#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Region masks of DVDs. A mask has one bit per region; a set bit means the region is NOT allowed
// (the discs' own convention), so 0 plays everywhere and 255 nowhere. Any thread.
namespace DiscarelRegion {

// The disc's mask from its VMG IFO (VIDEO_TS.IFO): a DVD folder, a VIDEO_TS folder, an image or a
// device node. None when the disc cannot be read.
std::optional<uint8_t> discRegionMask(const QString& discPath);

// The drive's region mask from its RPC state (DVD_LU_SEND_RPC_STATE) on `deviceNode`; 255 when it
// cannot be read (no drive, no rights, no disc drive).
uint8_t driveRegionMask(const QString& deviceNode);

// The tool's answer line: "disc:<a> user:<b> discRegion".
QString formatAnswer(int discMask, int userMask);

} // namespace DiscarelRegion
