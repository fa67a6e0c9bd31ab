#include "dovetta/dovetta.h"

namespace {

enum NalType : int { kNone = -1, kSps = 7, kPps = 8 };

} // namespace

// Each three-byte start code of a copied unit (4 input bytes) becomes five output bytes and every
// other copied byte one, so the output never exceeds 5/4 of the input: 2 * size + 16 is ample.
void ParseExtraData(const uint8_t* data, int size, uint8_t* out, int& outLength)
{
    outLength = 0;
    if (!data || !out) {
        return;
    }
    int current = kNone;
    bool spsSeen = false;
    bool ppsSeen = false;
    // The last four bytes are never examined: a start code and its header need four.
    for (int i = 0; i + 4 < size;) {
        int position = i;
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            const uint8_t header = data[i + 3];
            current = header & 0x1F;
            if (current == kSps || current == kPps) {
                (current == kSps ? spsSeen : ppsSeen) = true;
                out[outLength++] = 0;
                out[outLength++] = 0;
                out[outLength++] = 0;
                out[outLength++] = 1;
                out[outLength++] = header;
                position = i + 4;
            } else if (spsSeen && ppsSeen) {
                break;
            }
        }
        if (current == kSps || current == kPps) {
            out[outLength++] = data[position];
        }
        i = position + 1;
    }
}
