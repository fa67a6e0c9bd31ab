/*
 * Scans up to 2 MiB of a handle in a single pass, from start code to start code, for the place
 * where an SPS is directly followed by a PPS and a slice comes later. The previous unit's type and
 * a few flags are carried from one start code to the next, and the scan stops as soon as the
 * sequence is complete.
 */
#include "dovetta/dovetta.h"

#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr std::size_t kSearchLength = 0x200000;

enum NalType : int { kNone = -1, kSlice = 1, kIdrSlice = 5, kSps = 7, kPps = 8 };

} // namespace

int64_t FindSPSPPSStart(FILE* file)
{
    if (!file) {
        return -1;
    }
    std::vector<uint8_t> buffer;
    try {
        // Zero-filled past the end, so a start code test near the end reads zeros, never garbage.
        buffer.assign(kSearchLength + 16, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const std::size_t count = std::fread(buffer.data(), 1, kSearchLength, file);
    if (count < 7) {
        return -1;
    }

    int previous = kNone;
    bool spsSeen = false;
    bool ppsAfterSps = false;
    bool sliceSeen = false;
    int64_t candidate = -1;
    std::size_t p = 0;
    while (p + 6 < count && !(spsSeen && sliceSeen)) {
        const uint8_t* b = buffer.data() + p;
        std::size_t header;
        // The four-byte form is tested first so that the offset includes its extra zero: 00 00 00
        // 01 67 at p = 10 gives 10, not 11.
        if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 1) {
            header = p + 4;
        } else if (b[0] == 0 && b[1] == 0 && b[2] == 1) {
            header = p + 3;
        } else {
            ++p;
            continue;
        }
        const int type = buffer[header] & 0x1F;
        if (previous == kSps && type != kSps && type != kPps) {
            // Only an SPS directly followed by a PPS counts; anything else in between voids it.
            spsSeen = false;
            candidate = -1;
        }
        if (type == kPps && previous == kSps) {
            ppsAfterSps = true;
        }
        if (type == kSps) {
            spsSeen = true;
            // In a run of SPS units the offset of the first one is kept.
            if (candidate == -1) {
                candidate = static_cast<int64_t>(p);
            }
        }
        if ((type == kSlice || type == kIdrSlice) && spsSeen && ppsAfterSps) {
            sliceSeen = true;
        }
        previous = type;
        p = header + 1;
    }
    return spsSeen && sliceSeen && ppsAfterSps ? candidate : -1;
}
